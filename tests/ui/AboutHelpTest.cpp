// The Help menu on the real main window: the about box, the maker's web site through ShellOpen, the help window
// with the user's manual, and the manual's pages as the build installs them beside the program.
#include "MIBBrowserAboutUI.h"
#include "MainWindowHarness.h"
#include "ModalDialogDriver.h"
#include "QorEditSNMPProfilesUI.h"
#include "ReaderPage.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

namespace {

// ContentsPage is the page the Help menu opens and the one every page must link back to.
const QString ContentsPage = QStringLiteral("mib_browser_interface.htm");
const QString ManualTitle = QStringLiteral("Vandrel DUD Avezuro User's Manual");

// The function-local static is built on the first call and then shared by the data functions and
// the tests, with the contents page first.
const QStringList& ManualPages()
{
    static const QStringList pages = {ContentsPage,
                                      QStringLiteral("mib_tree.htm"),
                                      QStringLiteral("queries.htm"),
                                      QStringLiteral("snmp_profiles.htm"),
                                      QStringLiteral("modules.htm"),
                                      QStringLiteral("database.htm"),
                                      QStringLiteral("command_line.htm")};
    return pages;
}

QString InstalledHelpDir()
{
    // Installed pages are read from the help folder beside the test binaries and compared with the
    // copies under docs/help in the sources.
    return BinDir() + QStringLiteral("/help");
}

QString SourceHelpDir()
{
    return SourceDir() + QStringLiteral("/docs/help");
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array rather than an error, so callers check
    // existence first where it matters.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ReadPage(const QString& page)
{
    return QString::fromUtf8(ReadFile(InstalledHelpDir() + QLatin1Char('/') + page));
}

QStringList Matches(const QString& text, const QString& pattern)
{
    QStringList found;
    // Returns capture group 1 of every match in order, so each pattern passed in needs one group.
    // Duplicates are kept.
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

// The problems of an HTML text whose elements should all be closed in order (the void elements excepted).
QStringList UnbalancedTags(const QString& html)
{
    static const QStringList voidElements = {"meta", "link", "br", "hr", "img", "input", "col", "area", "base"};
    QStringList open;
    QStringList problems;
    // Group 1 is the optional slash and group 2 the tag name. Because '!' is not a letter, the
    // doctype and comments are skipped.
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)\\b[^>]*>")).globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Names are lowercased so <P> pairs with </p>. Void elements never enter the open stack.
        const QString name = m.captured(2).toLower();
        if (voidElements.contains(name))
            continue;
        // open is a stack: a start tag pushes, and an end tag must match the top. On the first
        // mismatch, one problem is returned at once. For example, "<div><p></div>" gives "</div>
        // at offset 8 closes <p>".
        if (m.captured(1).isEmpty()) {
            open << name;
        } else if (open.isEmpty() || open.last() != name) {
            problems << QStringLiteral("</%1> at offset %2 closes <%3>")
                            .arg(name)
                            .arg(m.capturedStart())
                            .arg(open.isEmpty() ? QString() : open.last());
            return problems;
        } else {
            open.removeLast();
        }
    }
    // Tags still on the stack at the end are reported one by one as never closed.
    for (const QString& name : open)
        problems << QStringLiteral("<%1> never closed").arg(name);
    return problems;
}

QWidget* HelpWindow()
{
    // Only a visible top-level widget named frmHelp counts, so a hidden one is ignored.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHelp") && w->isVisible())
            return w;
    return nullptr;
}

int HelpWindowCount()
{
    // Counts every match instead of stopping at the first, so a second help window would show.
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += w->objectName() == QLatin1String("frmHelp") && w->isVisible() ? 1 : 0;
    return count;
}

QTextBrowser* HelpBrowser()
{
    QWidget* window = HelpWindow();
    return window ? window->findChild<QTextBrowser*>(QStringLiteral("tbHelp")) : nullptr;
}

// Clicks the first link of the shown page whose target is href, as the user does; false when there is none.
bool ClickLink(QTextBrowser* browser, const QString& href)
{
    QTextDocument* doc = browser->document();
    // Walks every fragment of every block, so the first fragment carrying the anchor is the one
    // clicked.
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(doc);
            // The cursor goes to the middle of the fragment and is scrolled into view, so
            // cursorRect gives a point on the link inside the viewport. The click then passes
            // through the browser's own link handling, which needs the window exposed.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->setTextCursor(cursor);
            browser->ensureCursorVisible();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier,
                              browser->cursorRect(cursor).center());
            return true;
        }
    }
    return false;
}

} // namespace

