// The MIB model: keys and look-ups, OID to name paths, unloading, dependencies, data-type chains, field limits.
#include "ToolsMIB.h"

#include <gtest/gtest.h>

namespace {

// A model holding iso.org.dod.internet.mgmt.mib-2.system.sysDescr as stored nodes of module M.
class MibModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // names and oids are parallel arrays: entry i of one pairs with entry i of the other, so
        // both must keep the same length and order, and each parent comes before its child.
        const char* names[] = {"org", "dod", "internet", "mgmt", "mib-2", "system", "sysDescr"};
        const char* oids[] = {"1.3",         "1.3.6",         "1.3.6.1",        "1.3.6.1.2",
                              "1.3.6.1.2.1", "1.3.6.1.2.1.1", "1.3.6.1.2.1.1.1"};
        // AddNode leaves New false, so these seven nodes count as stored rather than newly loaded;
        // with the two predefined keys "0" and "1" the fixture holds nine nodes, which the unload
        // test counts as 2 + 7.
        for (size_t i = 0; i < std::size(names); ++i) {
            TMibNode* n = Nodes.AddNode(QString::fromLatin1(oids[i]));
            n->Name = QString::fromLatin1(names[i]);
            n->ModuleName = QStringLiteral("M");
        }
        TMibModule* m = Nodes.Modules.Add();
        m->Name = QStringLiteral("M");
    }

    // Add sets New and Changed together from isNew, so one flag marks a node as loaded in this
    // session; UnloadModule drops such nodes but only marks stored ones.
    TMibNode* Add(const QString& oid, const QString& name, const QString& module, bool isNew)
    {
        TMibNode* n = Nodes.AddNode(oid);
        n->Name = name;
        n->ModuleName = module;
        n->New = isNew;
        n->Changed = isNew;
        return n;
    }

    // Keys collects the keys in index order, so the result shows the order the list keeps them in.
    QStringList Keys() const
    {
        QStringList keys;
        for (int i = 0; i < Nodes.Count(); ++i)
            keys << Nodes.Keys(i);
        return keys;
    }

    TMibNodes Nodes;
};

// A fresh TMibNodes holds key "1" for iso, with ID -1 and ParentID "none", and key "0" for an
// ntNull node with ID 0; MaxID starts at 0, so the first AddNode gives ID 1. It starts with five
// data types and no macros or modules.
TEST(MibNodesCreate, HoldsThePredefinedNodes)
{
    TMibNodes nodes;
    ASSERT_EQ(nodes.Count(), 2);
    EXPECT_EQ(nodes.Keys(0), QStringLiteral("0"));
    EXPECT_EQ(nodes.Keys(1), QStringLiteral("1"));
    EXPECT_EQ(nodes.Nodes(0)->ID, 0);
    EXPECT_EQ(nodes.Nodes(1)->ID, -1);
    EXPECT_EQ(nodes.MaxID, 0);
    EXPECT_EQ(nodes.Nodes(1)->Name, QStringLiteral("iso"));
    EXPECT_EQ(nodes.Nodes(1)->ParentID, QStringLiteral("none"));
    EXPECT_EQ(nodes.Nodes(0)->NodeType, ntNull);
    EXPECT_TRUE(nodes.Nodes(0)->IsPredefined);
    EXPECT_FALSE(nodes.Nodes(1)->New);
    EXPECT_FALSE(nodes.Nodes(1)->Changed);
    EXPECT_EQ(nodes.DataTypes.Count(), 5);
    EXPECT_EQ(nodes.DataTypes.Items(3)->BasicName, QStringLiteral("OCTET STRING"));
    EXPECT_EQ(nodes.Macros.Count(), 0);
    EXPECT_EQ(nodes.Modules.Count(), 0);
}

