// Tests of the MIB database store: load, save by change flags in one transaction, clear.
#include "DbMibNodes.h"
#include "DbFixture.h"
#include "TestPaths.h"
#include "ToolsMIBReader.h"

#include <functional>

namespace {

// Sets both New and Changed, so a save first inserts the key row and then updates its columns, as
// the NewNodeChanged case expects. ParentID comes from DropLastListItem applied to the oid.
TMibNode* AddNew(TMibNodes& nodes, const QString& oid, const QString& name, const QString& module)
{
    TMibNode* n = nodes.AddNode(oid);
    n->Name = name;
    n->ParentID = DropLastListItem(oid, QLatin1Char('.'));
    n->ModuleName = module;
    n->Syntax = QStringLiteral("INTEGER (0..10)");
    n->Access = QStringLiteral("read-only");
    n->Status = QStringLiteral("current");
    n->Desc = QStringLiteral("The ") + name + QStringLiteral(".");
    n->MIBName = QStringLiteral("iso.") + name;
    n->NodeType = ntObjectType;
    n->New = true;
    n->Changed = true;
    return n;
}

// DependsOn is a comma-separated list; a save writes one MIB_MODULE_DEPENDENCIES row per entry, as
// NewModuleWithTwoDependencies expects.
TMibModule* AddModule(TMibNodes& nodes, const QString& name, const QString& dependsOn)
{
    TMibModule* m = nodes.Modules.Add();
    m->Name = name;
    m->DependsOn = dependsOn;
    m->New = true;
    return m;
}

TMibMacro* AddMacro(TMibNodes& nodes, const QString& name, const QString& module)
{
    TMibMacro* m = nodes.Macros.Add();
    m->Name = name;
    m->ModuleName = module;
    m->New = true;
    return m;
}

TDataTypeAssignment* AddDataType(TMibNodes& nodes, const QString& assignment, const QString& basic,
                                 const QString& module)
{
    TDataTypeAssignment* t = nodes.DataTypes.Add();
    t->Assignment = assignment;
    t->BasicName = basic;
    t->ModuleName = module;
    t->New = true;
    return t;
}

// On a model that has been loaded or freshly built, the first two keys are the predefined "0" and
// "1", which is why the tests compare mid(2).
QStringList Keys(const TMibNodes& nodes)
{
    QStringList keys;
    for (int i = 0; i < nodes.Count(); ++i)
        keys << nodes.Keys(i);
    return keys;
}

// The statement's table action and the values that identify its row.
QString Describe(const TQorStatement& s)
{
    // The table name is the second word of an UPDATE and the third word of an INSERT INTO or
    // DELETE FROM. For example, "DELETE FROM MIB_MACROS ..." with parameters BASE-MIB and
    // BASE-MACRO becomes "DELETE MIB_MACROS BASE-MIB,BASE-MACRO". A statement with an oid
    // parameter is identified by that value alone.
    const QString action = s.SQL.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                           (s.SQL.startsWith(QLatin1String("UPDATE")) ? s.SQL.section(QLatin1Char(' '), 1, 1)
                                                                      : s.SQL.section(QLatin1Char(' '), 2, 2));
    QStringList values;
    const int oid = s.ParamNames.indexOf(QStringLiteral("oid"));
    if (oid >= 0) {
        values << s.ParamValues[oid].toString();
    } else {
        for (const QVariant& v : s.ParamValues)
            values << v.toString();
    }
    return action + QLatin1Char(' ') + values.join(QLatin1Char(','));
}

// Every field of every node in key order, flags included, then the modules, macros and data types sorted (the
// store writes and reads those lists in its own order), for comparing models.
QStringList Dump(const TMibNodes& nodes)
{
    // Node lines keep key order and are never sorted, so a change in node order shows as a
    // difference; only the module, macro and data-type lines are sorted.
    QStringList lines;
    QStringList lists;
    for (int i = 0; i < nodes.Count(); ++i) {
        const TMibNode* n = nodes.Nodes(i);
        lines << QStringList{nodes.Keys(i),
                             n->OID,
                             n->ParentID,
                             n->Name,
                             n->Desc,
                             n->Syntax,
                             n->Access,
                             n->Status,
                             n->MIBName,
                             n->DefVal,
                             n->Indexes,
                             n->ModuleName,
                             QString::number(n->NodeType),
                             QString::number(n->DataType),
                             QString::number(n->IsPredefined),
                             QString::number(n->New),
                             QString::number(n->Changed),
                             QString::number(n->Deleted)}
                     .join(QLatin1Char('|'));
    }
    for (int i = 0; i < nodes.Modules.Count(); ++i) {
        const TMibModule* m = nodes.Modules.Items(i);
        lists << QStringLiteral("module|%1|%2|%3|%4").arg(m->Name, m->DependsOn).arg(m->New).arg(m->Deleted);
    }
    for (int i = 0; i < nodes.Macros.Count(); ++i) {
        const TMibMacro* m = nodes.Macros.Items(i);
        lists << QStringLiteral("macro|%1|%2|%3|%4").arg(m->Name, m->ModuleName).arg(m->New).arg(m->Deleted);
    }
    for (int i = 0; i < nodes.DataTypes.Count(); ++i) {
        const TDataTypeAssignment* t = nodes.DataTypes.Items(i);
        lists << QStringLiteral("type|%1|%2|%3|%4|%5|%6")
                     .arg(t->Assignment, t->BasicName, t->ModuleName)
                     .arg(t->IsPredefined)
                     .arg(t->New)
                     .arg(t->Deleted);
    }
    lists.sort();
    return lines + lists;
}

} // namespace

