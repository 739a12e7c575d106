// The parse-error dialog: the problems a MIB load met, under a message and the module line, with the list of
// problems folded away until "Details >>>" opens it.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmParseErrorDialogUI : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParseErrorDialogUI(QWidget* parent = nullptr);

    QString Modules;                     // a file path or the word "Modules"
    const QStringList* Errors = nullptr; // the reader's list (not owned)
    bool Expanded = false;

    QLabel* Image1;
    QLabel* lErrorMsg;
    QLabel* lErrorNumber;
    QPlainTextEdit* mModules;
    QPushButton* bDetails;
    QPushButton* bClose;
    QPlainTextEdit* mErrors;

    void UpdateExpand();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void bDetailsClick();
};

void ShowParseErrors(const QString& message, const QString& modules, const QStringList& errors,
                     QWidget* parent = nullptr);
