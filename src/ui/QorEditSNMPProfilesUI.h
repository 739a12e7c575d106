// The profile editor: adds, edits and deletes SNMP profiles on a working copy that OK hands back.
#pragma once

#include "ToolsSNMPProfiles.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QAction;
class TQorConnection;

class TfrmEditSNMPProfilesUI : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditSNMPProfilesUI(QWidget* parent = nullptr);

    TSNMPProfiles Profiles; // the working copy
    qint32 CurrentUserID = 0;
    TQorConnection* Connection = nullptr;

    QTreeWidget* lvProfiles;
    QLineEdit* edtName;
    QComboBox* cbxSNMPVer;
    QLabel* lCommunity;
    QLineEdit* edtCommunityName;
    QWidget* pVer3;
    QLineEdit* edtContext;
    QComboBox* cbxAuthType;
    QLineEdit* edtUserName;
    QLineEdit* edtPwd;
    QPushButton* bAddProfile;
    QPushButton* bDelProfile;
    QPushButton* bHelp;
    QPushButton* bOK;
    QPushButton* bCancel;
    QAction* actAddProfile;
    QAction* actDelProfile;

    void UpdateProfiles();
    void Profile2GUI(const TSNMPProfile* profile);
    void GUI2Profile(TSNMPProfile* profile);
    void UpdateVersionControls();
    TSNMPProfile* SelectedProfile() const;

    void actAddProfileExecute();
    void actDelProfileExecute();
    void lvProfilesSelectItem();
    void edtNameExit();
    void cbxSNMPVerChange();

    // OK: an edit still in progress reaches its profile before the dialog closes.
    void accept() override;

protected:
    // Runs edtNameExit when the focus leaves one of the seven profile fields.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsProfileField(QObject* object) const;
    QTreeWidgetItem* RowOfProfile(const TSNMPProfile* profile) const;
    // Writes fields changed since the last Profile2GUI into the profile they show, as leaving the field would.
    void CommitPendingEdit();
    void FieldEdited();

    TSNMPProfile* FShownProfile = nullptr; // the profile whose values the fields show
    bool FFieldsModified = false;          // a field changed since the last Profile2GUI or GUI2Profile
    bool FLoadingFields = false;           // Profile2GUI is filling the fields
};

// Edits a copy of profiles; on OK the copy replaces the caller's contents. True when closed with OK.
bool EditSNMPProfiles(qint32 userId, TSNMPProfiles& profiles, TQorConnection& connection, QWidget* parent = nullptr);