class DbMibNodesTest : public DbFixture {
protected:
    // A stored module with one macro, one data type and two nodes, loaded back into Model.
    void StoreBase()
    {
        TMibNodes base;
        AddModule(base, QStringLiteral("BASE-MIB"), QStringLiteral("SNMPv2-SMI"));
        AddMacro(base, QStringLiteral("BASE-MACRO"), QStringLiteral("BASE-MIB"));
        AddDataType(base, QStringLiteral("BaseType"), QStringLiteral("INTEGER"), QStringLiteral("BASE-MIB"));
        AddNew(base, QStringLiteral("1.3.6.1.4.1.1"), QStringLiteral("base"), QStringLiteral("BASE-MIB"));
        AddNew(base, QStringLiteral("1.3.6.1.4.1.1.1"), QStringLiteral("baseObject"), QStringLiteral("BASE-MIB"));
        SaveMibNodes(base, Conn);
        LoadMibNodes(Model, Conn);
        Trace.clear();
    }

    TMibNodes Model;
};

// The stale module and node put into Model beforehand must be gone after the load. An empty
// database yields only the predefined entries, and the five tables are read in this order, with
// nodes limited to USERID 0.
TEST_F(DbMibNodesTest, LoadEmptyDatabase_OnlyPredefinedEntries)
{
    Model.Modules.Add()->Name = QStringLiteral("STALE");
    AddNew(Model, QStringLiteral("1.3"), QStringLiteral("org"), QStringLiteral("X"));
    LoadMibNodes(Model, Conn);
    EXPECT_EQ(Keys(Model), QStringList({QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(Model.Modules.Count(), 0);
    EXPECT_EQ(Model.Macros.Count(), 0);
    ASSERT_EQ(Model.DataTypes.Count(), 5);
    EXPECT_EQ(Model.DataTypes.Items(3)->Assignment, QStringLiteral("OCTET STRING"));
    EXPECT_EQ(TracedSQL(),
              QStringList({QStringLiteral("SELECT * FROM MIB_MODULES"),
                           QStringLiteral("SELECT * FROM MIB_MODULE_DEPENDENCIES"),
                           QStringLiteral("SELECT * FROM MIB_MACROS"), QStringLiteral("SELECT * FROM MIB_DATA_TYPES"),
                           QStringLiteral("SELECT * FROM SNMP_NODES WHERE USERID = 0")}));
}

TEST_F(DbMibNodesTest, SaveThenLoad_EveryFieldSurvives)
{
    TMibNodes saved;
    AddModule(saved, QStringLiteral("TEST-MIB"), QStringLiteral("SNMPv2-SMI,SNMPv2-TC"));
    AddMacro(saved, QStringLiteral("TEST-MACRO"), QStringLiteral("TEST-MIB"));
    AddDataType(saved, QStringLiteral("TestString"), QStringLiteral("OCTET STRING"), QStringLiteral("TEST-MIB"));
    TMibNode* table =
        AddNew(saved, QStringLiteral("1.3.6.1.4.1.99.1"), QStringLiteral("testTable"), QStringLiteral("TEST-MIB"));
    table->Syntax = QStringLiteral("SEQUENCE OF TestEntry");
    table->DataType = dtSequence;
    table->Access = QStringLiteral("not-accessible");
    table->DefVal = QStringLiteral("{ 1 }");
    table->Indexes = QStringLiteral("testIndex");
    // Combines CRLF, non-ASCII characters and a length beyond 10 000 characters to check that long
    // text and its encoding come back unchanged.
    table->Desc = QStringLiteral("Line one \r\n line two \u00e9\u20ac ") + QString(10200, QLatin1Char('d'));
    table->MIBName = QString(10239, QLatin1Char('m'));
    TMibNode* trap =
        AddNew(saved, QStringLiteral("1.3.6.1.4.1.99.0.1"), QStringLiteral("testTrap"), QStringLiteral("TEST-MIB"));
    trap->NodeType = ntTrap;
    SaveMibNodes(saved, Conn);

    // A successful save clears New and Changed on every node it wrote.
    for (int i = 0; i < saved.Count(); ++i) {
        EXPECT_FALSE(saved.Nodes(i)->New);
        EXPECT_FALSE(saved.Nodes(i)->Changed);
    }
    LoadMibNodes(Model, Conn);
    // The IDs are the model's own; everything else, flags included, matches.
    QStringList expected = Dump(saved);
    EXPECT_EQ(Dump(Model), expected);
    EXPECT_EQ(Model.GetNodeByOID(QStringLiteral("1.3.6.1.4.1.99.1"))->Desc, table->Desc);
}

// Uses the real basic MIB files. The ASSERT_GT stops the test when the files were not read, since
// an almost empty model would make the comparison pass trivially.
TEST_F(DbMibNodesTest, SaveThenLoad_BasicMibSetFromTheReader)
{
    // The basic set, one reader, in the order "Load basic MIBs" uses.
    TMibNodes read;
    TMibReader reader;
    for (const char* file :
         {"SNMPv2-SMI", "SNMPv2-TC", "SNMPv2-TM", "SNMPv2-CONF", "SNMPv2-MIB", "RFC1155-SMI", "RFC-1212", "RFC1213-MIB",
          "SNMP-FRAMEWORK-MIB.mib", "IANAifType-MIB", "if-mib", "HOST-RESOURCES-MIB", "NETWORK-SERVICES-MIB"})
        reader.LoadMibFile(BasicMibsDir() + QLatin1Char('/') + QString::fromLatin1(file), read);
    // If this fails, check that BasicMibsDir() holds the listed files.
    ASSERT_GT(read.Count(), 400);
    SaveMibNodes(read, Conn);
    LoadMibNodes(Model, Conn);
    EXPECT_EQ(Dump(Model), Dump(read));
}

// Change edits Model after StoreBase has run. Statements lists the Describe() strings expected in
// order, and KeysAfter the model's keys after the save.
struct FlagCase {
    const char* Name;
    std::function<void(TMibNodes&)> Change;
    QStringList Statements;
    QStringList KeysAfter; // the keys after "1", the two predefined ones always lead
};

class SaveMibNodesFlagTest : public DbMibNodesTest, public testing::WithParamInterface<FlagCase> {};

TEST_P(SaveMibNodesFlagTest, WritesExactlyTheFlaggedItems)
{
    StoreBase();
    GetParam().Change(Model);
    SaveMibNodes(Model, Conn);
    QStringList statements;
    for (const TQorStatement& s : Trace)
        statements << Describe(s);
    EXPECT_EQ(statements, GetParam().Statements);
    // mid(2) drops the two predefined keys, which every loaded model starts with.
    EXPECT_EQ(Keys(Model).mid(2), GetParam().KeysAfter);
    // The database now holds what the model holds.
    TMibNodes reloaded;
    LoadMibNodes(reloaded, Conn);
    EXPECT_EQ(Keys(reloaded).mid(2), GetParam().KeysAfter);
}

const QString Base = QStringLiteral("1.3.6.1.4.1.1");
const QString BaseObject = QStringLiteral("1.3.6.1.4.1.1.1");

// Expected behaviour per case: a node that is both New and Deleted is dropped with no statement.
// Unloading a module deletes its dependencies, the module, its macros, its data types and then its
// nodes, child before parent. New lists are written from their last entry back to the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveMibNodesFlagTest,
    testing::Values(
        FlagCase{"NothingChanged", [](TMibNodes&) {}, {}, {Base, BaseObject}},
        FlagCase{"LoadedNodeChanged",
                 [](TMibNodes& m) { m.GetNodeByOID(BaseObject)->Changed = true; },
                 {QStringLiteral("UPDATE SNMP_NODES ") + BaseObject},
                 {Base, BaseObject}},
        FlagCase{
            "NewNodeNotChanged",
            [](TMibNodes& m) { AddNew(m, QStringLiteral("1.3.6.1.4.1.2"), QStringLiteral("x"), "X")->Changed = false; },
            {QStringLiteral("INSERT SNMP_NODES 1.3.6.1.4.1.2")},
            {Base, BaseObject, QStringLiteral("1.3.6.1.4.1.2")}},
        FlagCase{"NewNodeChanged",
                 [](TMibNodes& m) { AddNew(m, QStringLiteral("1.3.6.1.4.1.2"), QStringLiteral("x"), "X"); },
                 {QStringLiteral("INSERT SNMP_NODES 1.3.6.1.4.1.2"), QStringLiteral("UPDATE SNMP_NODES 1.3.6.1.4.1.2")},
                 {Base, BaseObject, QStringLiteral("1.3.6.1.4.1.2")}},
        FlagCase{"NewNodeUnloadedBeforeSave",
                 [](TMibNodes& m) {
                     // The node is never stored, so marking it Deleted must remove it from the
                     // model without any DELETE statement.
                     TMibNode* n = AddNew(m, QStringLiteral("1.3.6.1.4.1.2"), QStringLiteral("x"), "X");
                     n->Deleted = true;
                 },
                 {},
                 {Base, BaseObject}},
        FlagCase{"StoredModuleUnloaded",
                 [](TMibNodes& m) { m.UnloadModule(QStringLiteral("BASE-MIB")); },
                 {QStringLiteral("DELETE MIB_MODULE_DEPENDENCIES BASE-MIB"),
                  QStringLiteral("DELETE MIB_MODULES BASE-MIB"),
                  QStringLiteral("DELETE MIB_MACROS BASE-MIB,BASE-MACRO"),
                  QStringLiteral("DELETE MIB_DATA_TYPES BASE-MIB,BaseType"),
                  QStringLiteral("DELETE SNMP_NODES ") + BaseObject, QStringLiteral("DELETE SNMP_NODES ") + Base},
                 {}},
        FlagCase{"NewModuleWithTwoDependencies",
                 [](TMibNodes& m) { AddModule(m, QStringLiteral("NEW-MIB"), QStringLiteral("SNMPv2-SMI,SNMPv2-TC")); },
                 {QStringLiteral("INSERT MIB_MODULES NEW-MIB"),
                  QStringLiteral("INSERT MIB_MODULE_DEPENDENCIES NEW-MIB,SNMPv2-SMI"),
                  QStringLiteral("INSERT MIB_MODULE_DEPENDENCIES NEW-MIB,SNMPv2-TC")},
                 {Base, BaseObject}},
        FlagCase{"NewMacrosLastToFirst",
                 [](TMibNodes& m) {
                     // Added as M1 then M2; the expected statements show the macro list walked
                     // from its end.
                     AddMacro(m, QStringLiteral("M1"), QStringLiteral("NEW-MIB"));
                     AddMacro(m, QStringLiteral("M2"), QStringLiteral("NEW-MIB"));
                 },
                 {QStringLiteral("INSERT MIB_MACROS NEW-MIB,M2"), QStringLiteral("INSERT MIB_MACROS NEW-MIB,M1")},
                 {Base, BaseObject}},
        FlagCase{"PredefinedDataTypeNeverWritten",
                 [](TMibNodes& m) {
                     // Items 0 and 1 are among the five predefined data types; setting New or
                     // Deleted on them must still produce no statement.
                     m.DataTypes.Items(0)->IsPredefined = true;
                     m.DataTypes.Items(0)->New = true;
                     m.DataTypes.Items(1)->IsPredefined = true;
                     m.DataTypes.Items(1)->Deleted = true;
                 },
                 {},
                 {Base, BaseObject}},
        FlagCase{"NewDataType",
                 [](TMibNodes& m) { AddDataType(m, QStringLiteral("T2"), QStringLiteral("BaseType"), "NEW-MIB"); },
                 {QStringLiteral("INSERT MIB_DATA_TYPES NEW-MIB,BaseType,T2")},
                 {Base, BaseObject}}),
    [](const testing::TestParamInfo<FlagCase>& p) { return std::string(p.param.Name); });

// removeDuplicates keeps the first-seen order of the distinct texts. This pins both the exact SQL
// of each store routine and the order in which the routines first run.
TEST_F(DbMibNodesTest, SaveMibNodes_UsesExactlyTheStoreStatements)
{
    StoreBase();
    Model.UnloadModule(QStringLiteral("BASE-MIB"));
    AddModule(Model, QStringLiteral("NEW-MIB"), QStringLiteral("BASE-MIB"));
    AddMacro(Model, QStringLiteral("NEW-MACRO"), QStringLiteral("NEW-MIB"));
    AddDataType(Model, QStringLiteral("NewType"), QStringLiteral("INTEGER"), QStringLiteral("NEW-MIB"));
    AddNew(Model, QStringLiteral("1.3.6.1.4.1.5"), QStringLiteral("n"), QStringLiteral("NEW-MIB"));
    SaveMibNodes(Model, Conn);
    QStringList texts = TracedSQL();
    texts.removeDuplicates();
    EXPECT_EQ(texts,
              QStringList({
                  QStringLiteral("DELETE FROM MIB_MODULE_DEPENDENCIES WHERE MODULENAME = :name and USERID = 0"),
                  QStringLiteral("DELETE FROM MIB_MODULES WHERE MODULENAME = :name and USERID = 0"),
                  QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values (:modname, 0)"),
                  QStringLiteral("INSERT INTO MIB_MODULE_DEPENDENCIES (MODULENAME, DEPENDSON, USERID) values "
                                 "(:modname, :depon, 0)"),
                  QStringLiteral("INSERT INTO MIB_MACROS (MODULENAME, USERID, NAME) values (:modname, 0, :name)"),
                  QStringLiteral("DELETE FROM MIB_MACROS WHERE MODULENAME = :modname and NAME = :name and USERID = 0"),
                  QStringLiteral("INSERT INTO MIB_DATA_TYPES (MODULENAME, USERID, BASICNAME, ASSIGNEDNAME) values "
                                 "(:modname, 0, :basname, :assname)"),
                  QStringLiteral("DELETE FROM MIB_DATA_TYPES WHERE MODULENAME = :name and ASSIGNEDNAME = :assname "
                                 "and USERID = 0"),
                  QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID) values (:oid, 0)"),
                  QStringLiteral("UPDATE SNMP_NODES SET PARENTID = :pid, NAME = :name, DESCRIPTION = :desc, SYNTAX = "
                                 ":syn, ACCESS = :acc, STATUS = :stat, MIBNAME = :mibname, DEFVAL = :defval, INDEXES "
                                 "= :indexes, MODULENAME = :modname, NODETYPE = :nt, DATATYPE = :dt WHERE OID = :oid "
                                 "and USERID = 0"),
                  QStringLiteral("DELETE FROM SNMP_NODES WHERE OID = :oid and USERID = 0"),
              }));
    // NODETYPE and DATATYPE go as integers, all else as text.
    for (const TQorStatement& s : Trace) {
        // Checks the variant type of every bound parameter across all traced statements, not only
        // the node updates.
        for (int i = 0; i < s.ParamNames.size(); ++i) {
            const bool integer = s.ParamNames[i] == QLatin1String("nt") || s.ParamNames[i] == QLatin1String("dt");
            EXPECT_EQ(s.ParamValues[i].typeId(), integer ? QMetaType::Int : QMetaType::QString)
                << s.ParamNames[i].toStdString();
        }
    }
}

// New without Changed writes only the INSERT, so every column other than OID and USERID stays
// NULL.
TEST_F(DbMibNodesTest, NewNodeNotChanged_LeavesAKeyOnlyRow)
{
    AddNew(Model, QStringLiteral("1.3.6.1"), QStringLiteral("internet"), QStringLiteral("X"))->Changed = false;
    SaveMibNodes(Model, Conn);
    EXPECT_EQ(Rows(QStringLiteral("SELECT OID, USERID, NAME, NODETYPE FROM SNMP_NODES")),
              QStringList{QStringLiteral("1.3.6.1|0|<null>|<null>")});
}

// The first save clears every New flag, so the second save has nothing to write, and the
// dependency row is not duplicated.
TEST_F(DbMibNodesTest, SavedTwice_SecondSaveIssuesNoStatement)
{
    AddModule(Model, QStringLiteral("A-MIB"), QStringLiteral("B-MIB"));
    AddMacro(Model, QStringLiteral("MAC"), QStringLiteral("A-MIB"));
    AddDataType(Model, QStringLiteral("T"), QStringLiteral("INTEGER"), QStringLiteral("A-MIB"));
    AddNew(Model, QStringLiteral("1.3.6.1.4.1.7"), QStringLiteral("a"), QStringLiteral("A-MIB"));
    SaveMibNodes(Model, Conn);
    Trace.clear();
    SaveMibNodes(Model, Conn);
    EXPECT_EQ(TracedSQL(), QStringList());
    EXPECT_EQ(Count(QStringLiteral("MIB_MODULES")), 1);
    EXPECT_EQ(Count(QStringLiteral("MIB_MODULE_DEPENDENCIES")), 1);
    EXPECT_FALSE(Model.Modules.Items(0)->New);
}

// The unload deletes the old rows and the re-added module and node insert new ones within the same
// save. The re-added node reuses the Base OID with a new name.
TEST_F(DbMibNodesTest, ModuleUnloadedAndLoadedAgain_OneSaveReplacesIt)
{
    StoreBase();
    Model.UnloadModule(QStringLiteral("BASE-MIB"));
    AddModule(Model, QStringLiteral("BASE-MIB"), QStringLiteral("SNMPv2-TC"));
    AddNew(Model, Base, QStringLiteral("base2"), QStringLiteral("BASE-MIB"));
    SaveMibNodes(Model, Conn);
    // The deleted entry is gone from the list, so a later save cannot delete the new rows again.
    ASSERT_EQ(Model.Modules.Count(), 1);
    EXPECT_FALSE(Model.Modules.Items(0)->Deleted);
    Trace.clear();
    SaveMibNodes(Model, Conn);
    EXPECT_EQ(TracedSQL(), QStringList());

    TMibNodes reloaded;
    LoadMibNodes(reloaded, Conn);
    ASSERT_EQ(reloaded.Modules.Count(), 1);
    EXPECT_EQ(reloaded.Modules.Items(0)->DependsOn, QStringLiteral("SNMPv2-TC"));
    EXPECT_EQ(Keys(reloaded).mid(2), QStringList{Base});
    EXPECT_EQ(reloaded.GetNodeByOID(Base)->Name, QStringLiteral("base2"));
}

// ---- all or nothing ----

TEST_F(DbMibNodesTest, FailingNode_RollsBackEverythingAndKeepsTheModel)
{
    // Mixes an update, a new module, macro and nodes, a bad node and an unstored deleted node, so
    // the rollback covers every kind of statement.
    StoreBase();
    Model.GetNodeByOID(BaseObject)->Changed = true;
    Model.GetNodeByOID(BaseObject)->Name = QStringLiteral("renamed");
    AddModule(Model, QStringLiteral("NEW-MIB"), QStringLiteral("SNMPv2-SMI"));
    AddMacro(Model, QStringLiteral("NEW-MACRO"), QStringLiteral("NEW-MIB"));
    AddNew(Model, QStringLiteral("1.3.6.1.4.1.9"), QStringLiteral("fine"), QStringLiteral("NEW-MIB"));
    TMibNode* bad = AddNew(Model, QStringLiteral("1.3.6.1.4.1.8"), QStringLiteral("bad"), QStringLiteral("NEW-MIB"));
    bad->Access = QString(40, QLatin1Char('a')); // ACCESS holds 31 characters
    TMibNode* gone = AddNew(Model, QStringLiteral("1.3.6.1.4.1.10"), QStringLiteral("gone"), QStringLiteral("X"));
    gone->Deleted = true;
    // Snapshots of the model and the rows, compared after the failure: neither the flags nor the
    // database may show partial work.
    const QStringList before = Dump(Model);
    const QStringList rowsBefore = Rows(QStringLiteral("SELECT OID, NAME FROM SNMP_NODES ORDER BY OID"));

    try {
        SaveMibNodes(Model, Conn);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("string right truncation"))) << e.Message().toStdString();
    }
    // The failed save must not leave a transaction open on the shared connection.
    EXPECT_FALSE(Conn.InTransaction());
    EXPECT_EQ(Dump(Model), before);
    EXPECT_EQ(Rows(QStringLiteral("SELECT OID, NAME FROM SNMP_NODES ORDER BY OID")), rowsBefore);
    EXPECT_EQ(Rows(QStringLiteral("SELECT MODULENAME FROM MIB_MODULES")), QStringList{QStringLiteral("BASE-MIB")});
    EXPECT_EQ(Count(QStringLiteral("MIB_MODULE_DEPENDENCIES")), 1);
    EXPECT_EQ(Count(QStringLiteral("MIB_MACROS")), 1);

    // Mended, the same model saves completely.
    bad->Access = QStringLiteral("read-only");
    // Four nodes: Base, the renamed BaseObject, fine and bad. gone was never stored and is removed
    // from the model only now that a save has succeeded.
    SaveMibNodes(Model, Conn);
    EXPECT_EQ(Count(QStringLiteral("SNMP_NODES")), 4);
    EXPECT_EQ(Model.IndexOf(QStringLiteral("1.3.6.1.4.1.10")), -1);
}

