// The database registration dialog: shown when the database cannot be opened, it lets the user correct the
// database file, user name and password of the connection string.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfrmDbRegInfoUI : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDbRegInfoUI(QWidget* parent = nullptr);

    QLabel* imgDatabase;
    QLineEdit* edtUserName;
    QLineEdit* edtPassword;
    QLineEdit* edtDBFName;
    QToolButton* sbBrowse;
    QPushButton* bOK;
    QPushButton* bCancel;

    // The file-open dialog of the browse button, set up for the current database file.
    std::unique_ptr<QFileDialog> CreateBrowseDialog();
    // The browse button's command: the chosen file replaces the database file.
    void BrowseClick();

    // Test hook: the next browse takes this file name (an empty one means the user cancelled) instead of
    // showing the file dialog.
    static void SetNextFileName(const QString& fileName);
};

// Shows the dialog for connStr; true, with connStr replaced by the composed string, when the user confirms.
bool EditDbRegistration(QString& connStr, QWidget* parent = nullptr);
