// Keeps a window's placement (left, top, width, height, window state) in the per-user settings. Written against
// a small form interface so that it stays free of widgets; the user interface adapts its windows to it.
#pragma once

#include "RegistryStorage.h"

#include <QFlags>
#include <functional>

enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// The window the storage sits on.
class TRSStoredForm {
public:
    virtual ~TRSStoredForm() = default;
    // The prefix of the stored value names, e.g. "frmMIBBrowserMainUI".
    virtual QString ComponentName() const = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
    virtual TWindowState WindowState() const = 0;
    virtual void SetWindowState(TWindowState state) = 0;
    // The whole application is minimised (iconic), whatever this window's own state says.
    virtual bool ApplicationIconic() const = 0;
    // This window is the application's main window, or there is no main window yet.
    virtual bool IsMainFormOrNoMainForm() const = 0;
    // Minimises the application as a whole.
    virtual void MinimizeApplication() = 0;
    virtual bool Designing() const { return false; }

    // Run by the window when it closes. The window calls a copy: the handler may replace itself.
    std::function<void()> OnClose;
};

enum TRSStorageValue { sdLeft = 0x1, sdTop = 0x2, sdWidth = 0x4, sdHeight = 0x8, sdFormState = 0x10 };
Q_DECLARE_FLAGS(TRSStorageValues, TRSStorageValue)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRSStorageValues)

class TRSFormStorage {
public:
    // Raises Exception "ERROR: Must be placed in TForm component." without a form.
    explicit TRSFormStorage(TRSStoredForm* owner);
    ~TRSFormStorage();
    TRSFormStorage(const TRSFormStorage&) = delete;
    TRSFormStorage& operator=(const TRSFormStorage&) = delete;

    bool Active = true;
    bool SaveMinimized = false;
    TRSStorageValues Values = sdLeft | sdTop | sdWidth | sdHeight;

    QString RegistryKey() const { return RegStor.RegPath(); }
    void SetRegistryKey(const QString& key) { RegStor.SetRegPath(key); }

    // The window has been built: restores its placement when Active and takes over its close handler, so that
    // its first close stores the placement.
    void Loaded();
    void LoadSettings();
    void SaveSettings();

private:
    void FormClose();
    void BuildValueList();

    TRSStoredForm* FOwner;
    qint32 FFormLeft = 0;
    qint32 FFormTop = 0;
    qint32 FFormWidth = 0;
    qint32 FFormHeight = 0;
    qint32 FFormState = wsNormal;
    std::function<void()> FOldFormClose;
    bool FHooked = false;
    TRegistryStorage RegStor;
};
