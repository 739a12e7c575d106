// The parse-error dialog.
#include "MIBBrowserParseErrorDialogUI.h"

#include "MibIcons.h"
#include "UiDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What the opened error list adds to the dialog's height.
constexpr int ErrorListHeight = 310;

} // namespace

TfrmParseErrorDialogUI::TfrmParseErrorDialogUI(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(this, QStringLiteral("frmParseErrorDialogUI"), QStringLiteral("Vandrel DUD Avezuro error"), true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ErrorPicture(64));
    Image1->setFixedSize(64, 64);
    lErrorMsg = new QLabel(this);
    lErrorMsg->setObjectName(QStringLiteral("lErrorMsg"));
    QFont bold = lErrorMsg->font();
    bold.setBold(true);
    lErrorMsg->setFont(bold);
    lErrorNumber = new QLabel(this);
    lErrorNumber->setObjectName(QStringLiteral("lErrorNumber"));
    auto* modulesLabel = new QLabel(QStringLiteral("Module(s):"), this);
    mModules = new QPlainTextEdit(this);
    mModules->setObjectName(QStringLiteral("mModules"));
    mModules->setReadOnly(true);
    mModules->setFrameShape(QFrame::NoFrame);
    // Room for two lines of text plus 12 pixels, e.g. a line spacing of 16 gives a fixed height of
    // 44.
    mModules->setFixedHeight(mModules->fontMetrics().lineSpacing() * 2 + 12);
    mModules->setMinimumWidth(426);
    bDetails = new QPushButton(QStringLiteral("Details >>>"), this);
    bDetails->setObjectName(QStringLiteral("bDetails"));
    // Only Close is the default button, so Enter closes the dialog rather than toggling the
    // details.
    bDetails->setAutoDefault(false);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setDefault(true);
    mErrors = new QPlainTextEdit(this);
    mErrors->setObjectName(QStringLiteral("mErrors"));
    mErrors->setReadOnly(true);
    // Without wrapping and with a permanent vertical scroll bar, each problem stays on one line.
    mErrors->setLineWrapMode(QPlainTextEdit::NoWrap);
    mErrors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The list's background takes the button colour, setting it apart from editable text.
    QPalette grey = mErrors->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Button));
    mErrors->setPalette(grey);

    auto* text = new QVBoxLayout;
    text->addWidget(lErrorMsg);
    text->addWidget(lErrorNumber);
    text->addWidget(modulesLabel);
    text->addWidget(mModules);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addSpacing(16);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bDetails);
    buttons->addStretch(1);
    buttons->addWidget(bClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(mErrors, 1);

    // Close rejects, and there is no accept path; ShowParseErrors does not look at the result.
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bDetails, &QPushButton::clicked, this, &TfrmParseErrorDialogUI::bDetailsClick);

    // FormCreate: the dialog opens folded.
    Expanded = false;
    UpdateExpand();
}

void TfrmParseErrorDialogUI::UpdateExpand()
{
    // Folded, the dialog ends just below its buttons; opened, the error list adds its height.
    mErrors->setVisible(false);
    // The list was just hidden, and activate recomputes the layout now, so totalSizeHint gives the
    // folded height whatever the previous state.
    layout()->activate();
    const int folded = layout()->totalSizeHint().height();
    mErrors->setVisible(Expanded);
    bDetails->setText(Expanded ? QStringLiteral("Details <<<") : QStringLiteral("Details >>>"));
    // The fixed height stops vertical resizing, e.g. a folded height of 140 gives 140 folded or
    // 140 + 310 = 450 opened.
    setFixedHeight(folded + (Expanded ? ErrorListHeight : 0));
}

void TfrmParseErrorDialogUI::showEvent(QShowEvent* event)
{
    // The texts are filled before the base show, so the dialog appears with them already in place.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmParseErrorDialogUI::FormShow()
{
    mModules->setPlainText(Modules);
    // With no list, the text is empty and the count 0; CR LF pairs inside entries become single
    // line breaks, matching the LF used for joining.
    QString errors = Errors ? Errors->join(QLatin1Char('\n')) : QString();
    errors.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mErrors->setPlainText(errors);
    lErrorNumber->setText(QStringLiteral("Error number: %1").arg(Errors ? Errors->size() : 0));
}

void TfrmParseErrorDialogUI::bDetailsClick()
{
    Expanded = !Expanded;
    UpdateExpand();
}

void ShowParseErrors(const QString& message, const QString& modules, const QStringList& errors, QWidget* parent)
{
    // Only the address of errors is kept, so the list must outlive the dialog; the dialog lives on
    // this call's stack and exec returns when it closes.
    TfrmParseErrorDialogUI dialog(parent);
    dialog.Modules = modules;
    dialog.Errors = &errors;
    dialog.lErrorMsg->setText(message);
    dialog.exec();
}