// Unlike a failing node, a data type that fails to insert does not abort the save: the others and
// the node are still written, and only the bad entry keeps New.
TEST_F(DbMibNodesTest, FailingDataType_IsSkippedAndKeepsItsFlag)
{
    AddDataType(Model, QStringLiteral("Good1"), QStringLiteral("INTEGER"), QStringLiteral("M"));
    TDataTypeAssignment* bad = AddDataType(Model, QString(300, QLatin1Char('T')), QStringLiteral("INTEGER"), "M");
    AddDataType(Model, QStringLiteral("Good2"), QStringLiteral("INTEGER"), QStringLiteral("M"));
    AddNew(Model, QStringLiteral("1.3.6.1.4.1.3"), QStringLiteral("n"), QStringLiteral("M"));
    SaveMibNodes(Model, Conn);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ASSIGNEDNAME FROM MIB_DATA_TYPES ORDER BY 1")),
              QStringList({QStringLiteral("Good1"), QStringLiteral("Good2")}));
    EXPECT_TRUE(bad->New);
    // Items(5) is Good1, the first entry after the five predefined data types.
    EXPECT_FALSE(Model.DataTypes.Items(5)->New);
    EXPECT_EQ(Count(QStringLiteral("SNMP_NODES")), 1);
}

// A table that rejects deletions stands for any statement failing half-way.
TEST_F(DbMibNodesTest, ClearMibDatabase_FailingTable_KeepsAllRows)
{
    // A SYSDBA connection creates an exception and a BEFORE DELETE trigger on SNMP_NODES. That
    // table is cleared last, so all four earlier deletes must be rolled back for the counts below
    // to hold.
    StoreBase();
    TQorConnection admin;
    Manager.ApplyConnectionString(Db.ConnectionString(QStringLiteral("SYSDBA"), QString()), admin);
    admin.SetConnected(true);
    Exec(QStringLiteral("CREATE EXCEPTION E_KEEP 'nodes stay'"), &admin);
    Exec(QStringLiteral("GRANT USAGE ON EXCEPTION E_KEEP TO PUBLIC"), &admin);
    Exec(QStringLiteral("CREATE TRIGGER T_KEEP FOR SNMP_NODES BEFORE DELETE AS BEGIN EXCEPTION E_KEEP; END"), &admin);
    admin.SetConnected(false);
    // Reconnecting Conn so that it works with the newly created trigger.
    Conn.SetConnected(false);
    Conn.SetConnected(true);

    try {
        ClearMibDatabase(Conn);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("nodes stay"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("MIB_MODULE_DEPENDENCIES")), 1);
    EXPECT_EQ(Count(QStringLiteral("MIB_DATA_TYPES")), 1);
    EXPECT_EQ(Count(QStringLiteral("MIB_MACROS")), 1);
    EXPECT_EQ(Count(QStringLiteral("MIB_MODULES")), 1);
    EXPECT_EQ(Count(QStringLiteral("SNMP_NODES")), 2);
}

