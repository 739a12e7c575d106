// The about box and the help window.
#include "MIBBrowserAboutUI.h"

#include "MibIcons.h"
#include "ToolsUtils.h"
#include "UiDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

const QString CompanyURL = QStringLiteral("https://www.vandrel.example/");

extern const QString VersionText;

namespace {

// The web address as a link: blue, underlined, a hand over it, opened by a click.
class TLinkLabel : public QLabel {
public:
    TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        QPalette blue = palette();
        blue.setColor(QPalette::WindowText, Qt::blue);
        setPalette(blue);
        setCursor(Qt::PointingHandCursor);
    }
    // Left empty unless the owner sets it; a click with no handler does nothing.
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The click counts only when the left button is released inside the label, so pressing and
        // dragging off the label cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
            OnClick();
    }
};

} // namespace

TfrmMibBrowserAboutUI::TfrmMibBrowserAboutUI(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(this, QStringLiteral("frmMibBrowserAboutUI"), QStringLiteral("About Vandrel DUD Avezuro"), true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The banner is requested at 488 by 128 and scaled with the label; the minimum size keeps the
    // dialog from shrinking it below that.
    Image1->setPixmap(AboutBanner(488, 128));
    Image1->setScaledContents(true);
    Image1->setMinimumSize(488, 128);
    lVer = new QLabel(this);
    lVer->setObjectName(QStringLiteral("lVer"));
    lNotice = new QLabel(QStringLiteral("Copyright \u00a9 Vandrel Software. All rights reserved."), this);
    lNotice->setObjectName(QStringLiteral("lNotice"));
    auto* link = new TLinkLabel(CompanyURL, this);
    link->OnClick = [this] { lCompanyURLClick(); };
    lCompanyURL = link;
    lCompanyURL->setObjectName(QStringLiteral("lCompanyURL"));
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);

    auto* text = new QVBoxLayout;
    // The 144-pixel left margin indents the version, notice and link lines under the banner.
    text->setContentsMargins(144, 0, 0, 0);
    text->addWidget(lVer);
    text->addWidget(lNotice);
    text->addWidget(lCompanyURL);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Image1, 1);
    layout->addLayout(text);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(504, 245);

    // OK is the default and the cancel button: Enter and Esc both close the box.
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    // FormCreate
    lVer->setText(QStringLiteral("Version %1").arg(VersionText));
}

void TfrmMibBrowserAboutUI::lCompanyURLClick()
{
    ShellOpen(CompanyURL);
}

void ShowAboutBox(QWidget* parent)
{
    TfrmMibBrowserAboutUI box(parent);
    box.exec();
}

// ---- help ----

QString& HelpFileName()
{
    // Computed once, on the first call; the returned reference lets callers overwrite the path,
    // and every later call sees the new value.
    static QString name = [] {
        // Before the main window sets it: the program file with the extension ".chm".
        const QFileInfo program(QCoreApplication::applicationFilePath());
        // For example, a program at /opt/app/avezuro gives /opt/app/avezuro.chm; completeBaseName
        // keeps inner dots, so a.b.exe gives a.b.chm.
        return program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".chm");
    }();
    return name;
}

namespace {

// The help window: the manual's pages in a browser with working links between them.
class THelpWindow : public QWidget {
public:
    THelpWindow()
    {
        setObjectName(QStringLiteral("frmHelp"));
        setWindowTitle(QStringLiteral("Vandrel DUD Avezuro User's Manual"));
        setWindowIcon(ApplicationIcon());
        // With WA_DeleteOnClose, closing the window deletes it, and the QPointer held by
        // HelpWindow becomes null.
        setAttribute(Qt::WA_DeleteOnClose);
        Browser = new QTextBrowser(this);
        Browser->setObjectName(QStringLiteral("tbHelp"));
        // Links to web addresses are handed to the desktop, while relative links move between
        // pages inside the browser.
        Browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(Browser);
        resize(760, 560);
    }
    QTextBrowser* Browser;
};

QPointer<THelpWindow>& HelpWindow()
{
    // The single help window is shared by every ShowHelpTopic call; it stays null until the first
    // call and again after the window is closed.
    static QPointer<THelpWindow> window;
    return window;
}

} // namespace

void ShowHelpTopic(const QString& topic)
{
    // The compiled help's request text, "<help file>::/<topic>": here the help file names the folder of the
    // HTML manual beside it.
    const QString request = HelpFileName() + QStringLiteral("::/") + topic;
    const QString helpFile = request.section(QStringLiteral("::/"), 0, 0);
    // Section 1 onward is everything after the first "::/", so a topic that itself contains "::/"
    // stays whole.
    const QString page = request.section(QStringLiteral("::/"), 1);
    const QString folder = QFileInfo(helpFile).absolutePath() + QStringLiteral("/help/");

    // The window is recreated if it was closed; otherwise the open window is reused and only
    // switches page.
    if (!HelpWindow())
        HelpWindow() = new THelpWindow;
    THelpWindow* window = HelpWindow();
    // The search path lets relative links and images in the pages resolve against the manual's
    // folder.
    window->Browser->setSearchPaths({folder});
    if (QFileInfo::exists(folder + page)) {
        window->Browser->setSource(QUrl::fromLocalFile(folder + page));
    } else {
        // Both the topic and the folder are HTML-escaped, so names with angle brackets or
        // ampersands appear as written.
        window->Browser->setHtml(QStringLiteral("<h2>Topic not found</h2><p>The help topic <b>%1</b> is not in "
                                                "the manual at %2.</p>")
                                     .arg(page.toHtmlEscaped(), folder.toHtmlEscaped()));
    }
    // Raising and activating the window brings an already open help window to the front as well.
    window->show();
    window->raise();
    window->activateWindow();
}
