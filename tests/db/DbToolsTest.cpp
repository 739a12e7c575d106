// Tests of the data-access layer and the database manager against real temporary Firebird files.
#include "DbFixture.h"
#include "FirebirdLock.h"
#include "ToolsUtils.h"

#include <QProcess>

// ---- connection strings ----

struct SplitCase {
    // Readable case label. The name generator below turns it into the test name.
    const char* Name;
    QString Text;
    QStringList Items;
};

class SplitDelimitedTextTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitDelimitedTextTest, SplitsAsDelimitedText)
{
    EXPECT_EQ(SplitDelimitedText(GetParam().Text, QLatin1Char(';')), GetParam().Items);
}

// Together these cases define the splitting rules. ';' separates items, and so does a blank
// outside quotes. Double quotes group an item, and a doubled quote inside them stands for one
// quote. Blanks around items are dropped, while empty items between or after separators are kept.
// Empty or blank-only text gives no items.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDelimitedTextTest,
    testing::Values(
        SplitCase{"plain",
                  QStringLiteral("DriverID=IB;User_Name=QOR"),
                  {QStringLiteral("DriverID=IB"), QStringLiteral("User_Name=QOR")}},
        SplitCase{"quoted item keeps blanks",
                  QStringLiteral("DriverID=IB;\"DataBase=/tmp/my db/qor.fdb\";User_Name=QOR;Password=gox"),
                  {QStringLiteral("DriverID=IB"), QStringLiteral("DataBase=/tmp/my db/qor.fdb"),
                   QStringLiteral("User_Name=QOR"), QStringLiteral("Password=gox")}},
        SplitCase{"blank outside quotes separates",
                  QStringLiteral("DataBase=/tmp/my db/qor.fdb;X=1"),
                  {QStringLiteral("DataBase=/tmp/my"), QStringLiteral("db/qor.fdb"), QStringLiteral("X=1")}},
        SplitCase{"blanks around separators vanish",
                  QStringLiteral("  A=1 ;  B=2  "),
                  {QStringLiteral("A=1"), QStringLiteral("B=2")}},
        SplitCase{"doubled quote inside quotes",
                  QStringLiteral("\"A=say \"\"hi\"\"\";B"),
                  {QStringLiteral("A=say \"hi\""), QStringLiteral("B")}},
        SplitCase{"text after closing quote is a new item",
                  QStringLiteral("\"A=1\"B=2"),
                  {QStringLiteral("A=1"), QStringLiteral("B=2")}},
        SplitCase{"empty item between separators",
                  QStringLiteral("A;;B"),
                  {QStringLiteral("A"), QString(), QStringLiteral("B")}},
        SplitCase{"separator at the end adds an empty item", QStringLiteral("A;"), {QStringLiteral("A"), QString()}},
        SplitCase{"empty text", QString(), {}}, SplitCase{"only blanks", QStringLiteral("   "), {}}),
    [](const testing::TestParamInfo<SplitCase>& p) {
        // gtest names may contain only letters, digits and '_', so every other character becomes
        // '_'. For example, "empty text" becomes "empty_text". The resulting names must still
        // differ from each other.
        std::string name = p.param.Name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DbManagerTest, ApplyConnectionString_PathWithBlanks_GivesTheParameters)
{
    TQorDatabaseManager manager;
    TQorConnection connection;
    // The stale "Old=1" entry checks that applying a connection string replaces Params instead of
    // appending to them.
    connection.Params << QStringLiteral("Old=1");
    manager.ApplyConnectionString(
        QStringLiteral("DriverID=IB;\"DataBase=/srv/mib data/qor.fdb\";User_Name=QOR;Password=gox"), connection);
    EXPECT_EQ(connection.Params,
              QStringList({QStringLiteral("DriverID=IB"), QStringLiteral("DataBase=/srv/mib data/qor.fdb"),
                           QStringLiteral("User_Name=QOR"), QStringLiteral("Password=gox")}));
    // The parameter lookup ignores case: "database" finds the "DataBase" item.
    EXPECT_EQ(connection.ParamValue(QStringLiteral("database")), QStringLiteral("/srv/mib data/qor.fdb"));
    EXPECT_EQ(connection.DriverName(), QStringLiteral("IB"));
}

