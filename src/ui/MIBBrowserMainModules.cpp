// The main window's module commands (load, unload, clear, the basic set), the profile editor's button, help
// and about.
#include "MIBBrowserMainUI.h"

#include "DbManager.h"
#include "DbMibNodes.h"
#include "DbSNMPProfiles.h"
#include "MIBBrowserAboutUI.h"
#include "MIBBrowserParseErrorDialogUI.h"
#include "MIBBrowserUnloadModuleUI.h"
#include "QorEditSNMPProfilesUI.h"
#include "ToolsMIBReader.h"
#include "UiDialogs.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

const QString ParseErrorsMessage = QStringLiteral("Error(s) occured during parsing MIB module(s).");

QString& BasicMibsFolderOverride()
{
    // An empty value means no override, so BasicMibsFolder falls back to the mibs folder beside
    // the program.
    static QString folder;
    return folder;
}

// Restores the normal cursor when a command ends, whichever way it ends.
class TBusyCursor {
public:
    // The wait cursor is pushed on the application's override stack and popped in the destructor,
    // including when an exception leaves the scope.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

QString BasicMibsFolder()
{
    if (!BasicMibsFolderOverride().isEmpty())
        return BasicMibsFolderOverride();
    return AddPathDelimiter(QCoreApplication::applicationDirPath()) + QStringLiteral("mibs/");
}

void SetBasicMibsFolder(const QString& folder)
{
    // An empty folder clears the override and restores the default; any other folder is stored
    // with a path delimiter at the end, ready for file names to be appended.
    BasicMibsFolderOverride() = folder.isEmpty() ? QString() : AddPathDelimiter(folder);
}

void TfrmMIBBrowserMainUI::actLoadModuleExecute()
{
    QString fileName;
    if (!PromptOpenFileName(this, QStringLiteral("All files (*.*)|*.*"), fileName, BasicMibsFolder()))
        return;
    TMibReader reader;
    reader.LoadMibFile(fileName, Nodes);
    UpdateTree(Nodes);
    // The tree is refreshed before the errors are shown, so the nodes that did parse are visible
    // behind the error dialog.
    if (!reader.ParseErrors.isEmpty())
        ShowParseErrors(ParseErrorsMessage, fileName, reader.ParseErrors, this);
}

void TfrmMIBBrowserMainUI::actUnloadModuleExecute()
{
    QString text;
    if (!SelectModulesToUnload(Nodes.Modules, text, this))
        return;
    // Splits the comma list one name at a time: "IF-MIB, SNMPv2-MIB" unloads IF-MIB, leaves
    // "SNMPv2-MIB", and ends after unloading that.
    while (!text.isEmpty()) {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        const QString name = Trim(comma < 0 ? text : text.left(comma));
        text = comma < 0 ? QString() : Trim(text.mid(comma + 1));
        Nodes.UnloadModule(name);
    }
    // The tree is rebuilt once, after every module has been unloaded.
    UpdateTree(Nodes);
}

void TfrmMIBBrowserMainUI::actClearDbExecute()
{
    if (!Confirm(QStringLiteral("Entire MIB database is about to be completely cleared. Proceed?")))
        return;
    // The stored database is cleared first, then the nodes in memory; AddPredefined puts the
    // built-in nodes back so that the tree is not left empty.
    ClearMibDatabase(DatabaseManager().Connection());
    Nodes.Clear();
    Nodes.Modules.Clear();
    Nodes.AddPredefined();
    UpdateTree(Nodes);
}

void TfrmMIBBrowserMainUI::actLoadBasicMibsExecute()
{
    {
        TBusyCursor busy;
        LoadPredefinedMibs();
    }
}

void TfrmMIBBrowserMainUI::LoadPredefinedMibs()
{
    TMibReader reader;
    const QString folder = BasicMibsFolder();
    // One reader parses every basic file, so ParseErrors gathers the errors of all the files for a
    // single dialog.
    for (const QString& name : BasicMibFileNames())
        reader.LoadMibFile(folder + name, Nodes);
    UpdateTree(Nodes);
    if (!reader.ParseErrors.isEmpty()) {
        // The arrow cursor is pushed over the caller's wait cursor for the dialog, and popping it
        // brings the wait cursor back.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        ShowParseErrors(ParseErrorsMessage, QStringLiteral("Modules"), reader.ParseErrors, this);
        QApplication::restoreOverrideCursor();
    }
}

void TfrmMIBBrowserMainUI::sbBrowseActionsClick()
{
    TQorConnection& connection = DatabaseManager().Connection();
    // Nothing is saved unless the editor reports acceptance; after saving, the profile list is
    // refilled so that it shows the edited profiles.
    if (!EditSNMPProfiles(CurrentUserID, Profiles, connection, this))
        return;
    SaveSNMPProfiles(Profiles, CurrentUserID, connection);
    FillSNMPProfiles();
}

void TfrmMIBBrowserMainUI::VandrelMIBBrowserUsersManual1Click()
{
    ShowHelpTopic(QStringLiteral("mib_browser_interface.htm"));
}

void TfrmMIBBrowserMainUI::VandrelSoftwareontheweb1Click()
{
    ShellOpen(CompanyURL);
}

void TfrmMIBBrowserMainUI::About1Click()
{
    ShowAboutBox(this);
}
