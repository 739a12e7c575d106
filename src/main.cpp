// Vandrel DUD Avezuro: the program body.
#include "DbManager.h"
#include "MIBBrowserAboutUI.h"
#include "MIBBrowserMainUI.h"
#include "UiApplication.h"

#include <QDesktopServices>
#include <QUrl>

int main(int argc, char* argv[])
{
    TAvezuroApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vandrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vandrel Mib Browser"));
    // Start-up of the units: the one database manager and the help file's path.
    CreateDatabaseManager();
    HelpFileName();
    SetShellOpenHandler([](const QString& target) { QDesktopServices::openUrl(QUrl::fromUserInput(target)); });

    int result = 1;
    {
        TfrmMIBBrowserMainUI window;
        if (window.Started()) {
            window.show();
            result = app.exec();
        }
    }
    FreeDatabaseManager();
    return result;
}
