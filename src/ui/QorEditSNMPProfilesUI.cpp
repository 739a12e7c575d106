// The profile editor dialog: a list of the current user's profiles beside the fields of the selected one.
#include "QorEditSNMPProfilesUI.h"

#include "DbTools.h"
#include "MIBBrowserAboutUI.h"
#include "UiApplication.h"
#include "UiDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Text of the confirmation shown before a profile is marked deleted.
const QString DeleteQuestion = QStringLiteral("Selected profile is going to be deleted. Proceed ?");
const QString HelpTopic = QStringLiteral("snmp_profiles.htm");

QLabel* FieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The buddy ties the label to its field, so activating the label moves focus to that field.
    label->setBuddy(buddy);
    return label;
}

QPushButton* Button(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // With autoDefault off, Enter in a field reaches only OK, the default button, and not
    // whichever button last had focus.
    button->setAutoDefault(false);
    button->setMinimumSize(75, 25);
    return button;
}

} // namespace

TfrmEditSNMPProfilesUI::TfrmEditSNMPProfilesUI(QWidget* parent) : QDialog(parent)
{
    SetUpDialog(this, QStringLiteral("frmEditSNMPProfilesUI"), QStringLiteral("SNMP Profiles"));

    // A flat one-column list: no root decoration, no expanding, one selected row at a time, and no
    // in-place editing. Row texts are set only from code.
    lvProfiles = new QTreeWidget(this);
    lvProfiles->setObjectName(QStringLiteral("lvProfiles"));
    lvProfiles->setColumnCount(1);
    lvProfiles->setHeaderLabels({QStringLiteral("Profile name")});
    lvProfiles->setColumnWidth(0, 150);
    lvProfiles->setRootIsDecorated(false);
    lvProfiles->setItemsExpandable(false);
    lvProfiles->setUniformRowHeights(true);
    lvProfiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvProfiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvProfiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvProfiles->setMinimumSize(217, 279);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("bvlSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMinimumWidth(287);
    cbxSNMPVer = new QComboBox(this);
    cbxSNMPVer->setObjectName(QStringLiteral("cbxSNMPVer"));
    // The item index is the stored SNMPVer value.
    cbxSNMPVer->addItems(
        {QStringLiteral("SNMP ver. 1"), QStringLiteral("SNMP ver. 2c"), QStringLiteral("SNMP ver. 3")});
    cbxSNMPVer->setFixedWidth(145);
    edtCommunityName = new QLineEdit(this);
    edtCommunityName->setObjectName(QStringLiteral("edtCommunityName"));
    lCommunity = FieldLabel(QStringLiteral("Community:"), edtCommunityName, this);
    lCommunity->setObjectName(QStringLiteral("lCommunity"));

    pVer3 = new QWidget(this);
    pVer3->setObjectName(QStringLiteral("pVer3"));
    edtContext = new QLineEdit(pVer3);
    edtContext->setObjectName(QStringLiteral("edtContext"));
    cbxAuthType = new QComboBox(pVer3);
    cbxAuthType->setObjectName(QStringLiteral("cbxAuthType"));
    // The item index is the stored AuthType value.
    cbxAuthType->addItems({QStringLiteral("None"), QStringLiteral("MD5"), QStringLiteral("SHA")});
    cbxAuthType->setFixedWidth(145);
    edtUserName = new QLineEdit(pVer3);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPwd = new QLineEdit(pVer3);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setEchoMode(QLineEdit::Password);
    edtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // every character shown as "*"

    auto* ver3Layout = new QVBoxLayout(pVer3);
    // Zero margins line the version-3 fields up with the other fields of the column.
    ver3Layout->setContentsMargins(0, 0, 0, 0);
    ver3Layout->setSpacing(3);
    ver3Layout->addWidget(FieldLabel(QStringLiteral("Context:"), edtContext, pVer3));
    ver3Layout->addWidget(edtContext);
    ver3Layout->addSpacing(6);
    ver3Layout->addWidget(FieldLabel(QStringLiteral("Authorisation:"), cbxAuthType, pVer3));
    ver3Layout->addWidget(cbxAuthType, 0, Qt::AlignLeft);
    ver3Layout->addSpacing(6);
    ver3Layout->addWidget(FieldLabel(QStringLiteral("User name:"), edtUserName, pVer3));
    ver3Layout->addWidget(edtUserName);
    ver3Layout->addSpacing(6);
    ver3Layout->addWidget(FieldLabel(QStringLiteral("Password:"), edtPwd, pVer3));
    ver3Layout->addWidget(edtPwd);

    // The community controls and the version-3 panel take turns in the same place below the version box.
    auto* fields = new QVBoxLayout;
    fields->setSpacing(3);
    fields->addWidget(FieldLabel(QStringLiteral("Profile name:"), edtName, this));
    fields->addWidget(edtName);
    fields->addSpacing(6);
    fields->addWidget(FieldLabel(QStringLiteral("SNMP Version:"), cbxSNMPVer, this));
    fields->addWidget(cbxSNMPVer, 0, Qt::AlignLeft);
    fields->addSpacing(6);
    fields->addWidget(lCommunity);
    fields->addWidget(edtCommunityName);
    fields->addWidget(pVer3);
    fields->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addWidget(lvProfiles);
    body->addWidget(separator);
    body->addLayout(fields, 1);

    actAddProfile = new QAction(QStringLiteral("Add"), this);
    actAddProfile->setObjectName(QStringLiteral("actAddProfile"));
    actDelProfile = new QAction(QStringLiteral("Delete"), this);
    actDelProfile->setObjectName(QStringLiteral("actDelProfile"));
    // The buttons only trigger the actions. The delete action's enabled state is mirrored to its
    // button through enabledChanged.
    addAction(actAddProfile);
    addAction(actDelProfile);
    bAddProfile = Button(QStringLiteral("bAddProfile"), actAddProfile->text(), this);
    bDelProfile = Button(QStringLiteral("bDelProfile"), actDelProfile->text(), this);
    bHelp = Button(QStringLiteral("bHelp"), QStringLiteral("Help"), this);
    bHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    bOK = Button(QStringLiteral("bOK"), QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = Button(QStringLiteral("bCancel"), QStringLiteral("Cancel"), this);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(bAddProfile);
    listButtons->addWidget(bDelProfile);
    listButtons->addStretch(1);

    auto* dialogButtons = new QHBoxLayout;
    dialogButtons->addWidget(bHelp);
    dialogButtons->addStretch(1);
    dialogButtons->addWidget(bOK);
    dialogButtons->addWidget(bCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(body, 1);
    layout->addLayout(listButtons);
    layout->addSpacing(10);
    layout->addLayout(dialogButtons);

    // A fixed frame that fits either set of version controls, so swapping them never resizes the dialog.
    pVer3->show();
    lCommunity->hide();
    edtCommunityName->hide();
    layout->invalidate();
    const QSize withVer3 = sizeHint();
    pVer3->hide();
    lCommunity->show();
    edtCommunityName->show();
    layout->invalidate();
    setFixedSize(withVer3.expandedTo(sizeHint()));

    // The filter sees focus leaving each profile field; leaving a field is when the selected
    // profile is written.
    for (QWidget* field : std::initializer_list<QWidget*>{edtName, cbxSNMPVer, edtCommunityName, edtContext,
                                                          cbxAuthType, edtUserName, edtPwd})
        field->installEventFilter(this);
    // Every text change, and every index change of either box, marks the fields modified unless
    // Profile2GUI is loading them.
    for (QLineEdit* edit : {edtName, edtCommunityName, edtContext, edtUserName, edtPwd})
        connect(edit, &QLineEdit::textChanged, this, &TfrmEditSNMPProfilesUI::FieldEdited);
    // A version change both counts as an edit and swaps the community controls for the version-3
    // panel or back.
    connect(cbxSNMPVer, &QComboBox::currentIndexChanged, this, [this] {
        FieldEdited();
        cbxSNMPVerChange();
    });
    connect(cbxAuthType, &QComboBox::currentIndexChanged, this, &TfrmEditSNMPProfilesUI::FieldEdited);
    connect(lvProfiles, &QTreeWidget::itemSelectionChanged, this, &TfrmEditSNMPProfilesUI::lvProfilesSelectItem);

    // The actions may fail (a new id comes from the database): the failure is shown and the dialog stays.
    connect(actAddProfile, &QAction::triggered, this, [this] { RunCommand([this] { actAddProfileExecute(); }); });
    connect(actDelProfile, &QAction::triggered, this, [this] { RunCommand([this] { actDelProfileExecute(); }); });
    connect(actDelProfile, &QAction::enabledChanged, bDelProfile, &QWidget::setEnabled);
    connect(bAddProfile, &QPushButton::clicked, actAddProfile, &QAction::trigger);
    connect(bDelProfile, &QPushButton::clicked, actDelProfile, &QAction::trigger);
    connect(bHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(HelpTopic); });
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Run once on the empty list, so the fields start blank, delete starts disabled and the
    // version controls match index 0.
    lvProfilesSelectItem();
}

TSNMPProfile* TfrmEditSNMPProfilesUI::SelectedProfile() const
{
    // Each row keeps its profile's address as a quintptr under UserRole, and this casts it back.
    // The address is only meaningful while Profiles holds that profile.
    const QList<QTreeWidgetItem*> rows = lvProfiles->selectedItems();
    if (rows.isEmpty())
        return nullptr;
    return reinterpret_cast<TSNMPProfile*>(rows.first()->data(0, Qt::UserRole).value<quintptr>());
}

QTreeWidgetItem* TfrmEditSNMPProfilesUI::RowOfProfile(const TSNMPProfile* profile) const
{
    // A linear search comparing stored addresses. It returns null when no row carries the profile,
    // for example one that is deleted or belongs to another user.
    for (int i = 0; i < lvProfiles->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvProfiles->topLevelItem(i);
        if (row->data(0, Qt::UserRole).value<quintptr>() == reinterpret_cast<quintptr>(profile))
            return row;
    }
    return nullptr;
}

void TfrmEditSNMPProfilesUI::UpdateProfiles()
{
    // The rows are about to refer to nothing: forget the profile shown in the fields.
    FShownProfile = nullptr;
    // With nothing shown and nothing modified, the commit that the next selection triggers writes
    // nothing.
    FFieldsModified = false;
    {
        // Signals are blocked during the rebuild, so clearing and refilling runs no selection
        // handling. Only live profiles of CurrentUserID get rows.
        const QSignalBlocker blocker(lvProfiles);
        lvProfiles->setUpdatesEnabled(false);
        lvProfiles->clear();
        for (int i = 0; i < Profiles.Count(); ++i) {
            TSNMPProfile* profile = Profiles.Items(i);
            if (profile->Deleted || profile->UserID != CurrentUserID)
                continue;
            auto* row = new QTreeWidgetItem(lvProfiles, {profile->Name});
            row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(profile)));
        }
        lvProfiles->setUpdatesEnabled(true);
    }
    // With rows present, making the first row current fires itemSelectionChanged, which loads that
    // profile. An empty list fires nothing, so the handler is called directly to blank the fields.
    if (lvProfiles->topLevelItemCount() == 0)
        lvProfilesSelectItem();
    else
        lvProfiles->setCurrentItem(lvProfiles->topLevelItem(0));
}

