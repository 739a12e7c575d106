// The main window: frame, menus and actions, start and close, the MIB tree and the "Browser" page.
#include "MIBBrowserMainUI.h"

#include "BrowserPage.h"
#include "DbMibNodes.h"
#include "DbSNMPProfiles.h"
#include "DbSettings.h"
#include "MIBBrowserAboutUI.h"
#include "MibIcons.h"
#include "MibTreeView.h"
#include "QorDatabaseRegInfoUI.h"
#include "ReaderPage.h"
#include "RegistryStorage.h"
#include "UiApplication.h"
#include "UiDialogs.h"
#include "UserSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

const QString VersionText = QStringLiteral("1.1");

// The main window as the placement storage sees it.
class TMainFormPlacement : public TRSStoredForm {
public:
    // Wraps the window without owning it; every getter and setter reads or changes the live
    // window, so the storage always sees the current geometry.
    explicit TMainFormPlacement(QMainWindow* window) : FWindow(window) {}

    // The name the storage files the values under; it matches the object name the constructor
    // gives the window.
    QString ComponentName() const override { return QStringLiteral("frmMIBBrowserMainUI"); }
    int Left() const override { return FWindow->pos().x(); }
    int Top() const override { return FWindow->pos().y(); }
    int Width() const override { return FWindow->width(); }
    int Height() const override { return FWindow->height(); }
    // Each setter changes one coordinate and keeps the other as it is now, so the storage can
    // apply left, top, width and height one at a time in any order.
    void SetLeft(int value) override { FWindow->move(value, FWindow->pos().y()); }
    void SetTop(int value) override { FWindow->move(FWindow->pos().x(), value); }
    void SetWidth(int value) override { FWindow->resize(value, FWindow->height()); }
    void SetHeight(int value) override { FWindow->resize(FWindow->width(), value); }
    // Minimized is tested first, so a window that is both minimized and maximized reports
    // wsMinimized.
    TWindowState WindowState() const override
    {
        if (FWindow->windowState() & Qt::WindowMinimized)
            return wsMinimized;
        return FWindow->windowState() & Qt::WindowMaximized ? wsMaximized : wsNormal;
    }
    void SetWindowState(TWindowState state) override
    {
        // The array is indexed by state, so it relies on wsNormal, wsMinimized and wsMaximized
        // having the values 0, 1 and 2.
        const Qt::WindowStates states[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
        FWindow->setWindowState(states[state]);
    }
    bool ApplicationIconic() const override { return FWindow->isMinimized(); }
    // Reports this window as the main form in every case.
    bool IsMainFormOrNoMainForm() const override { return true; }
    void MinimizeApplication() override { FWindow->showMinimized(); }

private:
    QMainWindow* FWindow;
};

// Order matters: BuildFrame creates tvMIB and tsReader before BuildActions and BuildMenus connect
// to them, and the default size is set before the storage loads, so a stored placement is applied
// on top of it.
TfrmMIBBrowserMainUI::TfrmMIBBrowserMainUI(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMIBBrowserMainUI"));
    setWindowIcon(ApplicationIcon());
    BuildFrame();
    BuildActions();
    BuildMenus();
    // The area below the menu bar gets 794 by 433; the menu bar's height is added so that area
    // keeps this size.
    resize(794, 433 + menuBar()->sizeHint().height());

    // RSFormStorage1 is declared after FPlacement, so it is destroyed first and never outlives the
    // placement it points to.
    FPlacement = std::make_unique<TMainFormPlacement>(this);
    RSFormStorage1 = std::make_unique<TRSFormStorage>(FPlacement.get());
    RSFormStorage1->Active = true;
    RSFormStorage1->SaveMinimized = false;
    RSFormStorage1->SetRegistryKey(MibBrowserRegistryKey);
    RSFormStorage1->Values = sdLeft | sdTop | sdWidth | sdHeight | sdFormState;
    // Loaded is called only after the key and the set of stored values are in place.
    RSFormStorage1->Loaded();

    // FormCreate runs last, when every control exists, because it reads and sets the splitter and
    // loads the model.
    FormCreate();
}

TfrmMIBBrowserMainUI::~TfrmMIBBrowserMainUI() = default;

void TfrmMIBBrowserMainUI::BuildFrame()
{
    // The tree in pClient takes all extra width (stretch 1) and the pages in pRight keep theirs
    // (stretch 0); neither side can collapse, and the minimum widths 300 and 405 bound the
    // divider.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    pClient = new QWidget(Splitter1);
    pClient->setObjectName(QStringLiteral("pClient"));
    pClient->setMinimumWidth(300);
    auto* clientLayout = new QVBoxLayout(pClient);
    clientLayout->setContentsMargins(9, 9, 9, 8);
    clientLayout->setSpacing(4);
    auto* treeLabel = new QLabel(QStringLiteral("SNMP MIBs:"), pClient);
    tvMIB = new TMibTreeView(pClient);
    treeLabel->setBuddy(tvMIB);
    clientLayout->addWidget(treeLabel);
    clientLayout->addWidget(tvMIB, 1);

    pRight = new QWidget(Splitter1);
    pRight->setObjectName(QStringLiteral("pRight"));
    pRight->setMinimumWidth(405);
    auto* rightLayout = new QVBoxLayout(pRight);
    rightLayout->setContentsMargins(0, 4, 4, 4);
    pcMain = new QTabWidget(pRight);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsBrowser = new TBrowserPage(pcMain);
    tsReader = new TReaderPage(pcMain);
    pcMain->addTab(tsBrowser, QStringLiteral("Browser"));
    pcMain->addTab(tsReader, QStringLiteral("Reader"));
    pcMain->setCurrentIndex(0);
    rightLayout->addWidget(pcMain);

    Splitter1->addWidget(pClient);
    Splitter1->addWidget(pRight);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // Starting sizes follow the default width: 794 - 405 = 389 for the tree and 405 for the pages.
    Splitter1->setSizes({794 - 405, 405});
    setCentralWidget(Splitter1);

    // Selecting a node writes its OID into the reader's OID edit; when the text differs, that
    // fires edtOIDToGetChange and resets the bulk parameters.
    connect(tvMIB, &TMibTreeView::SelectionChanged, this, &TfrmMIBBrowserMainUI::tvMIBChange);
    connect(tsReader->edtOIDToGet, &QLineEdit::textChanged, this, &TfrmMIBBrowserMainUI::edtOIDToGetChange);
    // The copy actions follow the result list's selection.
    connect(tsReader->lvResults, &QTreeWidget::itemSelectionChanged, this, &TfrmMIBBrowserMainUI::ActionList1Update);
}

void TfrmMIBBrowserMainUI::BuildActions()
{
    // Each action is added to the window, so its shortcut works from the window even when the
    // action sits in no open menu, and its handler runs wrapped in RunCommand.
    auto make = [this](QAction*& action, const char* name, const char* caption, const QKeySequence& shortcut,
                       void (TfrmMIBBrowserMainUI::*handler)()) {
        action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        // Shortcuts work from anywhere in the window, whichever control has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // The member-function pointer is captured by value, so each action keeps its own handler.
        connect(action, &QAction::triggered, this, [this, handler] { RunCommand([&] { (this->*handler)(); }); });
    };
    make(actGet, "actGet", "Get", QKeySequence(Qt::CTRL | Qt::Key_G), &TfrmMIBBrowserMainUI::actGetExecute);
    make(actGetNext, "actGetNext", "Get next", QKeySequence(Qt::CTRL | Qt::Key_N),
         &TfrmMIBBrowserMainUI::actGetNextExecute);
    make(actGetBulk, "actGetBulk", "Get bulk", QKeySequence(Qt::CTRL | Qt::Key_B),
         &TfrmMIBBrowserMainUI::actGetBulkExecute);
    make(actGetTable, "actGetTable", "Get table", QKeySequence(), &TfrmMIBBrowserMainUI::actGetTableExecute);
    make(actClearResults, "actClearResults", "Clear results", QKeySequence(),
         &TfrmMIBBrowserMainUI::actClearResultsExecute);
    make(actCopyOID, "actCopyOID", "Copy Result OID", QKeySequence(), &TfrmMIBBrowserMainUI::actCopyOIDExecute);
    make(actCopyValue, "actCopyValue", "Copy Result Value", QKeySequence(), &TfrmMIBBrowserMainUI::actCopyValueExecute);
    make(actSaveResultsToFile, "actSaveResultsToFile", "Save results to file...", QKeySequence(),
         &TfrmMIBBrowserMainUI::actSaveResultsToFileExecute);
    make(actLoadModule, "actLoadModule", "Load module...", QKeySequence(Qt::CTRL | Qt::Key_L),
         &TfrmMIBBrowserMainUI::actLoadModuleExecute);
    make(actUnloadModule, "actUnloadModule", "Unload module...", QKeySequence(),
         &TfrmMIBBrowserMainUI::actUnloadModuleExecute);
    make(actClearDb, "actClearDb", "Clear Database", QKeySequence(), &TfrmMIBBrowserMainUI::actClearDbExecute);
    make(actLoadBasicMibs, "actLoadBasicMibs", "Load basic MIBs", QKeySequence(),
         &TfrmMIBBrowserMainUI::actLoadBasicMibsExecute);
    make(FindOID1, "FindOID1", "Find in tree ...", QKeySequence(Qt::CTRL | Qt::Key_F),
         &TfrmMIBBrowserMainUI::FindOID1Click);
    // Exit is not built by make: it calls close directly, so it passes through closeEvent and
    // FormClosing like any other close.
    Exit1 = new QAction(QStringLiteral("Exit"), this);
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    make(VandrelMIBBrowserUsersManual1, "VandrelMIBBrowserUsersManual1", "Vandrel DUD Avezuro User's Manual",
         QKeySequence(), &TfrmMIBBrowserMainUI::VandrelMIBBrowserUsersManual1Click);
    make(VandrelSoftwareontheweb1, "VandrelSoftwareontheweb1", "Vandrel Software on the web", QKeySequence(),
         &TfrmMIBBrowserMainUI::VandrelSoftwareontheweb1Click);
    make(About1, "About1", "About Vandrel DUD Avezuro", QKeySequence(), &TfrmMIBBrowserMainUI::About1Click);

    // The reader page's buttons trigger the same actions as the menus, so a button and its menu
    // entry run one handler.
    connect(tsReader->bGet, &QPushButton::clicked, actGet, &QAction::trigger);
    connect(tsReader->bGetNext, &QPushButton::clicked, actGetNext, &QAction::trigger);
    connect(tsReader->bGetBulk, &QPushButton::clicked, actGetBulk, &QAction::trigger);
    connect(tsReader->bGetTable, &QPushButton::clicked, actGetTable, &QAction::trigger);
    connect(tsReader->bClearResults, &QPushButton::clicked, actClearResults, &QAction::trigger);
    // The browse button has no action of its own and calls its handler through RunCommand
    // directly.
    connect(tsReader->sbBrowseActions, &QToolButton::clicked, this,
            [this] { RunCommand([&] { sbBrowseActionsClick(); }); });
    // Run once here so the copy actions start disabled while the result list has no selected row.
    ActionList1Update();
}

void TfrmMIBBrowserMainUI::BuildMenus()
{
    // The menus hold the same QAction objects as the buttons and shortcuts, so every way in to a
    // command runs the same code.
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    file->addAction(actLoadModule);
    file->addAction(actUnloadModule);
    file->addSeparator();
    file->addAction(actClearDb);
    file->addAction(actLoadBasicMibs);
    file->addSeparator();
    file->addAction(Exit1);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->addAction(FindOID1);
    tools->addSeparator();
    tools->addActions({actGet, actGetNext, actGetBulk, actGetTable});
    tools->addSeparator();
    tools->addActions({actCopyOID, actCopyValue, actSaveResultsToFile, actClearResults});

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->addAction(VandrelMIBBrowserUsersManual1);
    help->addAction(VandrelSoftwareontheweb1);
    help->addSeparator();
    help->addAction(About1);

    // The tree's menu offers only the four queries; the request point arrives in viewport
    // coordinates, hence the viewport's mapToGlobal.
    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addActions({actGet, actGetNext, actGetBulk, actGetTable});
    tvMIB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tvMIB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmTree->popup(tvMIB->viewport()->mapToGlobal(at)); });

    // The result list's menu offers clearing, copying and saving, with its point mapped from the
    // list's viewport the same way.
    pmResults = new QMenu(this);
    pmResults->setObjectName(QStringLiteral("pmResults"));
    pmResults->addAction(actClearResults);
    pmResults->addSeparator();
    pmResults->addActions({actCopyOID, actCopyValue, actSaveResultsToFile});
    tsReader->lvResults->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tsReader->lvResults, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmResults->popup(tsReader->lvResults->viewport()->mapToGlobal(at)); });
}