class AboutHelpTest : public QObject {
    Q_OBJECT

private:
    // H owns the main window. W is set in init and cleared in cleanup, so it is valid only during
    // a test.
    TMainWindowHarness H;
    // Handlers queued with Expect receive the modal dialogs opened by code passed to Run. cleanup
    // requires that none went unhandled and none was left queued.
    TModalDialogDriver Dialogs;
    TfrmMIBBrowserMainUI* W = nullptr;
    QString HelpFileNameAtStartUp;
    // Filled by the ShellOpen handler installed once for the whole run, and cleared in init so
    // each test sees only its own calls.
    QStringList Opened; // what ShellOpen was asked to open

    // The tests run from their own folder; the manual is installed beside the program.
    static void PointHelpAtTheProgram() { HelpFileName() = BinDir() + QStringLiteral("/qor.chm"); }

    static QUrl PageUrl(const QString& page)
    {
        // Expected sources are local-file URLs into the installed help folder, the form the
        // browser reports.
        return QUrl::fromLocalFile(InstalledHelpDir() + QLatin1Char('/') + page);
    }

    void ShowAboutBox(const TModalDialogDriver::THandler& handler)
    {
        // The handler is queued before the menu action runs, because the box is modal and is
        // handled while Run is still inside the trigger.
        Dialogs.Expect(handler);
        Dialogs.Run([&] { W->About1->trigger(); });
    }

private slots:
    void initTestCase()
    {
        // Before any main window: the value the program starts with.
        HelpFileNameAtStartUp = HelpFileName();
        TMainWindowHarness::InitOnce();
        // The handler records each target instead of handing it to the desktop, and stays
        // installed until cleanupTestCase.
        SetShellOpenHandler([this](const QString& target) { Opened << target; });
    }

    void cleanupTestCase()
    {
        SetShellOpenHandler(nullptr);
        TMainWindowHarness::FreeOnce();
    }

    void init()
    {
        QString error;
        // A missing temporary database skips the test instead of failing it.
        if (!H.Prepare(&error))
            QSKIP(qPrintable(QStringLiteral("no temporary database: ") + error));
        Dialogs.Reset();
        Opened.clear();
        W = H.Start();
        QVERIFY(W);
    }

    void cleanup()
    {
        // Each visible help window is deleted so the next test starts with none. The dialog counts
        // are checked only after the main window is closed.
        while (QWidget* help = HelpWindow())
            delete help;
        H.Close();
        W = nullptr;
        QCOMPARE(Dialogs.Unhandled, 0);
        QCOMPARE(Dialogs.Pending(), 0);
    }

    // ---- the help file's name ----