TEST_F(DbMibNodesTest, ClearMibDatabase_EmptiesTheMibTablesOnly)
{
    // A row in SNMPPROFILES shows that tables outside the MIB set are left alone.
    StoreBase();
    Exec(QStringLiteral("INSERT INTO SNMPPROFILES (ID) values (1)"));
    ClearMibDatabase(Conn);
    EXPECT_EQ(TracedSQL(),
              QStringList({QStringLiteral("DELETE FROM MIB_MODULE_DEPENDENCIES"),
                           QStringLiteral("DELETE FROM MIB_DATA_TYPES"), QStringLiteral("DELETE FROM MIB_MACROS"),
                           QStringLiteral("DELETE FROM MIB_MODULES"), QStringLiteral("DELETE FROM SNMP_NODES")}));
    for (const char* table : {"MIB_MODULE_DEPENDENCIES", "MIB_DATA_TYPES", "MIB_MACROS", "MIB_MODULES", "SNMP_NODES"})
        EXPECT_EQ(Count(QString::fromLatin1(table)), 0) << table;
    EXPECT_EQ(Count(QStringLiteral("SNMPPROFILES")), 1);
    // The model is the caller's to reset.
    EXPECT_EQ(Model.Count(), 4);
}

// ---- load details ----

TEST_F(DbMibNodesTest, LoadDependencies_CaseDuplicatesMergedAndOrphansIgnored)
{
    // Rows are written directly to the tables. The dependency spelled 'snmpv2-smi' must merge into
    // the 'SNMPv2-SMI' spelling inserted before it, and the dependency of the module NOT-LOADED
    // must not create a module.
    Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('IF-MIB', 0)"));
    Exec(QStringLiteral("INSERT INTO MIB_MODULES (MODULENAME, USERID) values ('OTHER', 5)"));
    Exec(QStringLiteral("INSERT INTO MIB_MODULE_DEPENDENCIES (MODULENAME, DEPENDSON, USERID) values "
                        "('IF-MIB', 'SNMPv2-SMI', 0)"));
    Exec(QStringLiteral("INSERT INTO MIB_MODULE_DEPENDENCIES (MODULENAME, DEPENDSON, USERID) values "
                        "('IF-MIB', 'snmpv2-smi', 0)"));
    Exec(QStringLiteral("INSERT INTO MIB_MODULE_DEPENDENCIES (MODULENAME, DEPENDSON, USERID) values "
                        "('IF-MIB', 'SNMPv2-TC', 0)"));
    Exec(QStringLiteral("INSERT INTO MIB_MODULE_DEPENDENCIES (MODULENAME, DEPENDSON, USERID) values "
                        "('NOT-LOADED', 'SNMPv2-TC', 0)"));
    LoadMibNodes(Model, Conn);
    // Modules are read without a USERID condition.
    ASSERT_EQ(Model.Modules.Count(), 2);
    const TMibModule* ifMib = Model.Modules.GetModule(QStringLiteral("IF-MIB"));
    ASSERT_NE(ifMib, nullptr);
    EXPECT_EQ(ifMib->DependsOn, QStringLiteral("SNMPv2-SMI,SNMPv2-TC"));
    EXPECT_FALSE(ifMib->New);
    EXPECT_EQ(Model.Modules.GetModule(QStringLiteral("OTHER"))->DependsOn, QString());
}