void TfrmEditSNMPProfilesUI::lvProfilesSelectItem()
{
    // The selection has already moved: an edit of the previous profile goes to that profile, not the new one.
    CommitPendingEdit();
    TSNMPProfile* profile = SelectedProfile();
    actDelProfile->setEnabled(profile != nullptr);
    bDelProfile->setEnabled(profile != nullptr);
    Profile2GUI(profile);
}

void TfrmEditSNMPProfilesUI::Profile2GUI(const TSNMPProfile* profile)
{
    // While the flag is set, the change signals from these setters reach FieldEdited without
    // marking anything modified. A null profile gives empty texts and index 0 in both boxes.
    FLoadingFields = true;
    edtName->setText(profile ? profile->Name : QString());
    edtCommunityName->setText(profile ? profile->Community : QString());
    edtContext->setText(profile ? profile->Context : QString());
    edtUserName->setText(profile ? profile->UserName : QString());
    edtPwd->setText(profile ? profile->Password : QString());
    cbxSNMPVer->setCurrentIndex(profile ? profile->SNMPVer : 0);
    cbxAuthType->setCurrentIndex(profile ? profile->AuthType : 0);
    FLoadingFields = false;

    // FShownProfile is set only when the pointer is found in Profiles, so CommitPendingEdit never
    // writes to an object outside the collection. A null profile leaves it null.
    FShownProfile = nullptr;
    for (int i = 0; i < Profiles.Count(); ++i)
        if (Profiles.Items(i) == profile)
            FShownProfile = Profiles.Items(i);
    FFieldsModified = false;
    UpdateVersionControls();
}

