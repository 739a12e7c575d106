// The modal boxes of the user interface.
#include "UiDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <deque>

namespace {

// All hook state lives in one struct: each queue is read from its front in the order the answers
// were queued, and Shown keeps growing until Clear.
struct THookState {
    bool Active = false;
    std::deque<bool> Answers;
    // A queued nullopt stands for a cancelled input, which is not the same as an empty string that
    // was confirmed.
    std::deque<std::optional<QString>> Inputs;
    std::deque<QString> FileNames;
    std::vector<TDialogHooks::TShownBox> Shown;
};

THookState& Hooks()
{
    // This function-local static is built on first use and is shared by every box function in this
    // file.
    static THookState state;
    return state;
}

QWidget* BoxParent()
{
    // The active window can be null, and the box then has no parent window.
    return QApplication::activeWindow();
}

int ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text, QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, BoxParent());
    box.setDefaultButton(defaultButton);
    // exec runs a local event loop until the box closes, and it returns the button that was
    // pressed.
    return box.exec();
}

// "Text (*.a)|*.a|All files (*.*)|*.*" to the name filters of the Qt file dialog.
QStringList NameFilters(const QString& filter)
{
    // For "Text (*.a)|*.a|All files (*.*)|*.*" the description is cut at " (" and the pattern is
    // added back, which gives "Text (*.a)" and "All files (*.*)". A last part without a pair is
    // skipped, because of the i + 1 test.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces, so "*.a;*.b" becomes "*.a *.b".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts[i].section(QLatin1String(" ("), 0, 0), patterns);
    }
    return filters;
}

bool TakeFileName(QString& fileName)
{
    THookState& h = Hooks();
    if (h.FileNames.empty())
        return false;
    const QString next = h.FileNames.front();
    h.FileNames.pop_front();
    // A queued empty name is taken from the queue and counts as a cancelled choice.
    if (next.isEmpty())
        return false;
    fileName = next;
    return true;
}

} // namespace

void SetUpDialog(QDialog* dialog, const QString& objectName, const QString& caption, bool white)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(caption);
    // Clearing this flag removes the "?" button from the title bar.
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (!white)
        return;
    // Without auto-fill the dialog does not paint its background, so the white Window colour would
    // not show.
    dialog->setAutoFillBackground(true);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, Qt::white);
    dialog->setPalette(pal);
}

void ShowError(const QString& text)
{
    // While the hooks are active, the box is only recorded with its title and text.
    if (Hooks().Active) {
        Hooks().Shown.push_back({QStringLiteral("Error"), text});
        return;
    }
    ShowBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowInformation(const QString& text)
{
    if (Hooks().Active) {
        Hooks().Shown.push_back({QStringLiteral("Information"), text});
        return;
    }
    ShowBox(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool Confirm(const QString& text)
{
    THookState& h = Hooks();
    if (h.Active) {
        // The question is recorded before the answer queue is checked, so a confirmation with no
        // queued answer still shows up in Shown.
        h.Shown.push_back({QStringLiteral("Confirmation"), text});
        if (h.Answers.empty())
            return false;
        const bool yes = h.Answers.front();
        h.Answers.pop_front();
        return yes;
    }
    // Yes is the default button, and any other result, such as No or closing the box, gives false.
    return ShowBox(QMessageBox::Question, QStringLiteral("Confirmation"), text, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::Yes) == QMessageBox::Yes;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    THookState& h = Hooks();
    if (h.Active) {
        h.Shown.push_back({caption, prompt});
        if (h.Inputs.empty())
            return false;
        const std::optional<QString> next = h.Inputs.front();
        h.Inputs.pop_front();
        if (!next)
            return false;
        value = *next;
        return true;
    }
    bool ok = false;
    // The current value is the box's starting text, and on cancel value is left as it was.
    const QString text = QInputDialog::getText(BoxParent(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

bool PromptOpenFileName(QWidget* parent, const QString& filter, QString& fileName, const QString& folder)
{
    if (Hooks().Active)
        return TakeFileName(fileName);
    QFileDialog dialog(parent, QString(), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(NameFilters(filter));
    // On cancel, or when no file was selected, fileName is left as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

bool PromptSaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix, QString& fileName)
{
    if (Hooks().Active)
        return TakeFileName(fileName);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(NameFilters(filter));
    dialog.setDefaultSuffix(defaultSuffix);
    // A name that is already set is selected in the dialog at the start.
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    return true;
}

void ShowException(const QString& message)
{
    // The title is the application's display name, and it is used both in a box and in a hook
    // record.
    const QString title = QApplication::applicationDisplayName();
    if (Hooks().Active) {
        Hooks().Shown.push_back({title, message});
        return;
    }
    ShowBox(QMessageBox::Critical, title, message, QMessageBox::Ok, QMessageBox::Ok);
}

void TDialogHooks::SetActive(bool active)
{
    Hooks().Active = active;
}

bool TDialogHooks::Active()
{
    return Hooks().Active;
}

void TDialogHooks::SetNextAnswer(bool yes)
{
    Hooks().Answers.push_back(yes);
}

void TDialogHooks::SetNextInput(const std::optional<QString>& value)
{
    Hooks().Inputs.push_back(value);
}

void TDialogHooks::SetNextFileName(const QString& fileName)
{
    Hooks().FileNames.push_back(fileName);
}

const std::vector<TDialogHooks::TShownBox>& TDialogHooks::Shown()
{
    return Hooks().Shown;
}

QStringList TDialogHooks::ShownTexts()
{
    QStringList texts;
    for (const TShownBox& box : Hooks().Shown)
        texts << box.Text;
    return texts;
}

void TDialogHooks::Clear()
{
    // Clear empties the queues and the record but does not change whether the hooks are active.
    THookState& h = Hooks();
    h.Answers.clear();
    h.Inputs.clear();
    h.FileNames.clear();
    h.Shown.clear();
}
