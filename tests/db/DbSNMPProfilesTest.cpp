// Tests of the profile store: load in ID order, update-or-insert, soft delete, enciphered passwords.
#include "DbSNMPProfiles.h"
#include "DbFixture.h"
#include "ToolsEncrypt.h"

namespace {

// Appends a profile with both New and Changed set, so that SaveSNMPProfiles will write it. Tests
// clear Changed or set Deleted on the result to reach the other branches of the save.
TSNMPProfile* AddProfile(TSNMPProfiles& profiles, qint32 id, const QString& name)
{
    TSNMPProfile* p = profiles.Add();
    p->ID = id;
    p->Name = name;
    p->New = true;
    p->Changed = true;
    return p;
}

// Collects the names in list order, so a test can check both which profiles a load or save kept
// and the order they come in.
QStringList Names(const TSNMPProfiles& profiles)
{
    QStringList names;
    for (int i = 0; i < profiles.Count(); ++i)
        names << profiles.Items(i)->Name;
    return names;
}

} // namespace

// gtest builds a new fixture object for each test, so Profiles starts empty every time. Conn,
// Trace, Rows, Count and Exec come from DbFixture.
class DbSNMPProfilesTest : public DbFixture {
protected:
    // The statements of the trace as "<first word of the table action> <rows changed>".
    QStringList Actions() const
    {
        QStringList actions;
        for (const TQorStatement& s : Trace) {
            QString kind = s.SQL.section(QLatin1Char(' '), 0, 0);
            if (s.SQL.contains(QLatin1String("DELETED = current_timestamp")))
                kind = QStringLiteral("softdelete");
            actions << QStringLiteral("%1 %2").arg(kind).arg(s.RowsAffected);
        }
        return actions;
    }

    TSNMPProfiles Profiles;
};

// A new profile is written as update, then insert, then update. The first update finds no row and
// changes 0 rows, so only the key row is inserted and the same update runs again, this time
// changing 1 row.
TEST_F(DbSNMPProfilesTest, AddedProfile_UpdateThenInsertThenUpdate)
{
    TSNMPProfile* p = AddProfile(Profiles, GetNewProfileID(Conn), QStringLiteral("Core routers"));
    p->SNMPVer = 2;
    p->Community = QStringLiteral("c0mm");
    p->Context = QStringLiteral("ctx");
    p->UserName = QStringLiteral("admin");
    p->Password = QStringLiteral("s3cret pass");
    p->AuthType = 2;
    p->PrivacyType = 1;
    // Clearing here leaves out the generator select that GetNewProfileID adds to the trace, so
    // only the save's statements are counted.
    Trace.clear();
    SaveSNMPProfiles(Profiles, 0, Conn);
    EXPECT_EQ(Actions(),
              QStringList({QStringLiteral("update 0"), QStringLiteral("insert 1"), QStringLiteral("update 1")}));
    EXPECT_EQ(Trace[0].SQL, QStringLiteral("update SNMPPROFILES set PROFILENAME = :name, OWNER = :userid, SNMPVER = "
                                           ":ver, COMMUNITY = :comm, USERNAME = :uname, PWD = :pwd, CONTEXT = :cont, "
                                           "AUTHTYPE = :auth  where ID = :id and DELETED is null"));
    EXPECT_EQ(Trace[1].SQL, QStringLiteral("insert into SNMPPROFILES (ID) values (:id)"));
    // A successful save clears Changed on the written profile.
    EXPECT_FALSE(p->Changed);
    EXPECT_TRUE(p->New); // not the store's to clear

    // The password is stored enciphered only.
    const QString enciphered = CipherString(QStringLiteral("s3cret pass"), true, SecretKeyText);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, OWNER, PROFILENAME, SNMPVER, COMMUNITY, CONTEXT, USERNAME, PWD, "
                                  "AUTHTYPE, DELETED FROM SNMPPROFILES")),
              QStringList{QStringLiteral("1|0|Core routers|2|c0mm|ctx|admin|%1|2|<null>").arg(enciphered)});

    TSNMPProfiles loaded;
    LoadSNMPProfiles(loaded, Conn);
    ASSERT_EQ(loaded.Count(), 1);
    const TSNMPProfile* l = loaded.Items(0);
    EXPECT_EQ(l->ID, 1);
    EXPECT_EQ(l->Name, QStringLiteral("Core routers"));
    EXPECT_EQ(l->SNMPVer, 2);
    EXPECT_EQ(l->Community, QStringLiteral("c0mm"));
    EXPECT_EQ(l->Context, QStringLiteral("ctx"));
    EXPECT_EQ(l->UserName, QStringLiteral("admin"));
    EXPECT_EQ(l->Password, QStringLiteral("s3cret pass"));
    EXPECT_EQ(l->AuthType, 2);
    EXPECT_EQ(l->PrivacyType, 0);
    EXPECT_FALSE(l->New);
    EXPECT_FALSE(l->Changed);
    EXPECT_FALSE(l->Deleted);
}