// ---- start and close ----

void TfrmMIBBrowserMainUI::FormCreate()
{
    setWindowTitle(QStringLiteral("Vandrel DUD Avezuro %1").arg(VersionText));
    // The help path is assigned through the reference HelpFileName returns and points at a file in
    // the program's folder.
    HelpFileName() = AddPathDelimiter(QCoreApplication::applicationDirPath()) + QStringLiteral("qor.chm");
    QGuiApplication::setApplicationDisplayName(windowTitle());

    // The current right-panel width goes in as the default; LoadSettings may change it together
    // with BaseOID, and SetRightPanelWidth raises it to the panel's minimum when needed.
    qint32 width = RightPanelWidth();
    LoadSettings(BaseOID, width);
    SetRightPanelWidth(width);

    TDbSettings settings;
    try {
        // ConnectToDb gets two callbacks: one shows error messages, the other lets the user edit
        // the database registration in a dialog over this window.
        FStarted = ConnectToDb(
            settings, DatabaseManager(), [](const QString& message) { ShowError(message); },
            [this](QString& connStr) { return EditDbRegistration(connStr, this); });
    } catch (const Exception& e) {
        // A qor.ini value that does not decipher: the program cannot know its database and ends, saying why.
        ShowException(e.Message());
        FStarted = false;
    }
    // Without a database the window asks the application to exit with code 1 and loads nothing;
    // Started() reports false as well, and FormClosing then saves nothing.
    if (!FStarted) {
        QCoreApplication::exit(1);
        return;
    }
    // What was read before a failure stays; the program goes on with it.
    RunCommand([&] {
        // Profiles load before nodes; neither is shown yet, since FormShow fills the box and the
        // tree when the window first appears.
        LoadSNMPProfiles(Profiles, DatabaseManager().Connection());
        LoadMibNodes(Nodes, DatabaseManager().Connection());
    });
}