    void HelpFileName_IsQorChmBesideTheProgram()
    {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        // At start-up the name is the program's own path with ".chm" in place of any suffix, for
        // example ".../AboutHelpTest.chm". Once the main window starts, it becomes ".../qor.chm".
        QCOMPARE(HelpFileNameAtStartUp,
                 program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".chm"));
        // The main window replaces it with "qor.chm", whatever the program file is called.
        QCOMPARE(program.completeBaseName(), QStringLiteral("AboutHelpTest"));
        QCOMPARE(HelpFileName(), program.absolutePath() + QStringLiteral("/qor.chm"));
    }

    // ---- the about box ----

    void AboutBox_ShowsCaptionVersionNoticeAndAddress()
    {
        // The texts are collected in a fixed order, with the notice reduced to a one-line flag, so
        // one QCOMPARE checks them all. The flags are filled inside the handler, where the box can
        // be reached.
        QStringList texts;
        bool modal = false;
        bool defaultOK = false;
        bool whiteBackground = false;
        bool banner = false;
        bool linkLook = false;
        ShowAboutBox([&](QDialog* d) {
            auto* box = qobject_cast<TfrmMibBrowserAboutUI*>(d);
            // A dialog of another class is not touched here; the Seen check below reports it.
            if (!box)
                return;
            texts << box->windowTitle() << box->lVer->text() << box->lCompanyURL->text() << box->bOK->text();
            modal = box->isModal();
            defaultOK = box->bOK->isDefault();
            whiteBackground = box->palette().color(QPalette::Window) == QColor(Qt::white);
            // The banner must hold a pixmap and be at least 488 by 128 pixels.
            banner = !box->Image1->pixmap().isNull() && box->Image1->width() >= 488 && box->Image1->height() >= 128;
            // The address label must look like a link: underlined, blue text and a pointing-hand
            // cursor.
            linkLook = box->lCompanyURL->font().underline() &&
                       box->lCompanyURL->palette().color(QPalette::WindowText) == QColor(Qt::blue) &&
                       box->lCompanyURL->cursor().shape() == Qt::PointingHandCursor;
            const QString notice = box->lNotice->text();
            texts << (notice.isEmpty() || notice.contains(QLatin1Char('\n')) ? QStringLiteral("<not one line>")
                                                                             : QStringLiteral("<one line>"));
            QTest::mouseClick(box->bOK, Qt::LeftButton);
        });
        QCOMPARE(Dialogs.Seen, QStringList{"TfrmMibBrowserAboutUI"});
        QCOMPARE(texts, (QStringList{"About Vandrel DUD Avezuro", "Version 1.1", CompanyURL, "OK", "<one line>"}));
        QVERIFY(modal);
        QVERIFY(defaultOK);
        QVERIFY(whiteBackground);
        QVERIFY(banner);
        QVERIFY(linkLook);
        QCOMPARE(Opened, QStringList());
    }

    void AboutBox_Closes_data()
    {
        QTest::addColumn<int>("key"); // 0: a click on OK
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("OK button") << 0;
    }

    void AboutBox_Closes()
    {
        QFETCH(int, key);
        bool closed = false;
        ShowAboutBox([&](QDialog* box) {
            if (key == 0) {
                QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("bOK")), Qt::LeftButton);
            } else {
                // The key goes to the focused widget when it lies inside the box, as a user's key
                // would, so Enter and Return reach the default OK button. Otherwise the key goes
                // to the box itself.
                QWidget* target = QApplication::focusWidget() && box->isAncestorOf(QApplication::focusWidget())
                                      ? QApplication::focusWidget()
                                      : box;
                QTest::keyClick(target, Qt::Key(key));
            }
            // Visibility is read right after the key or click, while still inside the handler.
            closed = !box->isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(Opened, QStringList());
    }

    void AboutBox_AddressClick_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("left click opens the address") << int(Qt::LeftButton) << QStringList{CompanyURL};
        QTest::newRow("right click does nothing") << int(Qt::RightButton) << QStringList();
    }

    void AboutBox_AddressClick()
    {
        QFETCH(int, button);
        QFETCH(QStringList, opened);
        bool stillOpen = false;
        ShowAboutBox([&](QDialog* d) {
            auto* box = qobject_cast<TfrmMibBrowserAboutUI*>(d);
            if (!box)
                return;
            // Only a left click on the address calls ShellOpen. Either way the box stays open, so
            // the handler accepts it itself to let Run return.
            QTest::mouseClick(box->lCompanyURL, Qt::MouseButton(button));
            stillOpen = box->isVisible();
            box->accept();
        });
        QCOMPARE(Opened, opened);
        QVERIFY(stillOpen);
    }

    // ---- the web site ----

    void WebMenu_OpensTheMakersSiteThroughTheShell()
    {
        // The web menu goes straight to ShellOpen: no dialog and no message text is shown.
        Dialogs.Run([&] { W->VandrelSoftwareontheweb1->trigger(); });
        QCOMPARE(Opened, QStringList{CompanyURL});
        QCOMPARE(Dialogs.Seen, QStringList());
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList());
        // The address itself must be a well-formed http or https URL with a host.
        const QUrl url(CompanyURL);
        QVERIFY(url.isValid());
        QVERIFY(url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
        QVERIFY(!url.host().isEmpty());
    }

    // ---- the help window ----

    void HelpTopic_data()
    {
        // from chooses the route to the help: either the main window's menu, or the Help button of
        // the profile editor opened from the reader page. page, title and heading are what the
        // browser must then show.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::newRow("Help menu") << "menu" << ContentsPage << ManualTitle + QStringLiteral(": the program window")
                                   << ManualTitle;
        QTest::newRow("profile editor's Help button")
            << "profile editor"
            << "snmp_profiles.htm" << ManualTitle + QStringLiteral(": SNMP profiles") << "What a profile sends";
    }

    void HelpTopic()
    {
        QFETCH(QString, from);
        QFETCH(QString, page);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        // Points the help file at the program's folder so pages are looked up in the installed
        // help folder.
        PointHelpAtTheProgram();
        if (from == QLatin1String("menu")) {
            Dialogs.Run([&] { W->VandrelMIBBrowserUsersManual1->trigger(); });
        } else {
            // Help opens the manual while the editor is still shown, and Cancel then closes the
            // editor so Run can return.
            Dialogs.Expect([](QDialog* editor) {
                QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("bHelp")), Qt::LeftButton);
                QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("bCancel")), Qt::LeftButton);
            });
            Dialogs.Run([&] { QTest::mouseClick(W->tsReader->sbBrowseActions, Qt::LeftButton); });
            QCOMPARE(Dialogs.Seen, QStringList{"TfrmEditSNMPProfilesUI"});
        }
        QTextBrowser* browser = HelpBrowser();
        QVERIFY(browser);
        // The window title is the manual's title for every page, while documentTitle comes from
        // the page's own title element.
        QCOMPARE(HelpWindow()->windowTitle(), ManualTitle);
        QCOMPARE(browser->source(), PageUrl(page));
        QCOMPARE(browser->documentTitle(), title);
        QVERIFY2(browser->toPlainText().contains(heading), qPrintable(browser->toPlainText().left(300)));
        QCOMPARE(Opened, QStringList());
    }

    void HelpMenu_TwiceKeepsOneWindow()
    {
        PointHelpAtTheProgram();
        // A second trigger must reuse the open window and its browser rather than open another.
        W->VandrelMIBBrowserUsersManual1->trigger();
        QTextBrowser* first = HelpBrowser();
        QVERIFY(first);
        W->VandrelMIBBrowserUsersManual1->trigger();
        QCOMPARE(HelpWindowCount(), 1);
        QCOMPARE(HelpBrowser(), first);
    }

    void HelpWindow_LinksOpenTheirPages()
    {
        PointHelpAtTheProgram();
        W->VandrelMIBBrowserUsersManual1->trigger();
        QTextBrowser* browser = HelpBrowser();
        QVERIFY(browser);
        // ClickLink computes its click point on screen, so the window must be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(HelpWindow()));
        QVERIFY(ClickLink(browser, QStringLiteral("mib_tree.htm")));
        QCOMPARE(browser->source(), PageUrl(QStringLiteral("mib_tree.htm")));
        QCOMPARE(browser->documentTitle(), ManualTitle + QStringLiteral(": the MIB tree"));
        // A link with a fragment loads the page and keeps the anchor in the source URL. backward
        // then returns to the page shown before it.
        QVERIFY(ClickLink(browser, QStringLiteral("modules.htm#messages")));
        QCOMPARE(browser->source().adjusted(QUrl::RemoveFragment), PageUrl(QStringLiteral("modules.htm")));
        QCOMPARE(browser->source().fragment(), QStringLiteral("messages"));
        browser->backward();
        QCOMPARE(browser->source(), PageUrl(QStringLiteral("mib_tree.htm")));
        QCOMPARE(Opened, QStringList());
    }

    void HelpTopic_Unknown_SaysSoInTheHelpWindow()
    {
        PointHelpAtTheProgram();
        // An unknown topic is reported inside the help window, naming the topic, and no message
        // box is shown.
        ShowHelpTopic(QStringLiteral("no_such_topic.htm"));
        QTextBrowser* browser = HelpBrowser();
        QVERIFY(browser);
        const QString text = browser->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Topic not found")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("no_such_topic.htm")), qPrintable(text));
        QCOMPARE(TDialogHooks::ShownTexts(), QStringList());
    }

    // ---- the manual as installed ----

    void ManualPage_data()
    {
        QTest::addColumn<QString>("page");
        // One data row per page, named after its file.
        for (const QString& page : ManualPages())
            QTest::newRow(qPrintable(page)) << page;
    }

    void ManualPage()
    {
        QFETCH(QString, page);
        const QString installed = InstalledHelpDir() + QLatin1Char('/') + page;
        QVERIFY2(QFileInfo::exists(installed), qPrintable(installed));
        // The build copies the pages as they are; a stale copy shows here.
        QCOMPARE(ReadFile(installed), ReadFile(SourceHelpDir() + QLatin1Char('/') + page));
        const QString html = ReadPage(page);
        // Each page must begin with this exact HTML 4.01 Strict doctype and a newline, and link
        // the shared style sheet.
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                                               "\"http://www.w3.org/TR/html4/strict.dtd\">\n")));
        QVERIFY(html.contains(QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">")));
        QCOMPARE(UnbalancedTags(html), QStringList());
        // Exactly one title, beginning with the manual's title and a colon.
        const QStringList titles = Matches(html, QStringLiteral("<title>([^<]*)</title>"));
        QCOMPARE(titles.size(), 1);
        QVERIFY2(titles[0].startsWith(ManualTitle + QStringLiteral(": ")), qPrintable(titles[0]));
        // Every page leads back to the contents.
        QVERIFY(Matches(html, QStringLiteral("href=\"([^\"]*)\"")).contains(ContentsPage));
    }

    void Manual_StyleSheetInstalled()
    {
        const QString installed = InstalledHelpDir() + QStringLiteral("/style.css");
        QVERIFY(QFileInfo::exists(installed));
        QCOMPARE(ReadFile(installed), ReadFile(SourceHelpDir() + QStringLiteral("/style.css")));
    }

    void Manual_ContentsListsEveryPage()
    {
        // The capture stops at '#', so "modules.htm#messages" counts as a link to "modules.htm".
        const QStringList links = Matches(ReadPage(ContentsPage), QStringLiteral("href=\"([^\"#]*)[^\"]*\""));
        for (const QString& page : ManualPages())
            QVERIFY2(links.contains(page), qPrintable(page));
    }

    void Manual_EveryRelativeLinkResolves()
    {
        QStringList broken;
        int checked = 0;
        for (const QString& page : ManualPages()) {
            for (const QString& href : Matches(ReadPage(page), QStringLiteral("href=\"([^\"]*)\""))) {
                const QUrl url(href);
                // A link with a scheme, such as http, leads outside the manual and is skipped.
                if (!url.scheme().isEmpty())
                    continue; // not a link between the pages
                ++checked;
                // A link made of only "#anchor" has an empty path and points into the page itself.
                // A target with a slash counts as broken, because all pages lie in one folder.
                const QString target = url.path().isEmpty() ? page : url.path();
                const QString file = InstalledHelpDir() + QLatin1Char('/') + target;
                if (target.contains(QLatin1Char('/')) || !QFileInfo::exists(file)) {
                    broken << page + QStringLiteral(": ") + href;
                    continue;
                }
                if (url.hasFragment()) {
                    const QString html = ReadPage(target);
                    // The fragment is escaped before it enters the pattern, and the anchor may be
                    // given either as name or as id.
                    const QString anchor = QRegularExpression::escape(url.fragment());
                    if (!html.contains(QRegularExpression(QStringLiteral("(name|id)=\"%1\"").arg(anchor))))
                        broken << page + QStringLiteral(": ") + href + QStringLiteral(" (no such anchor)");
                }
            }
        }
        QCOMPARE(broken, QStringList());
        // More than 50 links must have been checked, so a pattern that matched nothing cannot
        // pass.
        QVERIFY2(checked > 50, qPrintable(QString::number(checked)));
    }

    // Every topic name written in the program's sources (the main window's and the profile editor's among them)
    // is a page of the manual.
    void Manual_EveryTopicTheCodeShowsExists()
    {
        QStringList topics;
        // Every .cpp and .h under src is scanned recursively for a quoted name ending in ".htm".
        // Each name is kept once.
        QDirIterator it(SourceDir() + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = QString::fromUtf8(ReadFile(it.next()));
            for (const QString& topic : Matches(source, QStringLiteral("\"([A-Za-z0-9_.-]+\\.htm)\"")))
                if (!topics.contains(topic))
                    topics << topic;
        }
        // Both the contents page and the profile page must be found, which shows that the scan
        // reached the main window's and the editor's sources.
        QVERIFY2(topics.contains(ContentsPage), qPrintable(topics.join(QLatin1Char(' '))));
        QVERIFY2(topics.contains(QStringLiteral("snmp_profiles.htm")), qPrintable(topics.join(QLatin1Char(' '))));
        for (const QString& topic : topics)
            QVERIFY2(QFileInfo::exists(InstalledHelpDir() + QLatin1Char('/') + topic), qPrintable(topic));
    }
};

QTEST_MAIN(AboutHelpTest)
#include "AboutHelpTest.moc"