// A profile that was saved and then loaded has New and Changed cleared. Editing it and setting
// Changed therefore gives a single update that changes 1 row, with no insert.
TEST_F(DbSNMPProfilesTest, StoredProfileChanged_OneUpdate)
{
    AddProfile(Profiles, 4, QStringLiteral("A"));
    SaveSNMPProfiles(Profiles, 0, Conn);
    LoadSNMPProfiles(Profiles, Conn);
    Profiles.Items(0)->Community = QStringLiteral("new");
    Profiles.Items(0)->Changed = true;
    Trace.clear();
    SaveSNMPProfiles(Profiles, 0, Conn);
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("update 1")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COMMUNITY FROM SNMPPROFILES")), QStringList{QStringLiteral("new")});
}

// Setting Deleted alone, without Changed, yields one statement. It stamps DELETED and DELETEDBY
// and leaves the other columns as they were. The profile is then removed from the in-memory list,
// and later loads skip its row.
TEST_F(DbSNMPProfilesTest, DeletedWithoutEdit_SoftDeletedKeepsValuesAndIsNotLoaded)
{
    AddProfile(Profiles, 1, QStringLiteral("Keep"));
    AddProfile(Profiles, 2, QStringLiteral("Drop"))->Community = QStringLiteral("x");
    SaveSNMPProfiles(Profiles, 0, Conn);
    LoadSNMPProfiles(Profiles, Conn);
    Profiles.Items(1)->Deleted = true;
    Trace.clear();
    // The second argument, 7, is what lands in DELETEDBY for the soft-deleted row.
    SaveSNMPProfiles(Profiles, 7, Conn);
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("softdelete 1")});
    EXPECT_EQ(Trace[0].SQL,
              QStringLiteral("update SNMPPROFILES set DELETED = current_timestamp, DELETEDBY = :delby where ID = :id"));
    EXPECT_EQ(Names(Profiles), QStringList{QStringLiteral("Keep")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, PROFILENAME, COMMUNITY, DELETEDBY, DELETED IS NOT NULL FROM "
                                  "SNMPPROFILES ORDER BY ID")),
              QStringList({QStringLiteral("1|Keep|wicker|<null>|false"), QStringLiteral("2|Drop|x|7|true")}));
    TSNMPProfiles loaded;
    LoadSNMPProfiles(loaded, Conn);
    EXPECT_EQ(Names(loaded), QStringList{QStringLiteral("Keep")});
}

// A profile that is both new and deleted is never inserted. The soft delete still runs, finds no
// row with that ID and changes 0 rows, and the profile leaves the list.
TEST_F(DbSNMPProfilesTest, AddedAndDeletedBeforeSave_OneSoftDeleteThatChangesNoRow)
{
    TSNMPProfile* p = AddProfile(Profiles, GetNewProfileID(Conn), QStringLiteral("Tmp"));
    p->Deleted = true;
    Trace.clear();
    SaveSNMPProfiles(Profiles, 0, Conn);
    EXPECT_EQ(Actions(), QStringList{QStringLiteral("softdelete 0")});
    EXPECT_EQ(Profiles.Count(), 0);
    EXPECT_EQ(Count(QStringLiteral("SNMPPROFILES")), 0);
}

// New alone does not trigger a write. With Changed false and Deleted unset, the save runs no
// statement.
TEST_F(DbSNMPProfilesTest, UnflaggedProfiles_NoStatement)
{
    AddProfile(Profiles, 1, QStringLiteral("A"))->Changed = false;
    SaveSNMPProfiles(Profiles, 0, Conn);
    EXPECT_EQ(Actions(), QStringList());
}