TEST(DbManagerTest, ProcessWideManager_CreatedOnceAndFreed)
{
    // A second CreateDatabaseManager call keeps the first instance. The manager owns two distinct
    // connections, and FreeDatabaseManager releases it at the end.
    CreateDatabaseManager();
    TQorDatabaseManager* first = &DatabaseManager();
    CreateDatabaseManager();
    EXPECT_EQ(&DatabaseManager(), first);
    EXPECT_NE(&first->Connection(), &first->DBUpgradeConnection());
    FreeDatabaseManager();
}

// ---- connecting ----

TEST(DbConnectionTest, UnknownDriver_Raises)
{
    TQorConnection connection;
    // An unknown DriverID raises before any driver is reached, so the message carries "[Phys]"
    // without a driver tag and the connection stays closed.
    connection.Params << QStringLiteral("DriverID=XX");
    try {
        connection.SetConnected(true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("[Phys]Unknown driver ID: XX"));
    }
    EXPECT_FALSE(connection.Connected());
}

TEST(DbConnectionTest, MissingFile_RaisesTheDriverMessage)
{
    TQorConnection connection;
    TQorDatabaseManager manager;
    manager.ApplyConnectionString(QStringLiteral("DriverID=IB;\"DataBase=/nonexistent dir/none.fdb\";User_Name=QOR"),
                                  connection);
    try {
        connection.SetConnected(true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("[Phys][IB]I/O error during \"open\" operation for file "
                                                          "\"/nonexistent dir/none.fdb\"")))
            << e.Message().toStdString();
        // CleanErrorMessage strips the "[Phys][IB]" prefixes, leaving the driver's own text.
        EXPECT_TRUE(CleanErrorMessage(e.Message()).startsWith(QStringLiteral("I/O error during")));
    }
    EXPECT_FALSE(connection.Connected());
}

TEST(FirebirdLockTest, ChoosesAFolderOnlyForUsersLockedOut)
{
    // ChooseFirebirdLockFolder returns "/tmp/firebird-<uid>" only when no folder is given, the uid
    // is not 0 and the flag is false; for uid 1000 that is "/tmp/firebird-1000". Each of the other
    // three calls changes one of these inputs and gets empty text.
    EXPECT_EQ(ChooseFirebirdLockFolder(QString(), 1000, false), QStringLiteral("/tmp/firebird-1000"));
    EXPECT_EQ(ChooseFirebirdLockFolder(QString(), 1000, true), QString());
    EXPECT_EQ(ChooseFirebirdLockFolder(QString(), 0, false), QString());
    EXPECT_EQ(ChooseFirebirdLockFolder(QStringLiteral("/var/lock/fb"), 1000, false), QString());
}

class DbToolsTest : public DbFixture {};

TEST_F(DbToolsTest, Connect_DriverNameAndState)
{
    // The fixture connects before each test. This checks that a connection closed with
    // SetConnected(false) can be opened again.
    EXPECT_TRUE(Conn.Connected());
    EXPECT_EQ(Conn.DriverName(), QStringLiteral("IB"));
    Conn.SetConnected(false);
    EXPECT_FALSE(Conn.Connected());
    Conn.SetConnected(true);
    EXPECT_TRUE(Conn.Connected());
}

TEST_F(DbToolsTest, ApplyConnectionString_DisconnectsAnOpenConnection)
{
    // Applying a connection string closes a connection that is open.
    Manager.ApplyConnectionString(Db.ConnectionString(), Conn);
    EXPECT_FALSE(Conn.Connected());
}

