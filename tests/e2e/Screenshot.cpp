// Takes the README's screenshot: the program in a throw-away folder with the basic MIBs loaded, the interfaces
// table read from a local snmpd, and the window saved as PNG. Run by scripts/screenshot under Xvfb.
#include "AvezuroProgram.h"
#include "MIBBrowserMainUI.h"
#include "MibTreeView.h"
#include "ReaderPage.h"
#include "SnmpdFixture.h"
#include "TempDatabase.h"
#include "UiApplication.h"
#include "UiDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    // Exit code 2 for a missing output path, 1 for any later failure.
    if (argc < 2) {
        std::fprintf(stderr, "usage: Screenshot OUTPUT.png\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    TAvezuroApplication app(argc, argv);
    TSnmpdAgent agent;
    QString error;
    // snmpd must be running before the window opens, because the reads below go to it.
    if (!agent.Start(&error)) {
        std::fprintf(stderr, "no snmpd: %s\n", qPrintable(error));
        return 1;
    }
    TDialogHooks::SetActive(true);
    bool saved = false;
    const int result = RunAvezuro(app, [&](TfrmMIBBrowserMainUI& w) {
        RunCommand([&] {
            w.resize(1000, 640);
            w.actLoadBasicMibs->trigger();
            // The profile is added to Profiles directly and FillSNMPProfiles refreshes the list,
            // so no profile editor dialog is opened.
            TSNMPProfile* profile = w.Profiles.Add();
            profile->Name = QStringLiteral("lab");
            w.FillSNMPProfiles();
            w.tsReader->edtPort->setValue(agent.Port());
            w.tvMIB->SelectItem(w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1")));
            w.actGet->trigger();
            w.tvMIB->SelectItem(w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2")));
            // ifTable is expanded so its columns are visible in the tree.
            w.tvMIB->ExpandItem(w.FindNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2")));
            w.actGetTable->trigger();
            w.tsReader->lvResults->resizeColumnToContents(0);
            // Queued events run before grab, so the picture reflects the latest state.
            QCoreApplication::processEvents();
            saved = w.grab().save(output, "PNG");
        });
        w.Exit1->trigger();
    });
    if (!saved)
        std::fprintf(stderr, "the screenshot could not be saved to %s\n", qPrintable(output));
    // Success only when the program exited with 0 and the PNG was written.
    return result == 0 && saved ? 0 : 1;
}
