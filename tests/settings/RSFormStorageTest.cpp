// Tests of the window placement storage against a fake window.
#include "RSFormStorage.h"
#include "Exceptions.h"
#include "SettingsFixture.h"

namespace {

// Implements TRSStoredForm over plain fields, so tests can set bounds, window state and the iconic
// and main-window answers directly, and can count MinimizeApplication calls. The component name is
// the prefix of every stored value name.
class TFakeForm : public TRSStoredForm {
public:
    QString ComponentName() const override { return QStringLiteral("frmMIBBrowserMainUI"); }
    int Left() const override { return L; }
    int Top() const override { return T; }
    int Width() const override { return W; }
    int Height() const override { return H; }
    void SetLeft(int v) override { L = v; }
    void SetTop(int v) override { T = v; }
    void SetWidth(int v) override { W = v; }
    void SetHeight(int v) override { H = v; }
    TWindowState WindowState() const override { return State; }
    void SetWindowState(TWindowState s) override { State = s; }
    bool ApplicationIconic() const override { return Iconic; }
    bool IsMainFormOrNoMainForm() const override { return MainForm; }
    void MinimizeApplication() override { ++AppMinimized; }

    // Calls whatever OnClose holds at that moment. The handler is copied first, so a handler that
    // reassigns OnClose does not destroy the function being run.
    void Close()
    {
        const auto handler = OnClose;
        if (handler)
            handler();
    }

    // The creation placement: 10,20,800,600, normal. Several tests expect exactly these numbers
    // back.
    int L = 10, T = 20, W = 800, H = 600;
    TWindowState State = wsNormal;
    bool Iconic = false;
    bool MainForm = true;
    int AppMinimized = 0;
};

} // namespace

class RSFormStorageTest : public SettingsFixture {
protected:
    // Asks for the four bounds and the state, then Loaded applies any stored values. The returned
    // storage is held by the test so it is still alive when Close runs.
    std::unique_ptr<TRSFormStorage> Attach(TFakeForm& form)
    {
        auto storage = std::make_unique<TRSFormStorage>(&form);
        storage->SetRegistryKey(MibBrowserRegistryKey);
        storage->Values = sdLeft | sdTop | sdWidth | sdHeight | sdFormState;
        storage->Loaded();
        return storage;
    }

    // Writes values as an earlier run would, under "frmMIBBrowserMainUI.<Name>". The states used
    // below are 0 normal, 1 minimized and 2 maximized.
    void Store(int left, int top, int width, int height, int state)
    {
        QSettings s = Stored();
        s.setValue(QStringLiteral("frmMIBBrowserMainUI.Left"), left);
        s.setValue(QStringLiteral("frmMIBBrowserMainUI.Top"), top);
        s.setValue(QStringLiteral("frmMIBBrowserMainUI.Width"), width);
        s.setValue(QStringLiteral("frmMIBBrowserMainUI.Height"), height);
        s.setValue(QStringLiteral("frmMIBBrowserMainUI.FormState"), state);
    }

    // Missing values read as "-", so an untouched key gives "-,-,-,-,-" and a normal save gives,
    // for example, "33,20,640,600,0".
    QString Placement()
    {
        QSettings s = Stored();
        QStringList parts;
        for (const char* v : {"Left", "Top", "Width", "Height", "FormState"})
            parts << s.value(QStringLiteral("frmMIBBrowserMainUI.") + QLatin1String(v), QStringLiteral("-")).toString();
        return parts.join(QLatin1Char(','));
    }
};

TEST(RSFormStorageCreateTest, WithoutAForm_Raises)
{
    try {
        TRSFormStorage storage(nullptr);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ERROR: Must be placed in TForm component."));
    }
}

TEST_F(RSFormStorageTest, NothingStored_WindowKeepsItsCreationPlacement)
{
    TFakeForm form;
    auto storage = Attach(form);
    EXPECT_EQ(QStringList(
                  {QString::number(form.L), QString::number(form.T), QString::number(form.W), QString::number(form.H)}),
              QStringList({"10", "20", "800", "600"}));
    EXPECT_EQ(form.State, wsNormal);
}

TEST_F(RSFormStorageTest, ClosedNormal_StoresItsBoundsAndState)
{
    TFakeForm form;
    auto storage = Attach(form);
    form.L = 33;
    form.W = 640;
    form.Close();
    EXPECT_EQ(Placement(), QStringLiteral("33,20,640,600,0"));
}

TEST_F(RSFormStorageTest, ClosedMaximized_StoresStateTwoWithTheBoundsReadAtStart)
{
    // The maximized bounds, 1920x1080 at 0,0, are not saved. The storage writes the bounds it read
    // at Loaded, 100,50,1024,700, with state 2.
    Store(100, 50, 1024, 700, 0);
    TFakeForm form;
    auto storage = Attach(form);
    EXPECT_EQ(form.L, 100);
    EXPECT_EQ(form.W, 1024);
    form.State = wsMaximized;
    form.L = 0;
    form.T = 0;
    form.W = 1920;
    form.H = 1080;
    form.Close();
    EXPECT_EQ(Placement(), QStringLiteral("100,50,1024,700,2"));
}

