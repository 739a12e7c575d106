// The profile store.
#include "DbSNMPProfiles.h"

#include "ToolsEncrypt.h"

namespace {

// Rows with a DELETED mark are soft-deleted and left out. ID order gives a stable collection
// order.
const QString SelectProfilesSQL = QStringLiteral("select * from SNMPPROFILES where DELETED is null order by ID");
const QString UpdateProfileSQL = QStringLiteral(
    "update SNMPPROFILES set PROFILENAME = :name, OWNER = :userid, SNMPVER = :ver, COMMUNITY = :comm, "
    "USERNAME = :uname, PWD = :pwd, CONTEXT = :cont, AUTHTYPE = :auth  where ID = :id and DELETED is null");
const QString InsertProfileSQL = QStringLiteral("insert into SNMPPROFILES (ID) values (:id)");
// %1 receives a timestamp expression as SQL text, so the database, not the program, supplies the
// deletion time.
const QString SoftDeleteProfileSQL =
    QStringLiteral("update SNMPPROFILES set DELETED = %1, DELETEDBY = :delby where ID = :id");

void SetSQL(TQorQuery& query, const QString& text)
{
    query.SQL.clear();
    query.SQL << text;
}

// Returns the number of rows the UPDATE touched. Zero means no live row with this ID exists yet.
// The password is enciphered before it is bound.
qint64 UpdateProfileRow(TQorQuery& query, const TSNMPProfile& p)
{
    SetSQL(query, UpdateProfileSQL);
    query.ParamByName(QStringLiteral("id")).SetAsInteger(p.ID);
    query.ParamByName(QStringLiteral("userid")).SetAsInteger(p.UserID);
    query.ParamByName(QStringLiteral("name")).SetAsString(p.Name);
    query.ParamByName(QStringLiteral("ver")).SetAsInteger(p.SNMPVer);
    query.ParamByName(QStringLiteral("comm")).SetAsString(p.Community);
    query.ParamByName(QStringLiteral("uname")).SetAsString(p.UserName);
    query.ParamByName(QStringLiteral("pwd")).SetAsString(CipherString(p.Password, true, SecretKeyText));
    query.ParamByName(QStringLiteral("cont")).SetAsString(p.Context);
    query.ParamByName(QStringLiteral("auth")).SetAsInteger(p.AuthType);
    return query.ExecSQL();
}

} // namespace

void LoadSNMPProfiles(TSNMPProfiles& profiles, TQorConnection& connection)
{
    profiles.Clear();
    TQorQuery query(&connection);
    SetSQL(query, SelectProfilesSQL);
    query.Open();
    while (!query.Eof()) {
        // Filled field by field: a PWD that does not decipher leaves this profile partly filled, last in the list.
        TSNMPProfile* p = profiles.Add();
        p->ID = query.FieldByName(QStringLiteral("ID")).AsInteger();
        p->UserID = query.FieldByName(QStringLiteral("OWNER")).AsInteger();
        p->SNMPVer = query.FieldByName(QStringLiteral("SNMPVER")).AsInteger();
        p->Name = query.FieldByName(QStringLiteral("PROFILENAME")).AsString();
        p->Community = query.FieldByName(QStringLiteral("COMMUNITY")).AsString();
        p->Context = query.FieldByName(QStringLiteral("CONTEXT")).AsString();
        p->UserName = query.FieldByName(QStringLiteral("USERNAME")).AsString();
        p->Password = CipherString(query.FieldByName(QStringLiteral("PWD")).AsString(), false, SecretKeyText);
        p->AuthType = query.FieldByName(QStringLiteral("AUTHTYPE")).AsInteger();
        p->Changed = false;
        query.Next();
    }
    query.Close();
}

void InsertSNMPProfileRow(const TSNMPProfile& profile, TQorConnection& connection)
{
    TQorQuery query(&connection);
    SetSQL(query, InsertProfileSQL);
    query.ParamByName(QStringLiteral("id")).SetAsInteger(profile.ID);
    query.ExecSQL();
}

// For Firebird, now becomes current_timestamp, and the formatted statement sets DELETED to that
// expression.
void SoftDeleteSNMPProfile(qint32 id, qint32 deletedBy, TQorConnection& connection)
{
    QString now;
    GetCurrentTimestampSQL(connection, now);
    TQorQuery query(&connection);
    SetSQL(query, SoftDeleteProfileSQL.arg(now));
    query.ParamByName(QStringLiteral("delby")).SetAsInteger(deletedBy);
    query.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    query.ExecSQL();
}

void SaveSNMPProfiles(TSNMPProfiles& profiles, qint32 deletedBy, TQorConnection& connection)
{
    TQorQuery query(&connection);
    // The walk goes from last to first because Delete(i) removes entries during the loop, and that
    // shifts only entries already visited.
    for (int i = profiles.Count() - 1; i >= 0; --i) {
        TSNMPProfile* p = profiles.Items(i);
        if (!p->Changed && !p->Deleted)
            continue;
        if (p->Deleted) {
            // A profile that never reached the table updates no row; that is no error.
            SoftDeleteSNMPProfile(p->ID, deletedBy, connection);
            // The profile is dropped right after its own statement. There is no transaction around
            // the loop, so earlier rows stay written if a later one fails.
            profiles.Delete(i);
            continue;
        }
        // An update that touches no row means the row is missing. The bare row is inserted and the
        // same update runs again to fill it, so Changed is cleared only after one of the updates
        // has run.
        if (UpdateProfileRow(query, *p) == 0) {
            InsertSNMPProfileRow(*p, connection);
            UpdateProfileRow(query, *p);
        }
        p->Changed = false;
    }
}
