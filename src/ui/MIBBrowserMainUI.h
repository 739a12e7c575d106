// The main window: the MIB tree on the left, the "Browser" and "Reader" pages on the right, the menus and
// actions, and the start and close sequences that load and store the model, the profiles and the settings.
#pragma once

#include "RSFormStorage.h"
#include "ToolsMIB.h"
#include "ToolsSNMPProfiles.h"
#include "ToolsSNMPUtils.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QTabWidget;
class QTreeWidgetItem;
class TBrowserPage;
class TMibTreeItem;
class TMibTreeView;
class TReaderPage;
class TMainFormPlacement;

// The version shown in the caption and the about box.
extern const QString VersionText;

// The folder of the basic MIB set: "mibs" beside the program unless a test set another one.
QString BasicMibsFolder();
void SetBasicMibsFolder(const QString& folder);

class TfrmMIBBrowserMainUI : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMIBBrowserMainUI(QWidget* parent = nullptr);
    ~TfrmMIBBrowserMainUI() override;

    // False when the database could not be opened and the user gave up: the program ends.
    bool Started() const { return FStarted; }

    // State of the window (besides its controls).
    QString BaseOID;
    qint32 NonRepeaters = 0;
    qint32 MaxRepetitions = 0;
    TMibNodes Nodes;
    TSNMPProfiles Profiles;
    TGetReqResults Results;
    qint32 CurrentUserID = 0;

    // Rebuilds the tree from the model and selects the node of BaseOID (or its parent, or system).
    void UpdateTree(const TMibNodes& nodes);
    TMibTreeItem* FindNodeByOID(const QString& oid) const;
    void FillSNMPProfiles();
    // The profile that the selected entry of the profile box stands for, or none.
    TSNMPProfile* SelectedProfile() const;
    int RightPanelWidth() const;
    void SetRightPanelWidth(int width);

    // Controls, named as the program's documentation names them.
    QWidget* pClient;
    QWidget* pRight;
    QSplitter* Splitter1;
    QTabWidget* pcMain;
    TMibTreeView* tvMIB;
    TBrowserPage* tsBrowser;
    TReaderPage* tsReader;
    QMenu* pmTree;
    QMenu* pmResults;

    QAction* actGet;
    QAction* actGetNext;
    QAction* actGetBulk;
    QAction* actGetTable;
    QAction* actClearResults;
    QAction* actCopyOID;
    QAction* actCopyValue;
    QAction* actSaveResultsToFile;
    QAction* actLoadModule;
    QAction* actUnloadModule;
    QAction* actClearDb;
    QAction* actLoadBasicMibs;
    QAction* FindOID1;
    QAction* Exit1;
    QAction* VandrelMIBBrowserUsersManual1;
    QAction* VandrelSoftwareontheweb1;
    QAction* About1;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildFrame();
    void BuildActions();
    void BuildMenus();
    void FormCreate();
    void FormShow();
    // Stores the settings and the model; false when the model could not be stored and the user keeps the window.
    bool FormClosing();

    void tvMIBChange();
    void FindOID1Click();
    void ActionList1Update();
    void edtOIDToGetChange();

    // Query commands of the "Reader" page.
    void actGetExecute();
    void actGetNextExecute();
    void actGetBulkExecute();
    void actGetTableExecute();
    void actClearResultsExecute();
    void actCopyOIDExecute();
    void actCopyValueExecute();
    void actSaveResultsToFileExecute();
    // The frame the four queries share; query returns whether the operation succeeded.
    template <class Query> void RunQuery(const QString& failureMessage, Query query);
    void AddResultItem(const TMibNode* node, const TGetReqResult& result);
    void AddResults(const TGetReqResults& results);
    void UpdateColumns();
    const TGetReqResult* SelectedResult() const;

    // Module commands.
    void actLoadModuleExecute();
    void actUnloadModuleExecute();
    void actClearDbExecute();
    void actLoadBasicMibsExecute();
    void LoadPredefinedMibs();

    // Profiles, help and about.
    void sbBrowseActionsClick();
    void VandrelMIBBrowserUsersManual1Click();
    void VandrelSoftwareontheweb1Click();
    void About1Click();

    std::unique_ptr<TMainFormPlacement> FPlacement;
    std::unique_ptr<TRSFormStorage> RSFormStorage1;
    bool FStarted = false;
    bool FShown = false;
};