TEST_F(DbToolsTest, EmbeddedLogin_AnyUserWithoutPassword_CanUseTheTables)
{
    TQorConnection other;
    // With embedded access, a user name without a password is enough to read and write the tables.
    // The generator of this fresh file starts at 1.
    Manager.ApplyConnectionString(Db.ConnectionString(QStringLiteral("SOMEONE"), QString()), other);
    other.SetConnected(true);
    EXPECT_EQ(Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('M', 0)"), &other), 1);
    EXPECT_EQ(GetNewProfileID(other), 1);
}

// ---- queries ----

TEST_F(DbToolsTest, ExecSQL_ReturnsRowsAffected)
{
    // One query object keeps its SQL between runs, so the loop only rebinds the parameters.
    // Parameter names match regardless of case: "N" binds ":n".
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("INSERT INTO MIB_MACROS (MODULENAME, USERID, NAME) values (:m, 0, :n)");
    for (const char* name : {"A", "B", "C"}) {
        q.ParamByName(QStringLiteral("m")).SetAsString(QStringLiteral("MOD"));
        q.ParamByName(QStringLiteral("N")).SetAsString(QString::fromLatin1(name));
        EXPECT_EQ(q.ExecSQL(), 1);
    }
    q.SQL.clear();
    q.SQL << QStringLiteral("DELETE FROM MIB_MACROS WHERE MODULENAME = :m");
    q.ParamByName(QStringLiteral("m")).SetAsString(QStringLiteral("MOD"));
    // The delete reports the 3 rows it removed. Running it again finds none and returns 0.
    EXPECT_EQ(q.ExecSQL(), 3);
    EXPECT_EQ(q.ExecSQL(), 0);
}

// The second row has NULL in NAME, NODETYPE and DESCRIPTION. These read as empty text and 0, and
// only IsNull tells them apart from stored values.
TEST_F(DbToolsTest, Open_ReadsRowsByNameAndPosition_NullAsEmptyAndZero)
{
    Exec(QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID, NAME, NODETYPE) values ('1.3', 0, 'org', 2)"));
    Exec(QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID) values ('1.3.6', 0)"));
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("SELECT OID, NAME, NODETYPE, DESCRIPTION FROM SNMP_NODES ORDER BY OID");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("1.3"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("org"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("NODETYPE")).AsInteger(), 2);
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), QString());
    EXPECT_EQ(q.FieldByName(QStringLiteral("NODETYPE")).AsInteger(), 0);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRIPTION")).AsString(), QString());
    EXPECT_TRUE(q.FieldByName(QStringLiteral("DESCRIPTION")).IsNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Close();
    EXPECT_FALSE(q.Active());
}

// Checks that accented letters, the euro sign, CJK text and CR LF survive storage in a VARCHAR
// column and in a BLOB over 10000 characters long.
TEST_F(DbToolsTest, Text_RoundTripsUnicodeInVarcharAndBlob)
{
    const QString name = QStringLiteral("n\u00e9\u00fc\u20ac\u4e2d");
    const QString desc = QStringLiteral("Beschreibung \u00fcber \u20ac\r\n") + QString(10000, QLatin1Char('x'));
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID, NAME, DESCRIPTION) values (:oid, 0, :n, :d)");
    q.ParamByName(QStringLiteral("oid")).SetAsString(QStringLiteral("1.3"));
    q.ParamByName(QStringLiteral("n")).SetAsString(name);
    q.ParamByName(QStringLiteral("d")).SetAsString(desc);
    q.ExecSQL();
    q.SQL.clear();
    q.SQL << QStringLiteral("SELECT NAME, DESCRIPTION FROM SNMP_NODES");
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME")).AsString(), name);
    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRIPTION")).AsString(), desc);
}

TEST_F(DbToolsTest, EmptyText_IsBoundAsEmptyNotNull)
{
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("INSERT INTO MIB_MACROS (MODULENAME, USERID, NAME) values (:m, 0, :n)");
    q.ParamByName(QStringLiteral("m")).SetAsString(QString());
    q.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("X"));
    q.ExecSQL();
    // Only a bound empty text matches "= :m"; NULL would match nothing.
    q.SQL.clear();
    q.SQL << QStringLiteral("DELETE FROM MIB_MACROS WHERE MODULENAME = :m");
    q.ParamByName(QStringLiteral("m")).SetAsString(QString());
    EXPECT_EQ(q.ExecSQL(), 1);
}

