// The modal boxes every window of the program uses (error, information, confirmation, input, file choice),
// with hooks that let tests answer them without showing anything.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

// A dialog of the program: its object name and caption, no "?" button in the title bar, and the white face that
// the registration, error and about dialogs wear.
void SetUpDialog(QDialog* dialog, const QString& objectName, const QString& caption, bool white = false);

void ShowError(const QString& text);
void ShowInformation(const QString& text);
// True only when the user chose Yes.
bool Confirm(const QString& text);
// The input box: true, with value replaced, when the user confirmed.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// File dialogs: true, with fileName replaced, when the user chose a file. Filters are written as
// "Description (*.ext)|*.ext|..." pairs.
bool PromptOpenFileName(QWidget* parent, const QString& filter, QString& fileName, const QString& folder = QString());
bool PromptSaveFileName(QWidget* parent, const QString& filter, const QString& defaultSuffix, QString& fileName);
// The program's display of an error that no command caught: the message, and the program goes on.
void ShowException(const QString& message);

// Test hooks. While active, no box is shown: every box is recorded, and questions take queued answers (a
// confirmation without a queued answer is No, an input or file choice without one is cancelled).
class TDialogHooks {
public:
    struct TShownBox {
        QString Title;
        QString Text;
    };
    static void SetActive(bool active);
    static bool Active();
    static void SetNextAnswer(bool yes);
    static void SetNextInput(const std::optional<QString>& value);
    static void SetNextFileName(const QString& fileName);
    static const std::vector<TShownBox>& Shown();
    static QStringList ShownTexts();
    static void Clear();
};