// Rows are inserted out of key order, and the load must put them in key order. The row with USERID
// 3 must not replace the USERID 0 row with the same OID.
TEST_F(DbMibNodesTest, LoadNodes_UnorderedRowsNullTypesAndOtherUsers)
{
    // Inserted out of key order; the row of user 3 is not ours.
    for (const char* oid : {"1.3.6.1.2", "1.3.6.10", "1.3.6.1", "1.3", "1.3.6.1.2.1", "1.3.6"})
        Exec(QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID, NAME) values ('%1', 0, 'n%1')")
                 .arg(QString::fromLatin1(oid)));
    Exec(QStringLiteral("INSERT INTO SNMP_NODES (OID, USERID, NAME) values ('1.3.6.1', 3, 'other')"));
    // The expectations below show NODETYPE 3 loading as ntTrap and DATATYPE 1 as dtSequence; the
    // other rows leave both columns NULL.
    Exec(QStringLiteral("UPDATE SNMP_NODES SET NODETYPE = 3, DATATYPE = 1 WHERE OID = '1.3.6'"));
    const qint32 maxBefore = Model.MaxID;
    LoadMibNodes(Model, Conn);
    EXPECT_EQ(Keys(Model), QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1.3"),
                                        QStringLiteral("1.3.6"), QStringLiteral("1.3.6.1"), QStringLiteral("1.3.6.1.2"),
                                        QStringLiteral("1.3.6.1.2.1"), QStringLiteral("1.3.6.10")}));
    EXPECT_EQ(Model.GetNodeByOID(QStringLiteral("1.3.6.1"))->Name, QStringLiteral("n1.3.6.1"));
    EXPECT_EQ(Model.GetNodeByOID(QStringLiteral("1.3.6"))->NodeType, ntTrap);
    EXPECT_EQ(Model.GetNodeByOID(QStringLiteral("1.3.6"))->DataType, dtSequence);
    // A NULL NODETYPE loads as ntUnknown, and a NULL PARENTID as an empty string.
    EXPECT_EQ(Model.GetNodeByOID(QStringLiteral("1.3"))->NodeType, ntUnknown);
    EXPECT_EQ(Model.GetNodeByOID(QStringLiteral("1.3"))->ParentID, QString());
    // Clear keeps MaxID running: predefined two, then one ID per row in key order.
    EXPECT_EQ(Model.GetNodeByOID(QStringLiteral("1.3"))->ID, maxBefore + 3);
    EXPECT_EQ(Model.MaxID, maxBefore + 8);
    EXPECT_TRUE(Model.Nodes(0)->IsPredefined);
}

TEST_F(DbMibNodesTest, LoadMacrosAndDataTypes)
{
    Exec(QStringLiteral("INSERT INTO MIB_MACROS (MODULENAME, USERID, NAME) values ('SNMPv2-SMI', 0, 'OBJECT-TYPE')"));
    Exec(QStringLiteral("INSERT INTO MIB_DATA_TYPES (MODULENAME, USERID, BASICNAME, ASSIGNEDNAME) values "
                        "('SNMPv2-TC', 0, 'OCTET STRING', 'DisplayString')"));
    LoadMibNodes(Model, Conn);
    ASSERT_EQ(Model.Macros.Count(), 1);
    EXPECT_EQ(Model.Macros.Items(0)->Name, QStringLiteral("OBJECT-TYPE"));
    EXPECT_EQ(Model.Macros.Items(0)->ModuleName, QStringLiteral("SNMPv2-SMI"));
    // Six: the five predefined data types plus DisplayString from the table.
    ASSERT_EQ(Model.DataTypes.Count(), 6);
    EXPECT_EQ(Model.DataTypes.GetBasicDataType(QStringLiteral("DisplayString")), QStringLiteral("OCTET STRING"));
    EXPECT_FALSE(Model.DataTypes.Items(5)->New);
}
