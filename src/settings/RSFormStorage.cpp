// Window placement in the per-user settings.
#include "RSFormStorage.h"

#include "Exceptions.h"

// The storage uses an empty key under the current-user root. Without an owner, construction fails.
TRSFormStorage::TRSFormStorage(TRSStoredForm* owner) : FOwner(owner), RegStor(QString(), rkCurrentUser)
{
    if (!owner)
        throw Exception(QStringLiteral("ERROR: Must be placed in TForm component."));
}

// FormClose clears FHooked, so only a hook that is still installed gets undone.
TRSFormStorage::~TRSFormStorage()
{
    // The form must not keep calling into a storage that is gone.
    if (FHooked)
        FOwner->OnClose = FOldFormClose;
}

// Saved placement is applied before the close hook is installed. The previous OnClose handler is
// kept so that it still runs.
void TRSFormStorage::Loaded()
{
    if (Active)
        LoadSettings();
    FOldFormClose = FOwner->OnClose;
    FOwner->OnClose = [this] { FormClose(); };
    FHooked = true;
}

void TRSFormStorage::FormClose()
{
    // The form's previous handler runs first; the placement is saved after it.
    if (FOldFormClose)
        FOldFormClose();
    if (Active)
        SaveSettings();
    // Only the first close is handled.
    FHooked = false;
    FOwner->OnClose = FOldFormClose;
}

void TRSFormStorage::BuildValueList()
{
    // The list is rebuilt on each call so it follows the current Values and state. Entries point
    // at the F fields, so Read fills them and Write takes from them.
    RegStor.ClearValues();
    const QString prefix = FOwner->ComponentName();
    if (Values.testFlag(sdLeft))
        RegStor.AddValue(prefix + QStringLiteral(".Left"), vtInteger, &FFormLeft);
    if (Values.testFlag(sdTop))
        RegStor.AddValue(prefix + QStringLiteral(".Top"), vtInteger, &FFormTop);
    if (Values.testFlag(sdWidth))
        RegStor.AddValue(prefix + QStringLiteral(".Width"), vtInteger, &FFormWidth);
    if (Values.testFlag(sdHeight))
        RegStor.AddValue(prefix + QStringLiteral(".Height"), vtInteger, &FFormHeight);
    // A minimized state is written only when SaveMinimized is set. Otherwise no FormState entry is
    // written.
    if (Values.testFlag(sdFormState) && (FFormState != wsMinimized || SaveMinimized))
        RegStor.AddValue(prefix + QStringLiteral(".FormState"), vtInteger, &FFormState);
}

void TRSFormStorage::LoadSettings()
{
    if (FOwner->Designing())
        return;
    // The fields start from the current placement before Read.
    FFormLeft = FOwner->Left();
    FFormTop = FOwner->Top();
    FFormWidth = FOwner->Width();
    FFormHeight = FOwner->Height();
    FFormState = FOwner->WindowState();
    BuildValueList();
    RegStor.Read();
    FOwner->SetLeft(FFormLeft);
    FOwner->SetTop(FFormTop);
    FOwner->SetWidth(FFormWidth);
    FOwner->SetHeight(FFormHeight);
    if (!Values.testFlag(sdFormState))
        return;
    // A stored value outside the three known states leaves the window state unchanged.
    switch (FFormState) {
    case wsNormal:
        FOwner->SetWindowState(wsNormal);
        break;
    case wsMinimized:
        FOwner->SetWindowState(wsMinimized);
        // When this is the main form, or there is none, the whole application is minimized as
        // well.
        if (FOwner->IsMainFormOrNoMainForm())
            FOwner->MinimizeApplication();
        break;
    case wsMaximized:
        FOwner->SetWindowState(wsMaximized);
        break;
    default:
        break;
    }
}

void TRSFormStorage::SaveSettings()
{
    if (FOwner->Designing())
        return;
    // An iconic application counts as minimized, whatever the form's own state is.
    FFormState = FOwner->ApplicationIconic() ? wsMinimized : FOwner->WindowState();
    // Outside the normal state the window's bounds are not its placement: keep the last normal ones.
    if (FFormState == wsNormal) {
        FFormLeft = FOwner->Left();
        FFormTop = FOwner->Top();
        FFormWidth = FOwner->Width();
        FFormHeight = FOwner->Height();
    }
    BuildValueList();
    RegStor.Write();
}