// Copies every field and marks the profile Changed, even when nothing differs. The modified flag
// is cleared only when the target is the profile currently shown.
void TfrmEditSNMPProfilesUI::GUI2Profile(TSNMPProfile* profile)
{
    if (!profile)
        return;
    profile->Name = edtName->text();
    // A stored number outside the list shows no item; keep it rather than write -1 over it.
    if (cbxSNMPVer->currentIndex() >= 0)
        profile->SNMPVer = cbxSNMPVer->currentIndex();
    profile->Community = edtCommunityName->text();
    profile->Context = edtContext->text();
    if (cbxAuthType->currentIndex() >= 0)
        profile->AuthType = cbxAuthType->currentIndex();
    profile->UserName = edtUserName->text();
    profile->Password = edtPwd->text();
    profile->Changed = true;
    if (profile == FShownProfile)
        FFieldsModified = false;
}

// Called whenever any profile field loses focus, not only the name field. It writes the fields
// into the selected profile and renames its row, so the profile is marked Changed even when
// nothing was edited.
void TfrmEditSNMPProfilesUI::edtNameExit()
{
    const QList<QTreeWidgetItem*> rows = lvProfiles->selectedItems();
    if (rows.isEmpty())
        return;
    TSNMPProfile* profile = SelectedProfile();
    GUI2Profile(profile);
    rows.first()->setText(0, profile->Name);
}

