// The program body.
#include "AvezuroProgram.h"

#include "DbManager.h"
#include "MIBBrowserAboutUI.h"
#include "MIBBrowserMainUI.h"
#include "UiApplication.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

int RunAvezuro(TAvezuroApplication& app, const TWindowShownHook& onShown)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vandrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vandrel Mib Browser"));
    // Start-up of the units: the one database manager and the help file's path.
    CreateDatabaseManager();
    HelpFileName();
    // Every ShellOpen call in the program lands here, and QUrl::fromUserInput turns a local path
    // into a file link and other text into a web address.
    SetShellOpenHandler([](const QString& target) { QDesktopServices::openUrl(QUrl::fromUserInput(target)); });

    int result = 1;
    {
        TfrmMIBBrowserMainUI window;
        if (window.Started()) {
            window.show();
            if (onShown)
                QTimer::singleShot(0, &window, [&] { onShown(window); });
            result = app.exec();
        }
    }
    FreeDatabaseManager();
    return result;
}