TEST_F(MibModelTest, KeysSortAsTextWithParentsFirst)
{
    Add(QStringLiteral("1.3.6.1.2.1.10"), QStringLiteral("transmission"), QStringLiteral("M"), true);
    Add(QStringLiteral("1.3.6.1.2.1.2"), QStringLiteral("interfaces"), QStringLiteral("M"), true);
    Add(QStringLiteral("1.3.6.10"), QStringLiteral("x"), QStringLiteral("M"), true);
    const QStringList keys = Keys();
    EXPECT_LT(keys.indexOf(QStringLiteral("1.3.6.1")), keys.indexOf(QStringLiteral("1.3.6.1.2")));
    EXPECT_LT(keys.indexOf(QStringLiteral("1.3.6.1.2")), keys.indexOf(QStringLiteral("1.3.6.10")));
    EXPECT_LT(keys.indexOf(QStringLiteral("1.3.6.1.2.1.10")), keys.indexOf(QStringLiteral("1.3.6.1.2.1.2")));
    QStringList sorted = keys;
    // Re-sorting with CompareText and getting the same list shows the stored order is CompareText
    // order for every key, not only the three pairs checked above.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
    EXPECT_EQ(keys, sorted);
}

// The duplicate is rejected before an ID is taken, so Count and MaxID stay as they were and a
// caller can catch the exception and go on with the model unchanged.
TEST_F(MibModelTest, DuplicateKeyRaisesAndChangesNothing)
{
    const int count = Nodes.Count();
    const qint32 maxId = Nodes.MaxID;
    try {
        Nodes.AddNode(QStringLiteral("1.3.6"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
    }
    EXPECT_EQ(Nodes.Count(), count);
    EXPECT_EQ(Nodes.MaxID, maxId);
}

// Keys compare ignoring case both on insert and on lookup: "IFTABLE" clashes with "ifTable" and
// "iftable" finds it. Name lookup differs and is case-sensitive.
TEST_F(MibModelTest, KeysIgnoreCase)
{
    Nodes.AddNode(QStringLiteral("ifTable"));
    EXPECT_THROW(Nodes.AddNode(QStringLiteral("IFTABLE")), Exception);
    EXPECT_NE(Nodes.GetNodeByOID(QStringLiteral("iftable")), nullptr);
}

// AddNode gives the new node MaxID + 1 and stores that back in MaxID; only OID and ID are set, so
// callers fill Name and the flags themselves.
TEST_F(MibModelTest, AddNodeGivesRisingIds)
{
    const qint32 before = Nodes.MaxID;
    TMibNode* n = Nodes.AddNode(QStringLiteral("1.3.6.1.4"));
    EXPECT_EQ(n->ID, before + 1);
    EXPECT_EQ(Nodes.MaxID, before + 1);
    EXPECT_EQ(n->OID, QStringLiteral("1.3.6.1.4"));
    EXPECT_TRUE(n->Name.isEmpty());
    EXPECT_FALSE(n->New);
}

// The Deleted node stays in the list, yet both lookups return null for it; an OID with no key also
// gives null rather than an exception.
TEST_F(MibModelTest, LookupsSkipDeletedNodes)
{
    TMibNode* n = Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(Nodes.GetNodeByName(QStringLiteral("system")), n);
    n->Deleted = true;
    EXPECT_EQ(Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1")), nullptr);
    EXPECT_EQ(Nodes.GetNodeByName(QStringLiteral("system")), nullptr);
    EXPECT_EQ(Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.9")), nullptr);
}

// With two nodes named "dup", GetNodeByName returns the one whose key sorts lower: "1.3.6.1.10"
// precedes "1.3.6.1.9" as text, so the node added second wins. Names match case-sensitively, so
// "SYSDESCR" misses sysDescr.
TEST_F(MibModelTest, GetNodeByNameTakesLowestKeyAndCaseCounts)
{
    Add(QStringLiteral("1.3.6.1.9"), QStringLiteral("dup"), QStringLiteral("A"), true);
    TMibNode* first = Add(QStringLiteral("1.3.6.1.10"), QStringLiteral("dup"), QStringLiteral("B"), true);
    EXPECT_EQ(Nodes.GetNodeByName(QStringLiteral("dup")), first);
    EXPECT_EQ(Nodes.GetNodeByName(QStringLiteral("SYSDESCR")), nullptr);
}

// Name labels the generated test; OID2MIB must turn Oid into Expected.
struct Oid2MibCase {
    const char* Name;
    QString Oid;
    QString Expected;
};

// Deriving from the fixture gives each case the nine-node model built in SetUp.
class Oid2MibTest : public MibModelTest, public testing::WithParamInterface<Oid2MibCase> {};

TEST_P(Oid2MibTest, BuildsNamePath)
{
    EXPECT_EQ(Nodes.OID2MIB(GetParam().Oid), GetParam().Expected);
}

// Each arc becomes the name of the node keyed by the OID prefix ending there. The trailing ".0"
// has no node and stays a number, an arc holding a space is quoted, as "10 7" shows, and the empty
// OID gives the empty string.
INSTANTIATE_TEST_SUITE_P(Cases, Oid2MibTest,
                         testing::Values(Oid2MibCase{"Root", "1", "iso"}, Oid2MibCase{"Empty", "", ""},
                                         Oid2MibCase{"Scalar", "1.3.6.1.2.1.1.1",
                                                     "iso.org.dod.internet.mgmt.mib-2.system.sysDescr"},
                                         Oid2MibCase{"InstanceArc", "1.3.6.1.2.1.1.1.0",
                                                     "iso.org.dod.internet.mgmt.mib-2.system.sysDescr.0"},
                                         Oid2MibCase{"ArcWithSpaceIsQuoted", "1.3.6.1.2.1.10 7",
                                                     "iso.org.dod.internet.mgmt.mib-2.\"10 7\""}),
                         [](const testing::TestParamInfo<Oid2MibCase>& p) { return std::string(p.param.Name); });

// With only iso present, a missing node is allowed for the last arc ("1.3" gives "iso.3") but not
// for an earlier arc: in "1.3.6" the arc "3" has no node, so OID2MIB raises. OID2MIBSafe returns
// the input OID unchanged instead.
TEST(Oid2MibOnlyIso, LastArcMayLackANode)
{
    TMibNodes nodes;
    EXPECT_EQ(nodes.OID2MIB(QStringLiteral("1.3")), QStringLiteral("iso.3"));
    try {
        nodes.OID2MIB(QStringLiteral("1.3.6"));
        FAIL() << "no exception";
    } catch (const EMibNodeNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to convert OID to MIB name: 1.3.6"));
    }
    EXPECT_EQ(nodes.OID2MIBSafe(QStringLiteral("1.3.6")), QStringLiteral("1.3.6"));
}

// Assign copies nodes, macros, data types and modules into new objects with the same keys and IDs,
// so editing the copy leaves the source untouched.
TEST_F(MibModelTest, AssignMakesADeepCopy)
{
    Nodes.Macros.Add()->Name = QStringLiteral("OBJECT-TYPE");
    TDataTypeAssignment* t = Nodes.DataTypes.Add();
    t->BasicName = QStringLiteral("OCTET STRING");
    t->Assignment = QStringLiteral("DisplayString");
    Nodes.Modules.Items(0)->DependsOn = QStringLiteral("SNMPv2-SMI");
    TMibNode* n = Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1"));
    n->Changed = true;
    n->Syntax = QStringLiteral("DisplayString (SIZE (0..255))");

    TMibNodes copy;
    copy.Assign(Nodes);
    ASSERT_EQ(copy.Count(), Nodes.Count());
    for (int i = 0; i < Nodes.Count(); ++i) {
        EXPECT_EQ(copy.Keys(i), Nodes.Keys(i));
        EXPECT_EQ(copy.Nodes(i)->ID, Nodes.Nodes(i)->ID);
        EXPECT_NE(copy.Nodes(i), Nodes.Nodes(i));
    }
    // In the fixture MaxID is 7 after seven AddNode calls and Count is 9, so the copy's MaxID is
    // 16 while the copied IDs keep their values 1 to 7, and IDs the copy hands out next stay above
    // every copied one.
    EXPECT_EQ(copy.MaxID, Nodes.MaxID + Nodes.Count());
    EXPECT_EQ(copy.Macros.Count(), 1);
    // The five predefined types plus DisplayString make six: Assign replaces the copy's own five
    // rather than appending to them.
    EXPECT_EQ(copy.DataTypes.Count(), 6);
    EXPECT_EQ(copy.Modules.Items(0)->DependsOn, QStringLiteral("SNMPv2-SMI"));
    TMibNode* c = copy.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1"));
    EXPECT_TRUE(c->Changed);
    EXPECT_EQ(c->Syntax, n->Syntax);
    c->Name = QStringLiteral("changed");
    EXPECT_EQ(n->Name, QStringLiteral("sysDescr"));
}

// Clear empties nodes and macros and resets data types to the five predefined, but keeps modules
// and MaxID, so IDs given after Clear do not repeat earlier ones. Even the predefined nodes go;
// AddPredefined brings back the two.
TEST_F(MibModelTest, ClearKeepsModulesAndMaxId)
{
    Nodes.Macros.Add()->Name = QStringLiteral("X");
    Nodes.DataTypes.Add()->Assignment = QStringLiteral("Y");
    const qint32 maxId = Nodes.MaxID;
    Nodes.Clear();
    EXPECT_EQ(Nodes.Count(), 0);
    EXPECT_EQ(Nodes.Macros.Count(), 0);
    EXPECT_EQ(Nodes.DataTypes.Count(), 5);
    EXPECT_EQ(Nodes.Modules.Count(), 1);
    EXPECT_EQ(Nodes.MaxID, maxId);
    Nodes.AddPredefined();
    EXPECT_EQ(Nodes.Count(), 2);
}

// Unloading a module whose nodes were stored keeps each node under the key OID + "-DELETED" with
// Deleted set and the same OID and ID. The plain key is freed for a reload, Count stays at nine,
// and the module is marked Deleted, so ModuleLoaded is false.
TEST_F(MibModelTest, UnloadStoredModuleRekeysNodesForTheStore)
{
    TMibNode* before = Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1"));
    const qint32 id = before->ID;
    Nodes.UnloadModule(QStringLiteral("M"));

    EXPECT_EQ(Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1")), nullptr);
    const int i = Nodes.IndexOf(QStringLiteral("1.3.6.1.2.1.1.1-DELETED"));
    ASSERT_GE(i, 0);
    const TMibNode* kept = Nodes.Nodes(i);
    EXPECT_TRUE(kept->Deleted);
    EXPECT_EQ(kept->OID, QStringLiteral("1.3.6.1.2.1.1.1"));
    EXPECT_EQ(kept->ID, id);
    EXPECT_EQ(Nodes.Count(), 2 + 7);
    EXPECT_TRUE(Nodes.Modules.Items(0)->Deleted);
    EXPECT_FALSE(Nodes.ModuleLoaded(QStringLiteral("M")));

    // Loading the module again adds fresh nodes under the plain keys.
    TMibNode* again = Add(QStringLiteral("1.3.6.1.2.1.1.1"), QStringLiteral("sysDescr"), QStringLiteral("M"), true);
    EXPECT_EQ(Nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1")), again);
}

// A module with New set is removed outright, together with its new nodes, macros and data types;
// no "-DELETED" key is left and the data-type index forgets "T".
TEST_F(MibModelTest, UnloadNewModuleRemovesEverything)
{
    TMibModule* m = Nodes.Modules.Add();
    m->Name = QStringLiteral("NEW-MIB");
    m->New = true;
    Add(QStringLiteral("1.3.6.1.4"), QStringLiteral("private"), QStringLiteral("NEW-MIB"), true);
    TMibMacro* macro = Nodes.Macros.Add();
    macro->Name = QStringLiteral("OBJECT-TYPE");
    macro->ModuleName = QStringLiteral("NEW-MIB");
    macro->New = true;
    TDataTypeAssignment* t = Nodes.DataTypes.Add();
    t->Assignment = QStringLiteral("T");
    t->BasicName = QStringLiteral("INTEGER");
    t->ModuleName = QStringLiteral("NEW-MIB");
    t->New = true;
    const int count = Nodes.Count();

    Nodes.UnloadModule(QStringLiteral("NEW-MIB"));
    // Only the one node of NEW-MIB goes; the nodes of module M remain.
    EXPECT_EQ(Nodes.Count(), count - 1);
    EXPECT_EQ(Nodes.IndexOf(QStringLiteral("1.3.6.1.4-DELETED")), -1);
    EXPECT_EQ(Nodes.Modules.Count(), 1);
    EXPECT_EQ(Nodes.Macros.Count(), 0);
    EXPECT_EQ(Nodes.DataTypes.Count(), 5);
    EXPECT_FALSE(Nodes.DataTypes.KnownDataType(QStringLiteral("T")));
}

// Stored macros and data types of an unloaded module stay in their lists with Deleted set, so
// their counts do not drop.
TEST_F(MibModelTest, UnloadStoredItemsKeepsThemMarked)
{
    TMibMacro* macro = Nodes.Macros.Add();
    macro->Name = QStringLiteral("OBJECT-TYPE");
    macro->ModuleName = QStringLiteral("M");
    TDataTypeAssignment* t = Nodes.DataTypes.Add();
    t->Assignment = QStringLiteral("T");
    t->ModuleName = QStringLiteral("M");
    Nodes.UnloadModule(QStringLiteral("M"));
    ASSERT_EQ(Nodes.Macros.Count(), 1);
    EXPECT_TRUE(Nodes.Macros.Items(0)->Deleted);
    ASSERT_EQ(Nodes.DataTypes.Count(), 6);
    EXPECT_TRUE(Nodes.DataTypes.Items(5)->Deleted);
    // Macro and data-type look-ups do not skip deleted entries.
    EXPECT_TRUE(Nodes.MacroRegistered(QStringLiteral("OBJECT-TYPE")));
    EXPECT_TRUE(Nodes.DataTypeRegistered(QStringLiteral("T")));
}

// UnloadModule marks only the entry with the higher index among modules sharing the name; the
// earlier entry stays unmarked.
TEST(ModuleUnloadTest, OnlyTheLastModuleOfThatNameIsMarked)
{
    TMibNodes nodes;
    for (int i = 0; i < 2; ++i)
        nodes.Modules.Add()->Name = QStringLiteral("A");
    nodes.UnloadModule(QStringLiteral("A"));
    EXPECT_FALSE(nodes.Modules.Items(0)->Deleted);
    EXPECT_TRUE(nodes.Modules.Items(1)->Deleted);
}

// SNMPv2-SMI imports nothing, SNMPv2-TC imports it, IF-MIB imports both and OTHER stands alone;
// DependsOn holds comma-separated module names.
class DependencyTest : public testing::Test {
protected:
    void SetUp() override
    {
        AddModule("SNMPv2-SMI", "");
        AddModule("SNMPv2-TC", "SNMPv2-SMI");
        AddModule("IF-MIB", "SNMPv2-TC,SNMPv2-SMI");
        AddModule("OTHER", "");
    }
    void AddModule(const char* name, const char* deps)
    {
        TMibModule* m = Modules.Add();
        m->Name = QString::fromLatin1(name);
        m->DependsOn = QString::fromLatin1(deps);
    }
    TMibModuleList Modules;
};

// IF-MIB depends on SNMPv2-SMI both directly and through SNMPv2-TC, yet it is listed once; names
// follow module-list order and are joined by commas. A module that nothing imports gives an empty
// string.
TEST_F(DependencyTest, DependantsAreTransitiveInListOrder)
{
    EXPECT_EQ(Modules.GetDependantList(QStringLiteral("SNMPv2-SMI")), QStringLiteral("SNMPv2-TC,IF-MIB"));
    EXPECT_EQ(Modules.GetDependantList(QStringLiteral("IF-MIB")), QString());
}

// Each import is followed before the next one: SNMPv2-TC leads to SNMPv2-SMI, so the direct import
// of SNMPv2-SMI is already in deps and is not added again.
TEST_F(DependencyTest, DependencyListIsDepthFirstWithoutDuplicates)
{
    QString deps;
    Modules.GetDependencyList(QStringLiteral("IF-MIB"), deps);
    EXPECT_EQ(deps, QStringLiteral("SNMPv2-TC,SNMPv2-SMI"));
}

// Making SNMPv2-SMI import IF-MIB closes the loop SMI, IF-MIB, TC, SMI. The walk skips names
// already in deps, so it ends, and the start module appears last because the loop reaches it.
TEST_F(DependencyTest, CyclesEnd)
{
    Modules.Items(0)->DependsOn = QStringLiteral("IF-MIB");
    QString deps;
    Modules.GetDependencyList(QStringLiteral("SNMPv2-SMI"), deps);
    EXPECT_EQ(deps, QStringLiteral("IF-MIB,SNMPv2-TC,SNMPv2-SMI"));
}

// Walking dependencies requires every imported module to be in the list; a missing one raises, and
// the message names it.
TEST_F(DependencyTest, DependencyListRaisesForAModuleNotLoaded)
{
    AddModule("BROKEN", "NOT-LOADED");
    QString deps;
    try {
        Modules.GetDependencyList(QStringLiteral("BROKEN"), deps);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Internal error. Unable to find module reference: NOT-LOADED"));
    }
}

// Dependants match on names in DependsOn, so an import of an absent module does not stop the
// search: BROKEN is listed for NOT-LOADED, and for SNMPv2-SMI through SNMPv2-TC.
TEST_F(DependencyTest, DependantsIgnoreImportsOfModulesNotLoaded)
{
    AddModule("BROKEN", "NOT-LOADED,SNMPv2-TC");
    EXPECT_EQ(Modules.GetDependantList(QStringLiteral("SNMPv2-SMI")), QStringLiteral("SNMPv2-TC,IF-MIB,BROKEN"));
    EXPECT_EQ(Modules.GetDependantList(QStringLiteral("NOT-LOADED")), QStringLiteral("BROKEN"));
}

// A module marked Deleted is neither listed nor followed: with IF-MIB and SNMPv2-TC both marked,
// nothing is left that reaches SNMPv2-SMI.
TEST_F(DependencyTest, UnloadedModulesAreNobodysDependants)
{
    // An unloaded module stays in the list, marked, until the store deletes it.
    Modules.Items(2)->Deleted = true; // IF-MIB
    EXPECT_EQ(Modules.GetDependantList(QStringLiteral("SNMPv2-SMI")), QStringLiteral("SNMPv2-TC"));
    Modules.Items(1)->Deleted = true; // SNMPv2-TC, which IF-MIB imported from
    EXPECT_EQ(Modules.GetDependantList(QStringLiteral("SNMPv2-SMI")), QString());
}

// RegisterDependency appends a name only if it is not already present ignoring case, joins names
// with commas and quotes a name containing a space; DependencyExists also ignores case.
TEST(ModuleTest, RegisterDependencyOnceIgnoringCase)
{
    TMibModule m;
    m.RegisterDependency(QStringLiteral("SNMPv2-SMI"));
    m.RegisterDependency(QStringLiteral("snmpv2-smi"));
    m.RegisterDependency(QStringLiteral("MY MIB"));
    EXPECT_EQ(m.DependsOn, QStringLiteral("SNMPv2-SMI,\"MY MIB\""));
    EXPECT_TRUE(m.DependencyExists(QStringLiteral("SNMPV2-SMI")));
}

// Register appends one assignment after the five predefined data types, so the first one
// registered sits at index 5.
class DataTypeTest : public testing::Test {
protected:
    void Register(const char* assignment, const char* basic)
    {
        TDataTypeAssignment* t = Types.Add();
        t->Assignment = QString::fromLatin1(assignment);
        t->BasicName = QString::fromLatin1(basic);
    }
    TDataTypes Types;
};

// GetBasicDataType follows Assignment to BasicName until it reaches a name with no assignment:
// TimeStamp gives TimeTicks and then INTEGER. A name with no assignment, known or not, comes back
// unchanged.
TEST_F(DataTypeTest, ChainsResolveToBaseNames)
{
    Register("TimeTicks", "INTEGER");
    Register("TimeStamp", "TimeTicks");
    Register("DisplayString", "OCTET STRING");
    EXPECT_EQ(Types.GetBasicDataType(QStringLiteral("TimeStamp")), QStringLiteral("INTEGER"));
    EXPECT_EQ(Types.GetBasicDataType(QStringLiteral("DisplayString")), QStringLiteral("OCTET STRING"));
    EXPECT_EQ(Types.GetBasicDataType(QStringLiteral("INTEGER")), QStringLiteral("INTEGER"));
    EXPECT_EQ(Types.GetBasicDataType(QStringLiteral("Unknown32")), QStringLiteral("Unknown32"));
    EXPECT_TRUE(Types.KnownDataType(QStringLiteral("TimeTicks")));
    EXPECT_TRUE(Types.IsBasicDataType(QStringLiteral("TimeTicks")));
    EXPECT_FALSE(Types.IsBasicDataType(QStringLiteral("TimeStamp")));
}

// B is used as a base name before its own assignment is registered, so B resolves to itself and A
// stops at B instead of reaching INTEGER; the order of registration changes the result.
TEST_F(DataTypeTest, NameUsedAsBaseBeforeItsAssignmentResolvesToItself)
{
    Register("A", "B");
    Register("B", "INTEGER");
    EXPECT_EQ(Types.GetBasicDataType(QStringLiteral("B")), QStringLiteral("B"));
    EXPECT_EQ(Types.GetBasicDataType(QStringLiteral("A")), QStringLiteral("B"));
}

// Entries are registered in list order, then Start is resolved and must give Expected.
struct CycleCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Entries; // Assignment, BasicName
    const char* Start;
    const char* Expected;
};

class DataTypeCycleTest : public testing::TestWithParam<CycleCase> {};

TEST_P(DataTypeCycleTest, CycleOfAssignmentsEndsWithAnAnswer)
{
    TDataTypes types;
    for (const auto& [assignment, basic] : GetParam().Entries) {
        TDataTypeAssignment* t = types.Add();
        t->Assignment = QString::fromLatin1(assignment);
        t->BasicName = QString::fromLatin1(basic);
    }
    EXPECT_EQ(types.GetBasicDataType(QString::fromLatin1(GetParam().Start)), QString::fromLatin1(GetParam().Expected));
}

// Each result matches the rule above, which is where each cycle stops. In OutOfOrder, R2 is used
// as a base before its own entry, so it resolves to itself, while R3 goes to R1 and then R2.
// Starting from Y in the X/Y case gives Y, but starting from X also gives Y, so the answer depends
// on the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataTypeCycleTest,
    testing::Values(CycleCase{"TwoNamesFromFirst", {{"X", "Y"}, {"Y", "X"}}, "X", "Y"},
                    CycleCase{"TwoNamesFromSecond", {{"X", "Y"}, {"Y", "X"}}, "Y", "Y"},
                    CycleCase{"ThreeNames", {{"P", "Q"}, {"Q", "R"}, {"R", "P"}}, "P", "Q"},
                    CycleCase{"ThreeNamesFromLast", {{"P", "Q"}, {"Q", "R"}, {"R", "P"}}, "R", "R"},
                    CycleCase{"OutOfOrder", {{"R1", "R2"}, {"R3", "R1"}, {"R2", "R3"}}, "R3", "R2"},
                    CycleCase{"SelfReference", {{"S", "S"}}, "S", "S"}),
    [](const testing::TestParamInfo<CycleCase>& p) { return std::string(p.param.Name); });

// The name index follows every change to the list: Assign copies it, Delete(5) removes Gauge32
// from it, and Clear goes back to the five predefined types.
TEST_F(DataTypeTest, IndexFollowsDeleteClearAndAssign)
{
    Register("Gauge32", "INTEGER");
    TDataTypes copy;
    copy.Assign(Types);
    EXPECT_EQ(copy.Count(), 6);
    EXPECT_EQ(copy.GetBasicDataType(QStringLiteral("Gauge32")), QStringLiteral("INTEGER"));
    copy.Delete(5);
    EXPECT_FALSE(copy.KnownDataType(QStringLiteral("Gauge32")));
    Types.Clear();
    EXPECT_EQ(Types.Count(), 5);
    EXPECT_FALSE(Types.KnownDataType(QStringLiteral("Gauge32")));
}

// Label names one TMibNode string field; Limit is the shortest length CheckFields rejects for it.
struct FieldCase {
    const char* Label;
    int Limit;
};

class CheckFieldsTest : public testing::TestWithParam<FieldCase> {};

// Maps a label to the address of its field so one test body can fill any of the eleven fields;
// labels and fields are parallel arrays, and an unknown label gives null, which the caller checks.
QString* FieldOf(TMibNode& n, const QString& label)
{
    QString* const fields[] = {&n.OID,    &n.ParentID, &n.Name,   &n.Desc,    &n.Syntax,    &n.Access,
                               &n.Status, &n.MIBName,  &n.DefVal, &n.Indexes, &n.ModuleName};
    const char* labels[] = {"OID",    "ParentID", "Name",   "Desc",    "Syntax",    "Access",
                            "Status", "MIBName",  "DefVal", "Indexes", "ModuleName"};
    for (size_t i = 0; i < std::size(labels); ++i)
        if (label == QLatin1String(labels[i]))
            return fields[i];
    return nullptr;
}

// OID, Name and ModuleName get short values so that only the field under test can exceed its
// limit; the expected message is built from those three.
TEST_P(CheckFieldsTest, LimitRaisesOneBelowPasses)
{
    TMibNode n;
    n.OID = QStringLiteral("1.3");
    n.Name = QStringLiteral("x");
    n.ModuleName = QStringLiteral("M");
    const QString label = QString::fromLatin1(GetParam().Label);
    QString* field = FieldOf(n, label);
    ASSERT_NE(field, nullptr);
    *field = QString(GetParam().Limit - 1, QLatin1Char('a'));
    EXPECT_NO_THROW(n.CheckFields());
    *field = QString(GetParam().Limit, QLatin1Char('a'));
    try {
        n.CheckFields();
        FAIL() << "no exception";
    } catch (const EInvalidMibField& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid field found in [%1] %2 (%3). \r\nField: %4 \r\nValue: %5")
                                   .arg(n.ModuleName, n.Name, n.OID, label, *field));
        EXPECT_EQ(*field, QString(GetParam().Limit, QLatin1Char('a'))) << "nothing truncated";
    }
}

// Desc, Syntax and MIBName accept up to 10239 characters, while Access and Status accept only 31.
INSTANTIATE_TEST_SUITE_P(Fields, CheckFieldsTest,
                         testing::Values(FieldCase{"OID", 1024}, FieldCase{"ParentID", 1024}, FieldCase{"Name", 256},
                                         FieldCase{"Desc", 10240}, FieldCase{"Syntax", 10240}, FieldCase{"Access", 32},
                                         FieldCase{"Status", 32}, FieldCase{"MIBName", 10240}, FieldCase{"DefVal", 256},
                                         FieldCase{"Indexes", 512}, FieldCase{"ModuleName", 128}),
                         [](const testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.Label); });

// Both Access and Name are too long, but only Name is reported, because Name comes earlier in the
// checked order and the first failing field is the one named.
TEST(CheckFieldsOrder, FirstFieldInListOrderIsReported)
{
    TMibNode n;
    n.Access = QString(40, QLatin1Char('a'));
    n.Name = QString(300, QLatin1Char('n'));
    try {
        n.CheckFields();
        FAIL() << "no exception";
    } catch (const EInvalidMibField& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Field: Name \r\n")));
    }
}

} // namespace