// Writes to FShownProfile, the profile whose data the fields hold, which can differ from the
// current selection. It does nothing when there is no edit or no profile shown. A missing row only
// skips the rename.
void TfrmEditSNMPProfilesUI::CommitPendingEdit()
{
    if (!FFieldsModified || !FShownProfile)
        return;
    TSNMPProfile* profile = FShownProfile;
    GUI2Profile(profile);
    if (QTreeWidgetItem* row = RowOfProfile(profile))
        row->setText(0, profile->Name);
}

void TfrmEditSNMPProfilesUI::FieldEdited()
{
    if (!FLoadingFields)
        FFieldsModified = true;
}

void TfrmEditSNMPProfilesUI::cbxSNMPVerChange()
{
    UpdateVersionControls();
}

void TfrmEditSNMPProfilesUI::UpdateVersionControls()
{
    // Index 2 is "SNMP ver. 3". Any other index, including -1 for a value outside the list, shows
    // the community controls.
    const bool version3 = cbxSNMPVer->currentIndex() == 2;
    lCommunity->setVisible(!version3);
    edtCommunityName->setVisible(!version3);
    pVer3->setVisible(version3);
}

void TfrmEditSNMPProfilesUI::actAddProfileExecute()
{
    // The pending edit is stored first, because selecting the new row loads fresh fields over it.
    // The new profile starts with an empty name.
    CommitPendingEdit();
    // The exception goes back to RunCommand, which shows it while the dialog stays open.
    if (!Connection)
        throw Exception(QStringLiteral("No database connection to take a profile id from"));
    // The id first: when the database fails, no profile without an id is left in the working copy.
    const qint32 id = GetNewProfileID(*Connection);
    TSNMPProfile* profile = Profiles.Add();
    profile->ID = id;
    profile->New = true;
    profile->Changed = true;
    profile->UserID = CurrentUserID;
    auto* row = new QTreeWidgetItem(lvProfiles, {profile->Name});
    row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(profile)));
    // Making the new row current fires the selection handler, which shows the new profile in the
    // fields.
    lvProfiles->setCurrentItem(row);
}

void TfrmEditSNMPProfilesUI::actDelProfileExecute()
{
    TSNMPProfile* profile = SelectedProfile();
    if (!profile)
        return;
    // The question box takes the focus; an edit in progress belongs to the profile first.
    CommitPendingEdit();
    if (!Confirm(DeleteQuestion))
        return;
    // Deletion is only a mark. UpdateProfiles then leaves the profile out and selects the first
    // remaining row. If the user answers no, the committed edit stays stored.
    profile->Deleted = true;
    UpdateProfiles();
}

void TfrmEditSNMPProfilesUI::accept()
{
    // Enter in a field presses OK without moving the focus, so the field is never left.
    CommitPendingEdit();
    // Both the OK button and Enter end up here, so the last edit is stored before the dialog
    // closes.
    QDialog::accept();
}

bool TfrmEditSNMPProfilesUI::IsProfileField(QObject* object) const
{
    return object == edtName || object == cbxSNMPVer || object == edtCommunityName || object == edtContext ||
           object == cbxAuthType || object == edtUserName || object == edtPwd;
}

bool TfrmEditSNMPProfilesUI::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && IsProfileField(watched)) {
        // A drop-down list opening or another window taking over does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            edtNameExit();
    }
    // The base result is returned, so the event still reaches the field.
    return QDialog::eventFilter(watched, event);
}

bool EditSNMPProfiles(qint32 userId, TSNMPProfiles& profiles, TQorConnection& connection, QWidget* parent)
{
    // The dialog edits a copy made by Assign, and only an accepted dialog copies it back, so
    // cancel leaves profiles as they were. The connection is used only while the dialog runs.
    TfrmEditSNMPProfilesUI dialog(parent);
    dialog.CurrentUserID = userId;
    dialog.Profiles.Assign(profiles);
    dialog.Connection = &connection;
    dialog.UpdateProfiles();
    // The dialog is centred on the parent's screen, or on the primary screen when there is no
    // parent. Its size is already fixed, so its rect is known before it is shown.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    profiles.Assign(dialog.Profiles);
    return true;
}
