// The "Browser" page.
#include "BrowserPage.h"

#include "ToolsMIB.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Builds a named read-only line edit owned by parent; the caller places it in a layout.
QLineEdit* ReadOnlyField(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    // Read-only fields wear the button face, as in the rest of the desktop's dialogs.
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    edit->setPalette(pal);
    return edit;
}

} // namespace

TBrowserPage::TBrowserPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsBrowser"));
    edtOID = ReadOnlyField(this, "edtOID");
    edtMIBName = ReadOnlyField(this, "edtMIBName");
    edtModuleName = ReadOnlyField(this, "edtModuleName");
    edtSyntax = ReadOnlyField(this, "edtSyntax");
    edtAccess = ReadOnlyField(this, "edtAccess");
    edtStatus = ReadOnlyField(this, "edtStatus");
    mDesc = new QPlainTextEdit(this);
    mDesc->setObjectName(QStringLiteral("mDesc"));
    mDesc->setReadOnly(true);
    mDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Syntax and Status keep their width at the right edge; the fields on the left take what is left.
    const int rightWidth = fontMetrics().averageCharWidth() * 30;
    edtSyntax->setFixedWidth(rightWidth);
    edtStatus->setFixedWidth(rightWidth);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setVerticalSpacing(2);
    // The label becomes the field's buddy, so a mnemonic on the label moves the focus to that
    // field.
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(buddy);
        return l;
    };
    // Two columns: OID, MIB name and the description span both, while module and syntax, then
    // access and status, sit side by side.
    grid->addWidget(label("OID:", edtOID), 0, 0, 1, 2);
    grid->addWidget(edtOID, 1, 0, 1, 2);
    grid->addWidget(label("MIB Name:", edtMIBName), 2, 0, 1, 2);
    grid->addWidget(edtMIBName, 3, 0, 1, 2);
    grid->addWidget(label("Module Name:", edtModuleName), 4, 0);
    grid->addWidget(label("Syntax:", edtSyntax), 4, 1);
    grid->addWidget(edtModuleName, 5, 0);
    grid->addWidget(edtSyntax, 5, 1);
    grid->addWidget(label("Access:", edtAccess), 6, 0);
    grid->addWidget(label("Status:", edtStatus), 6, 1);
    grid->addWidget(edtAccess, 7, 0);
    grid->addWidget(edtStatus, 7, 1);
    grid->addWidget(label("Description", mDesc), 8, 0, 1, 2);
    grid->addWidget(mDesc, 9, 0, 1, 2);
    // Column 0 and the description row absorb all spare space, so only the left fields and the
    // text box grow when the page is resized.
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(0, 1);
    // Label rows get at least a text line plus 6 pixels, so the labels keep a gap above them even
    // with the vertical spacing set to 2.
    for (int row : {2, 4, 6, 8})
        grid->setRowMinimumHeight(row, fontMetrics().height() + 6);
}

void TBrowserPage::ShowNode(const TMibNode& node)
{
    edtOID->setText(node.OID);
    edtMIBName->setText(node.MIBName);
    edtModuleName->setText(node.ModuleName);
    edtSyntax->setText(node.Syntax);
    edtAccess->setText(node.Access);
    edtStatus->setText(node.Status);
    // Every field is overwritten, so a node with an empty value leaves nothing behind from the
    // node shown before.
    mDesc->clear();
    // Descriptions keep their line breaks (space, CR, LF, space); the text box breaks lines at LF.
    QString desc = node.Desc;
    desc.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mDesc->setPlainText(desc);
    // Moving the cursor to the start makes long values show their beginning, for example the root
    // arcs of a deep OID, rather than their tail.
    edtOID->setCursorPosition(0);
    edtMIBName->setCursorPosition(0);
    edtSyntax->setCursorPosition(0);
}
