// The unload dialog.
#include "MIBBrowserUnloadModuleUI.h"

#include "ToolsMIB.h"
#include "UiApplication.h"
#include "UiDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUnloadModuleUI::TfrmUnloadModuleUI(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(this, QStringLiteral("frmUnloadModuleUI"), QStringLiteral("Unload Module"));

    clbModules = new QListWidget(this);
    clbModules->setObjectName(QStringLiteral("clbModules"));
    clbModules->setMinimumSize(345, 358);
    auto* label = new QLabel(QStringLiteral("Module(s) to unload:"), this);
    label->setBuddy(clbModules);
    bDeselectAll = new QPushButton(QStringLiteral("Deselect All"), this);
    bDeselectAll->setObjectName(QStringLiteral("bDeselectAll"));
    bDeselectAll->setAutoDefault(false);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bDeselectAll);
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(label);
    layout->addWidget(clbModules, 1);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog is exactly as big as its layout asks, so the list's minimum of
    // 345 by 358 sets its size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bDeselectAll, &QPushButton::clicked, this, &TfrmUnloadModuleUI::bDeselectAllClick);
    // itemChanged fires on every check change; the handlers block the list's signals while they
    // set states, so their own changes do not call back in here.
    connect(clbModules, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { RunCommand([&] { clbModulesClickCheck(item); }); });
}

void TfrmUnloadModuleUI::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmUnloadModuleUI::FormShow()
{
    // Signals are blocked while the list is filled, so adding unchecked items does not run the
    // dependant marking; with no module list the box stays empty.
    const QSignalBlocker quiet(clbModules);
    clbModules->clear();
    if (!Modules)
        return;
    for (int i = 0; i < Modules->Count(); ++i) {
        const TMibModule* m = Modules->Items(i);
        if (m->Deleted)
            continue;
        // Deleted modules are left out, so the list and the module list need not line up index for
        // index.
        auto* item = new QListWidgetItem(m->Name, clbModules);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmUnloadModuleUI::clbModulesClickCheck(QListWidgetItem*)
{
    if (!Modules)
        return;
    // The list cycles an entry itself (a greyed one becomes checked); here dependants of every checked entry
    // are marked greyed. Nothing is ever unmarked: that is what "Deselect All" is for.
    const QSignalBlocker quiet(clbModules);
    for (int i = 0; i < clbModules->count(); ++i) {
        if (clbModules->item(i)->checkState() != Qt::Checked)
            continue;
        // GetDependantList returns a comma-separated list of names; each one found in the box is
        // greyed, e.g. checking A with dependants "B,C" greys B and C, and names not shown, such
        // as deleted modules, are skipped. Greyed entries are not scanned, so a dependant's own
        // dependants are greyed only if this list names them.
        QString rest = Modules->GetDependantList(clbModules->item(i)->text());
        QString name;
        while (!rest.isEmpty()) {
            CutToken(rest, QStringLiteral(","), true, name);
            for (int k = 0; k < clbModules->count(); ++k) {
                if (clbModules->item(k)->text() == name) {
                    clbModules->item(k)->setCheckState(Qt::PartiallyChecked);
                    break;
                }
            }
        }
    }
}

void TfrmUnloadModuleUI::bDeselectAllClick()
{
    const QSignalBlocker quiet(clbModules);
    // Signals are blocked so that clearing the checks does not run the marking again.
    for (int i = 0; i < clbModules->count(); ++i)
        clbModules->item(i)->setCheckState(Qt::Unchecked);
}

QString TfrmUnloadModuleUI::SelectedNames() const
{
    QString names;
    // Checked and greyed entries are both returned, so the dependants go with the modules chosen,
    // e.g. A checked and B greyed gives both names joined by commas.
    for (int i = 0; i < clbModules->count(); ++i)
        if (clbModules->item(i)->checkState() != Qt::Unchecked)
            names = AppendListItem(names, clbModules->item(i)->text(), QStringLiteral(","), QStringLiteral("\""));
    return names;
}

bool SelectModulesToUnload(TMibModuleList& modules, QString& names, QWidget* parent)
{
    TfrmUnloadModuleUI dialog(parent);
    dialog.Modules = &modules;
    // Cancel returns false and leaves names untouched; OK returns true even when nothing is
    // checked, and then names is empty.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    names = dialog.SelectedNames();
    return true;
}
