// The database registration dialog.
#include "QorDatabaseRegInfoUI.h"

#include "DbSettings.h"
#include "ToolsUtils.h"
#include "UiDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {

std::optional<QString>& NextFileName()
{
    // A single function-local value shared by every dialog and made on first use. An empty
    // optional means no name is waiting.
    static std::optional<QString> name;
    return name;
}

} // namespace

TfrmDbRegInfoUI::TfrmDbRegInfoUI(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(this, QStringLiteral("frmDbRegInfoUI"), QStringLiteral("Database registration info"), true);

    imgDatabase = new QLabel(this);
    imgDatabase->setObjectName(QStringLiteral("imgDatabase"));
    imgDatabase->setFixedSize(64, 64);
    // The drive icon is requested at 64 pixels and then scaled while keeping its aspect ratio, in
    // case the style hands back another size.
    imgDatabase->setPixmap(style()
                               ->standardIcon(QStyle::SP_DriveHDIcon)
                               .pixmap(64, 64)
                               .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*" for each character
    edtDBFName = new QLineEdit(this);
    edtDBFName->setObjectName(QStringLiteral("edtDBFName"));
    edtDBFName->setMinimumWidth(280);
    sbBrowse = new QToolButton(this);
    sbBrowse->setObjectName(QStringLiteral("sbBrowse"));
    sbBrowse->setText(QStringLiteral("..."));
    sbBrowse->setToolTip(QStringLiteral("Browse"));

    auto* labelUser = new QLabel(QStringLiteral("User name:"), this);
    labelUser->setBuddy(edtUserName);
    auto* labelPassword = new QLabel(QStringLiteral("Password:"), this);
    labelPassword->setBuddy(edtPassword);
    auto* labelFile = new QLabel(QStringLiteral("Database file:"), this);
    labelFile->setBuddy(edtDBFName);

    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(edtDBFName, 1);
    fileRow->addWidget(sbBrowse);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(3);
    fields->addWidget(labelUser);
    fields->addWidget(edtUserName);
    fields->addSpacing(6);
    fields->addWidget(labelPassword);
    fields->addWidget(edtPassword);
    fields->addSpacing(6);
    fields->addWidget(labelFile);
    fields->addLayout(fileRow);

    auto* body = new QHBoxLayout;
    body->addWidget(imgDatabase, 0, Qt::AlignTop);
    body->addSpacing(8);
    body->addLayout(fields, 1);

    auto* buttons = new QDialogButtonBox(this);
    bOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    bCancel->setObjectName(QStringLiteral("bCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(sbBrowse, &QToolButton::clicked, this, &TfrmDbRegInfoUI::BrowseClick);
}

// The returned pointer owns the dialog even though this dialog is its parent. Only existing files
// can be chosen. The folder is set first and the field's current text is then preselected in it.
std::unique_ptr<QFileDialog> TfrmDbRegInfoUI::CreateBrowseDialog()
{
    auto dialog = std::make_unique<QFileDialog>(this);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(QStringLiteral("fdb"));
    dialog->setNameFilters({QStringLiteral("Firebird Database Files (*.fdb)"), QStringLiteral("All files (*.*)")});
    dialog->setDirectory(ProgramFolder());
    dialog->selectFile(edtDBFName->text());
    return dialog;
}

// A waiting test name is used once and then reset, so the next click shows the file dialog again.
// An empty result, whether from cancel or from an empty test name, leaves the field as it was.
void TfrmDbRegInfoUI::BrowseClick()
{
    QString chosen;
    if (NextFileName()) {
        chosen = *NextFileName();
        NextFileName().reset();
    } else {
        const auto dialog = CreateBrowseDialog();
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().first();
    }
    if (!chosen.isEmpty())
        edtDBFName->setText(chosen);
}

void TfrmDbRegInfoUI::SetNextFileName(const QString& fileName)
{
    // Even an empty name engages the optional, so the next browse takes it and acts as a cancel.
    NextFileName() = fileName;
}

// connStr is split into three fields for editing. On cancel it is left untouched; on OK it is
// composed again from all three fields as they stand.
bool EditDbRegistration(QString& connStr, QWidget* parent)
{
    const TDbRegistration current = SplitDbRegistration(connStr);
    TfrmDbRegInfoUI dialog(parent);
    dialog.edtUserName->setText(current.UserName);
    dialog.edtPassword->setText(current.Password);
    dialog.edtDBFName->setText(current.DatabaseFile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TDbRegistration edited;
    edited.DatabaseFile = dialog.edtDBFName->text();
    edited.UserName = dialog.edtUserName->text();
    edited.Password = dialog.edtPassword->text();
    connStr = ComposeDbConnectionString(edited);
    return true;
}