// A colon inside a quoted literal does not start a parameter, so 'a:b' is stored verbatim. Asking
// for a parameter named "b" raises.
TEST_F(DbToolsTest, ParamInsideLiteral_IsNoParameter)
{
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("INSERT INTO MIB_MACROS (MODULENAME, USERID, NAME) values ('a:b', 0, :n)");
    q.ParamByName(QStringLiteral("n")).SetAsString(QStringLiteral("x:y"));
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT MODULENAME, NAME FROM MIB_MACROS")), QStringList{QStringLiteral("a:b|x:y")});
    try {
        q.ParamByName(QStringLiteral("b"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("[Phys][IB]Parameter [b] not found"));
    }
}

TEST_F(DbToolsTest, FailedStatement_RaisesWithDriverMessage)
{
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID, ACCESS) values ('1', 0, :a)");
    // Forty characters exceed what the ACCESS column holds, so the insert fails with the driver's
    // truncation message.
    q.ParamByName(QStringLiteral("a")).SetAsString(QString(40, QLatin1Char('a')));
    try {
        q.ExecSQL();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("[Phys][IB]arithmetic exception, numeric overflow, or "
                                                          "string truncation")))
            << e.Message().toStdString();
    }
    q.SQL.clear();
    q.SQL << QStringLiteral("SELECT * FROM NO_SUCH_TABLE");
    // A query that failed once can take new SQL. Open on a missing table raises the same exception
    // class.
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_F(DbToolsTest, Query_WithoutOpenConnection_Raises)
{
    // Queries need an open connection. The fixture's connection is closed here, so Open raises
    // instead of reconnecting.
    Conn.SetConnected(false);
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("SELECT * FROM MIB_MODULES");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("[Phys][IB]Connection is not open"));
    }
}

// A query prepared before the connection was closed and reopened runs again with new parameter
// values, and the second row is written.
TEST_F(DbToolsTest, Query_PreparedBeforeAReconnect_RunsAfterIt)
{
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values (:m, 0)");
    q.ParamByName(QStringLiteral("m")).SetAsString(QStringLiteral("A"));
    q.ExecSQL();
    Conn.SetConnected(false);
    Conn.SetConnected(true);
    q.ParamByName(QStringLiteral("m")).SetAsString(QStringLiteral("B"));
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(Count(QStringLiteral("MIB_MODULES")), 2);
}

TEST_F(DbToolsTest, StatementTrace_SeesTextParametersAndRows)
{
    TQorQuery q(&Conn);
    q.SQL << QStringLiteral("INSERT INTO MIB_MACROS (MODULENAME, USERID, NAME) values (:modname, 0, :name)");
    q.ParamByName(QStringLiteral("modname")).SetAsString(QStringLiteral("M"));
    // Binding an integer into a text column still works. The trace keeps the value as the integer
    // 7.
    q.ParamByName(QStringLiteral("name")).SetAsInteger(7);
    q.ExecSQL();
    ASSERT_EQ(Trace.size(), 1u);
    EXPECT_EQ(Trace[0].SQL, q.SQL.join(QLatin1Char('\n')));
    // The parameter names are listed in the order they appear in the SQL, with the values in the
    // same order.
    EXPECT_EQ(Trace[0].ParamNames, QStringList({QStringLiteral("modname"), QStringLiteral("name")}));
    EXPECT_EQ(Trace[0].ParamValues, QVariantList({QStringLiteral("M"), 7}));
    EXPECT_EQ(Trace[0].RowsAffected, 1);
}

// ---- transactions ----

TEST_F(DbToolsTest, Transaction_RollbackUndoesAndCommitKeeps)
{
    {
        // Inside the transaction, Count sees the uncommitted row. Leaving the scope without Commit
        // rolls the insert back and ends the transaction.
        TQorTransaction t(Conn);
        Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('A', 0)"));
        EXPECT_EQ(Count(QStringLiteral("MIB_MODULES")), 1);
    } // left without Commit
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Count(QStringLiteral("MIB_MODULES")), 0);
    {
        TQorTransaction t(Conn);
        Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('B', 0)"));
        t.Commit();
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT MODULENAME FROM MIB_MODULES")), QStringList{QStringLiteral("B")});
}

