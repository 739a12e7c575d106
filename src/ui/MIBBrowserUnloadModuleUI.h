// The unload dialog: a three-state check list of the loaded modules, where checking a module greys every module
// that depends on it.
#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TMibModuleList;

class TfrmUnloadModuleUI : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUnloadModuleUI(QWidget* parent = nullptr);

    // The model's module list (not owned); set before the dialog is shown.
    TMibModuleList* Modules = nullptr;

    QListWidget* clbModules;
    QPushButton* bDeselectAll;
    QPushButton* bOK;
    QPushButton* bCancel;

    // The names of the entries that are checked or greyed, in list order, joined by "," (names with a blank
    // quoted).
    QString SelectedNames() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void clbModulesClickCheck(QListWidgetItem* item);
    void bDeselectAllClick();
};

// Shows the dialog over the model's modules; true, with names set to the comma list to unload (empty when
// nothing was marked), when it was closed with OK.
bool SelectModulesToUnload(TMibModuleList& modules, QString& names, QWidget* parent = nullptr);