TEST_F(RSFormStorageTest, ClosedMaximizedWithNothingStored_WritesTheCreationBounds)
{
    // With nothing stored, the bounds kept from creation, 10,20,800,600, are written with state 2
    // instead of the maximized width.
    TFakeForm form;
    auto storage = Attach(form);
    form.State = wsMaximized;
    form.W = 1920;
    form.Close();
    EXPECT_EQ(Placement(), QStringLiteral("10,20,800,600,2"));
}

TEST_F(RSFormStorageTest, ClosedMinimized_KeepsTheStoredState)
{
    // With SaveMinimized off by default, a minimized close writes back the stored state 2 and the
    // stored bounds.
    Store(100, 50, 1024, 700, 2);
    TFakeForm form;
    auto storage = Attach(form);
    EXPECT_EQ(form.State, wsMaximized);
    form.State = wsMinimized;
    form.Close();
    EXPECT_EQ(Placement(), QStringLiteral("100,50,1024,700,2"));
}

TEST_F(RSFormStorageTest, ApplicationIconic_CountsAsMinimized)
{
    // An iconic application counts as minimized even though the window's own state is normal, so
    // the moved Left of 5 is not saved.
    Store(100, 50, 1024, 700, 0);
    TFakeForm form;
    auto storage = Attach(form);
    form.Iconic = true;
    form.L = 5;
    form.Close();
    EXPECT_EQ(Placement(), QStringLiteral("100,50,1024,700,0"));
}

TEST_F(RSFormStorageTest, SaveMinimized_StoresStateOne)
{
    TFakeForm form;
    auto storage = Attach(form);
    // With SaveMinimized on, the state saved is 1 and the bounds are the creation ones.
    storage->SaveMinimized = true;
    form.State = wsMinimized;
    form.Close();
    EXPECT_EQ(Placement(), QStringLiteral("10,20,800,600,1"));
}

TEST_F(RSFormStorageTest, StoredMinimized_MinimizesTheApplicationForTheMainWindow)
{
    // Stored state 1 minimizes both windows. Only the window whose IsMainFormOrNoMainForm returns
    // true also minimizes the application.
    Store(1, 2, 300, 200, 1);
    TFakeForm main;
    auto mainStorage = Attach(main);
    EXPECT_EQ(main.State, wsMinimized);
    EXPECT_EQ(main.AppMinimized, 1);
    TFakeForm other;
    other.MainForm = false;
    auto otherStorage = Attach(other);
    EXPECT_EQ(other.State, wsMinimized);
    EXPECT_EQ(other.AppMinimized, 0);
}

TEST_F(RSFormStorageTest, OnlyTheFirstCloseIsHandled_AfterTheWindowsOwnHandler)
{
    TFakeForm form;
    QStringList calls;
    // The window's own handler is set before Attach. It runs before the save, so at that moment
    // the key is still empty. On the second Close it runs again, but the storage does not save
    // Left 55.
    form.OnClose = [&] { calls << QStringLiteral("own:") + Placement(); };
    auto storage = Attach(form);
    form.L = 44;
    form.Close();
    EXPECT_EQ(calls, QStringList{QStringLiteral("own:-,-,-,-,-")}); // the window's handler ran before the save
    EXPECT_EQ(Placement(), QStringLiteral("44,20,800,600,0"));
    form.L = 55;
    form.Close();
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(Placement(), QStringLiteral("44,20,800,600,0"));
}

TEST_F(RSFormStorageTest, DefaultValues_NoFormState)
{
    // Without Values being set, state is not among the defaults, so stored state 2 is ignored
    // while width 300 is applied.
    Store(1, 2, 300, 200, 2);
    TFakeForm form;
    TRSFormStorage storage(&form);
    storage.SetRegistryKey(MibBrowserRegistryKey);
    EXPECT_TRUE(storage.Active);
    EXPECT_FALSE(storage.SaveMinimized);
    storage.Loaded();
    EXPECT_EQ(form.W, 300);
    EXPECT_EQ(form.State, wsNormal);
}

TEST_F(RSFormStorageTest, Inactive_NeitherReadsNorWrites)
{
    // With Active false, Loaded leaves the width at 800 and Close leaves the stored
    // "1,2,300,200,0" unchanged.
    Store(1, 2, 300, 200, 0);
    TFakeForm form;
    TRSFormStorage storage(&form);
    storage.SetRegistryKey(MibBrowserRegistryKey);
    storage.Active = false;
    storage.Loaded();
    EXPECT_EQ(form.W, 800);
    form.W = 900;
    form.Close();
    EXPECT_EQ(Placement(), QStringLiteral("1,2,300,200,0"));
}