TEST_F(DbToolsTest, Transaction_FailedStatementLeavesTheRestIntact)
{
    TQorTransaction t(Conn);
    Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('A', 0)"));
    // The second identical insert raises, but the transaction stays usable. The rows inserted
    // before and after it are both committed.
    EXPECT_THROW(Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('A', 0)")), EDatabaseError);
    Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('B', 0)"));
    t.Commit();
    EXPECT_EQ(Rows(QStringLiteral("SELECT MODULENAME FROM MIB_MODULES ORDER BY 1")),
              QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(DbToolsTest, StartTransaction_Twice_Raises)
{
    // While t holds a transaction, a second StartTransaction raises. When t leaves scope without
    // Commit, nothing is kept.
    TQorTransaction t(Conn);
    try {
        Conn.StartTransaction();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("[Phys][IB]A transaction is already active"));
    }
}

// ---- SQL helpers ----

TEST_F(DbToolsTest, GetGeneratorValue_AdvancesByOne)
{
    // GetNewProfileID draws from GEN_SNMPPROFILES_ID, as GetGeneratorValue does with the same
    // name. On a fresh file the values run 1, 2, 3, one select per call.
    EXPECT_EQ(GetNewProfileID(Conn), 1);
    EXPECT_EQ(GetNewProfileID(Conn), 2);
    EXPECT_EQ(GetGeneratorValue(QStringLiteral("GEN_SNMPPROFILES_ID"), Conn), 3);
    ASSERT_EQ(Trace.size(), 3u);
    EXPECT_EQ(Trace[0].SQL, QStringLiteral("select gen_id(GEN_SNMPPROFILES_ID, 1) from rdb$database"));
}

TEST(DbSqlHelpersTest, OtherDriver_GeneratorRaisesAndTimestampIsLeft)
{
    // The connection is never opened. With driver MSSQL, the generator call raises a plain
    // Exception, not EDatabaseError.
    TQorConnection connection;
    connection.Params << QStringLiteral("DriverID=MSSQL");
    try {
        GetNewProfileID(connection);
        FAIL() << "no error";
    } catch (const EDatabaseError&) {
        FAIL() << "wrong class";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Call generator isn't realized for this driver: MSSQL"));
    }
    QString expr = QStringLiteral("getdate()");
    // For a driver other than IB, GetCurrentTimestampSQL leaves the expression as given. For IB it
    // replaces it with "current_timestamp".
    GetCurrentTimestampSQL(connection, expr);
    EXPECT_EQ(expr, QStringLiteral("getdate()"));
    connection.Params = QStringList{QStringLiteral("DriverID=IB")};
    GetCurrentTimestampSQL(connection, expr);
    EXPECT_EQ(expr, QStringLiteral("current_timestamp"));
}

// ---- second instance ----

// isql-fb, another process, holds the file open; embedded Firebird then refuses this process, whatever lock
// folder either uses, instead of letting two engines write one file.
TEST_F(DbToolsTest, FileOpenInAnotherProcess_RefusesTheConnection)
{
    // The row proves the data survives. Disconnecting releases the file so isql-fb can open it.
    Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('KEEP', 0)"));
    Conn.SetConnected(false);
    // isql-fb inherits the lock folder this process uses (a user of their own needs it).
    PrepareFirebirdLock();
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("isql-fb"),
                 {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("QOR"), Db.Path()});
    ASSERT_TRUE(holder.waitForStarted(10000));
    holder.write("select 'HOLDING' from rdb$database;\n");
    QByteArray output;
    // Reads output until the marker appears, which shows isql-fb has attached the file. The loop
    // also stops if 10 s pass with no new output.
    while (!output.contains("HOLDING") && holder.waitForReadyRead(10000))
        output += holder.readAll();
    ASSERT_TRUE(output.contains("HOLDING")) << output.toStdString();

    try {
        Conn.SetConnected(true);
        // ADD_FAILURE does not return from the test, so the holder is still told to quit below.
        ADD_FAILURE() << "second engine was let in";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("lock"))) << e.Message().toStdString();
    }
    holder.write("quit;\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));

    // Once the other process has closed the file, this process can connect again and finds the row
    // intact.
    Conn.SetConnected(true);
    EXPECT_EQ(Rows(QStringLiteral("SELECT MODULENAME FROM MIB_MODULES")), QStringList{QStringLiteral("KEEP")});
}