void TfrmMIBBrowserMainUI::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The FShown guard makes the rest run on the first show only, so later shows neither move the
    // window nor rebuild the tree.
    if (FShown)
        return;
    FShown = true;
    // Only a window in normal state is centred on its screen's available area; a maximized or
    // minimized one keeps its state, and with no screen nothing moves.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen()->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void TfrmMIBBrowserMainUI::FormShow()
{
    // The profile box and the tree are filled here from what FormCreate loaded into Profiles and
    // Nodes.
    FillSNMPProfiles();
    UpdateTree(Nodes);
}

void TfrmMIBBrowserMainUI::closeEvent(QCloseEvent* event)
{
    // A false from FormClosing ignores the event, so the window stays open.
    if (!FormClosing()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TfrmMIBBrowserMainUI::FormClosing()
{
    // The callback is copied before the call, so it stays alive even if it replaces or clears
    // FPlacement->OnClose while it runs.
    if (FPlacement->OnClose) {
        const std::function<void()> onClose = FPlacement->OnClose;
        onClose();
    }
    // After a failed start nothing was loaded, so nothing is saved.
    if (!FStarted)
        return true;
    // Settings are written before the model, so they are kept even when saving the nodes fails and
    // the user then closes anyway.
    SaveSettings(BaseOID, RightPanelWidth());
    try {
        SaveMibNodes(Nodes, DatabaseManager().Connection());
    } catch (const Exception& e) {
        // The save is all or nothing; closing now would lose every change since the start.
        ShowError(CleanErrorMessage(e.Message()));
        return Confirm(QStringLiteral("The MIB changes could not be saved to the database. Close anyway and "
                                      "discard them?"));
    }
    return true;
}

int TfrmMIBBrowserMainUI::RightPanelWidth() const
{
    // Index 1 of the splitter's sizes is pRight; when the splitter has no second size, the panel's
    // own width is returned instead.
    return Splitter1->sizes().value(1, pRight->width());
}

void TfrmMIBBrowserMainUI::SetRightPanelWidth(int width)
{
    // Example: with a total of 794 and a stored width of 300, the width is raised to 405 and the
    // tree gets 389. If sizes() is empty the total is 0, and the tree side gets its minimum of
    // 300.
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    width = std::max(width, pRight->minimumWidth());
    Splitter1->setSizes({std::max(total - width, pClient->minimumWidth()), width});
}

// ---- the tree ----

void TfrmMIBBrowserMainUI::UpdateTree(const TMibNodes& nodes)
{
    // The model is rebuilt first, so the lookups below search the new tree.
    tvMIB->Model()->Rebuild(nodes);
    // An empty or missing BaseOID falls back one level, e.g. 1.3.6.1.2.1.2.2 becomes
    // 1.3.6.1.2.1.2; if that is empty or missing too, the fixed OID is used. Only one level is
    // tried.
    if (BaseOID.isEmpty() || !nodes.GetNodeByOID(BaseOID)) {
        BaseOID = DropLastListItem(BaseOID, QLatin1Char('.'));
        if (BaseOID.isEmpty() || !nodes.GetNodeByOID(BaseOID))
            BaseOID = QStringLiteral("1.3.6.1.2.1.1");
    }
    // The fixed OID can still be absent, for example from an empty model; then nothing is
    // selected.
    if (TMibTreeItem* item = FindNodeByOID(BaseOID)) {
        tvMIB->SelectItem(item);
        tvMIB->ExpandItem(item);
    }
}

TMibTreeItem* TfrmMIBBrowserMainUI::FindNodeByOID(const QString& oid) const
{
    return tvMIB->Model()->FindNodeByOID(oid);
}

void TfrmMIBBrowserMainUI::tvMIBChange()
{
    const TMibTreeItem* item = tvMIB->SelectedItem();
    // With no selected item nothing changes; otherwise the node's OID becomes BaseOID, which is
    // stored on close, and each selected item must carry a node, since Node is dereferenced
    // unchecked.
    if (!item)
        return;
    const TMibNode& node = *item->Node;
    BaseOID = node.OID;
    tsReader->edtOIDToGet->setText(node.OID);
    tsBrowser->ShowNode(node);
}

void TfrmMIBBrowserMainUI::FindOID1Click()
{
    QString text;
    // Cancel or empty input ends the search without a message.
    if (!InputQuery(QStringLiteral("Input"), QStringLiteral("Enter OID or name to find"), text) || text.isEmpty())
        return;
    QString rest = text;
    QString first;
    // Only the part before the first dot decides the kind of search: "1.3.6" has "1" and is looked
    // up as an exact OID, while "ifTable" or "if.x" is searched as a case-sensitive substring of
    // MIB names, returning the first match.
    CutToken(rest, QStringLiteral("."), false, first);
    TMibTreeItem* found = nullptr;
    // 2147483647 is the conversion's failure value, so that number itself does not count as one.
    if (StrToIntDef(first, 2147483647) != 2147483647)
        found = FindNodeByOID(text);
    else
        found = tvMIB->Model()->FindFirst(
            [&](const TMibTreeItem& item) { return item.Node->MIBName.contains(text, Qt::CaseSensitive); });
    if (!found) {
        ShowInformation(QStringLiteral("Nothing found"));
        return;
    }
    // The tree takes the focus before the item is selected, so the found item is shown in the
    // focused tree.
    tvMIB->setFocus();
    tvMIB->SelectItem(found);
}

// ---- profiles and actions ----

void TfrmMIBBrowserMainUI::FillSNMPProfiles()
{
    // Only the current user's profiles that are not deleted are listed, in list order;
    // SelectedProfile repeats the same filter and order to map a box index back to a profile.
    QComboBox* box = tsReader->cbxSNMPProfiles;
    box->clear();
    for (int i = 0; i < Profiles.Count(); ++i) {
        const TSNMPProfile* p = Profiles.Items(i);
        if (p->UserID == CurrentUserID && !p->Deleted)
            box->addItem(p->Name);
    }
    // The first profile is preselected; an empty box gets index -1, which SelectedProfile reads as
    // no profile.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

TSNMPProfile* TfrmMIBBrowserMainUI::SelectedProfile() const
{
    // Counts the box index down over the profiles that pass the filter, e.g. entry 2 returns the
    // third listed profile.
    int entry = tsReader->cbxSNMPProfiles->currentIndex();
    if (entry < 0)
        return nullptr;
    for (int i = 0; i < Profiles.Count(); ++i) {
        TSNMPProfile* p = Profiles.Items(i);
        if (p->UserID != CurrentUserID || p->Deleted)
            continue;
        if (entry-- == 0)
            return p;
    }
    return nullptr;
}

void TfrmMIBBrowserMainUI::ActionList1Update()
{
    // Only the copy actions depend on a selected result row; no other action is enabled or
    // disabled here.
    const bool rowSelected = !tsReader->lvResults->selectedItems().isEmpty();
    actCopyOID->setEnabled(rowSelected);
    actCopyValue->setEnabled(rowSelected);
}

void TfrmMIBBrowserMainUI::edtOIDToGetChange()
{
    // Any change to the OID text, typed or set from the tree, resets both bulk parameters to 0.
    NonRepeaters = 0;
    MaxRepetitions = 0;
}