// The rows are inserted directly, out of ID order. The load returns them sorted by ID (3, 7, 9),
// skips ID 5 because its DELETED is set, and discards the "stale" item it found in the list.
TEST_F(DbSNMPProfilesTest, Load_AscendingIdOrderAndNullColumns)
{
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID, PROFILENAME) values (9, 'nine')"));
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID, PROFILENAME, PWD) values (3, 'three', '')"));
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID, PROFILENAME, DELETED) values (5, 'five', current_timestamp)"));
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID, PROFILENAME, OWNER) values (7, 'seven', 2)"));
    Profiles.Add()->Name = QStringLiteral("stale");
    LoadSNMPProfiles(Profiles, Conn);
    EXPECT_EQ(Names(Profiles), QStringList({QStringLiteral("three"), QStringLiteral("seven"), QStringLiteral("nine")}));
    // NULL and empty PWD decipher to the default value, the empty text; NULL numbers read as 0.
    EXPECT_EQ(Profiles.Items(0)->Password, QString());
    EXPECT_EQ(Profiles.Items(2)->Password, QString());
    EXPECT_EQ(Profiles.Items(2)->SNMPVer, 0);
    EXPECT_EQ(Profiles.Items(2)->Community, QString());
    // The OWNER column is loaded into UserID. The row with ID 7 has OWNER 2.
    EXPECT_EQ(Profiles.Items(1)->UserID, 2);
}

// Row 2 holds text that cannot be deciphered. The ECipherException handler is listed first, so an
// exception of that class fails the test. The error must instead arrive as a plain Exception
// carrying the decoder's message.
TEST_F(DbSNMPProfilesTest, Load_BadPassword_RaisesWithRowsReadSoFar)
{
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID, PROFILENAME, PWD, AUTHTYPE) values (1, 'good', '', 1)"));
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID, PROFILENAME, PWD, AUTHTYPE) values (2, 'bad', 'no way!', 1)"));
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID, PROFILENAME) values (3, 'later')"));
    try {
        LoadSNMPProfiles(Profiles, Conn);
        FAIL() << "no error";
    } catch (const ECipherException&) {
        FAIL() << "wrong class";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid Base64 Character"));
    }
    // The bad row is already in the list when the error is raised, and row 3 is never read.
    // Columns read after the password keep their defaults: UserName is empty, and AuthType is 0
    // although the row stores 1.
    EXPECT_EQ(Names(Profiles), QStringList({QStringLiteral("good"), QStringLiteral("bad")}));
    EXPECT_EQ(Profiles.Items(1)->UserName, QString());
    EXPECT_EQ(Profiles.Items(1)->AuthType, 0); // read after the password
}

// Profile 2's 300-character name does not fit the 255-character column. The save walks the list
// from last to first, so profile 3 is written before profile 2 fails.
TEST_F(DbSNMPProfilesTest, FailingStatement_EarlierSavesStayAndTheRestKeepTheirFlags)
{
    AddProfile(Profiles, 1, QStringLiteral("first"));
    AddProfile(Profiles, 2, QString(300, QLatin1Char('n'))); // PROFILENAME holds 255 characters
    AddProfile(Profiles, 3, QStringLiteral("third"));
    EXPECT_THROW(SaveSNMPProfiles(Profiles, 0, Conn), EDatabaseError);
    // Last to first: the third is written; the second's update finds no row, its key row is inserted, and the
    // second update fails; the first is not reached. Each statement commits by itself.
    EXPECT_FALSE(Profiles.Items(2)->Changed);
    // The failing profile and the one never reached both keep Changed, so a later save retries
    // them.
    EXPECT_TRUE(Profiles.Items(1)->Changed);
    EXPECT_TRUE(Profiles.Items(0)->Changed);
    // The key row inserted for profile 2 stays with a NULL name, because each statement commits by
    // itself and the failed update does not undo it.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, PROFILENAME FROM SNMPPROFILES ORDER BY ID")),
              QStringList({QStringLiteral("2|<null>"), QStringLiteral("3|third")}));
}

// Exercises the single-row helpers directly: InsertSNMPProfileRow writes only the key, and
// SoftDeleteSNMPProfile stamps the row and records 4 as DELETEDBY.
TEST_F(DbSNMPProfilesTest, SingleRowSteps)
{
    TSNMPProfile p;
    p.ID = 12;
    InsertSNMPProfileRow(p, Conn);
    SoftDeleteSNMPProfile(12, 4, Conn);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID, PROFILENAME, DELETEDBY, DELETED IS NOT NULL FROM SNMPPROFILES")),
              QStringList{QStringLiteral("12|<null>|4|true")});
    // A soft-deleted row is no longer updated, so its ID is never used again.
    Profiles.Add()->ID = 12;
    Profiles.Items(0)->Changed = true;
    // The update's "DELETED is null" condition skips the soft-deleted row and changes 0 rows. The
    // key row for ID 12 is then inserted again, and that insert raises because the ID is already
    // taken.
    EXPECT_THROW(SaveSNMPProfiles(Profiles, 0, Conn), EDatabaseError);
}
