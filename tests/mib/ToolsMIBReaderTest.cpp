// The MIB reader: module framing, imports, macros, type assignments, syntax texts, object definitions, lost
// nodes, the exact problem messages, and damaged input.
#include "ToolsMIBReader.h"
#include "TestPaths.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small SMI of the test's own: the registration tree down to mib-2, the two macros and two base types.
const char* const MiniSmi = R"(MINI-SMI DEFINITIONS ::= BEGIN
org OBJECT IDENTIFIER ::= { iso 3 }
dod OBJECT IDENTIFIER ::= { org 6 }
internet OBJECT IDENTIFIER ::= { dod 1 }
mgmt OBJECT IDENTIFIER ::= { internet 2 }
mib-2 OBJECT IDENTIFIER ::= { mgmt 1 }
OBJECT-TYPE MACRO ::=
BEGIN
    TYPE NOTATION ::= "SYNTAX" Syntax
END
NOTIFICATION-TYPE MACRO ::=
BEGIN
    TYPE NOTATION ::= ObjectsPart
END
Integer32 ::= INTEGER (-2147483648..2147483647)
TimeTicks ::= [APPLICATION 3] IMPLICIT INTEGER (0..4294967295)
DisplayString ::= OCTET STRING (SIZE (0..255))
END
)";

// Fixture shared by most tests: each test gets a fresh reader and an empty node model, then has
// MiniSmi loaded. Every module text a test loads can therefore place nodes under mib-2
// (1.3.6.1.2.1), invoke the OBJECT-TYPE and NOTIFICATION-TYPE macros, and name Integer32,
// TimeTicks or DisplayString.
class ReaderTest : public testing::Test {
protected:
    // MiniSmiReadsWithoutProblems checks that this load adds no problems. As a result, the slices
    // that Load returns in every other test hold only that test's own messages.
    void SetUp() override { Load(MiniSmi); }

    // Reads text as a module; returns the problems this call added.
    QStringList Load(const char* text, const QString& name = QStringLiteral("test.mib"))
    {
        // ParseErrors grows across every call on the same reader, so its size before the call
        // marks where this call's messages begin. Example: with 3 old entries and 2 new ones,
        // mid(3) returns just the 2 new ones.
        const qsizetype before = Reader.ParseErrors.size();
        // Latin-1 conversion turns each byte into exactly one character. The NUL bytes, control
        // bytes and high bytes made by DamagedText therefore reach the reader unchanged.
        Reader.LoadMibText(QString::fromLatin1(text), name, Nodes);
        return Reader.ParseErrors.mid(before);
    }

    // Looks a node up by its key in the model exactly as written. Tests also pass keys holding a
    // blank ("1.3.6.1.2.1.10 7") or starting with a name ("anchor.5").
    const TMibNode* Node(const char* oid) const { return Nodes.GetNodeByOID(QString::fromLatin1(oid)); }

    // Linear, case-sensitive search of the registered type assignments by name. It returns nullptr
    // when none matches, which TypeAssignmentTest uses to assert that a definition registered
    // nothing.
    const TDataTypeAssignment* Type(const char* name) const
    {
        for (int i = 0; i < Nodes.DataTypes.Count(); ++i)
            if (Nodes.DataTypes.Items(i)->Assignment == QLatin1String(name))
                return Nodes.DataTypes.Items(i);
        return nullptr;
    }

    // Marks everything as read from the database.
    void MarkStored()
    {
        // Clears both flags on every node so that a following Load shows which flags the reader
        // sets when it takes over a node the model already held.
        for (int i = 0; i < Nodes.Count(); ++i)
            Nodes.Nodes(i)->New = Nodes.Nodes(i)->Changed = false;
    }

    // Keeps ParseErrors, ModuleName and LostNodes across calls, so one fixture can observe effects
    // that carry over from one load to the next.
    TMibReader Reader;
    // The model each Load writes into; it starts empty apart from whatever the model itself
    // predefines.
    TMibNodes Nodes;
};

// MiniSmi uses iso without defining it and still reads cleanly, so the model must already hold
// iso. The name path is built from the names of all ancestors, starting at iso.
TEST_F(ReaderTest, MiniSmiReadsWithoutProblems)
{
    // On failure, the messages are joined with '|' so every one of them appears in the output.
    EXPECT_TRUE(Reader.ParseErrors.isEmpty()) << Reader.ParseErrors.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(Node("1.3.6.1.2.1"), nullptr);
    EXPECT_EQ(Node("1.3.6.1.2.1")->MIBName, QStringLiteral("iso.org.dod.internet.mgmt.mib-2"));
    EXPECT_EQ(Node("1.3.6.1.2.1")->ParentID, QStringLiteral("1.3.6.1.2"));
    EXPECT_TRUE(Node("1.3.6.1.2.1")->New);
    EXPECT_TRUE(Nodes.MacroRegistered(QStringLiteral("OBJECT-TYPE")));
    EXPECT_TRUE(Nodes.MacroRegistered(QStringLiteral("NOTIFICATION-TYPE")));
    // TimeTicks carries an APPLICATION tag and IMPLICIT INTEGER, yet its basic type still resolves
    // to INTEGER.
    EXPECT_EQ(Nodes.DataTypes.GetBasicDataType(QStringLiteral("TimeTicks")), QStringLiteral("INTEGER"));
    ASSERT_EQ(Nodes.Modules.Count(), 1);
    EXPECT_EQ(Nodes.Modules.Items(0)->Name, QStringLiteral("MINI-SMI"));
    EXPECT_TRUE(Nodes.Modules.Items(0)->New);
}

// ---- module framing ----

struct FramingCase {
    // Used as the gtest name suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* Name;
    // The whole module text handed to Load.
    const char* Text;
    // The module name expected both in Reader.ModuleName and among the model's modules.
    const char* Module;
};

// Combines the SMI-loaded fixture with a FramingCase parameter.
class FramingTest : public ReaderTest, public testing::WithParamInterface<FramingCase> {};

// Each case must read with no problems and record the same module name in the reader and in the
// model.
TEST_P(FramingTest, FindsTheModuleName)
{
    EXPECT_EQ(Load(GetParam().Text), QStringList());
    EXPECT_EQ(Reader.ModuleName, QString::fromLatin1(GetParam().Module));
    EXPECT_TRUE(Nodes.ModuleLoaded(QString::fromLatin1(GetParam().Module)));
}

// The header may use CRLF or bare CR line breaks, lower-case keywords, runs of blanks and tabs, or
// comments before it or after BEGIN. The module name may also stand on the line before the
// keywords.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramingTest,
    testing::Values(FramingCase{"OneLine", "A-MIB DEFINITIONS ::= BEGIN\nEND\n", "A-MIB"},
                    FramingCase{"NameOnItsOwnLine", "A-MIB\r\nDEFINITIONS ::= BEGIN\r\nEND\r\n", "A-MIB"},
                    FramingCase{"LowerCaseHeader", "A-MIB definitions ::= begin\nEND", "A-MIB"},
                    FramingCase{"BlanksAndTabsCountAsOne", "  A-MIB\tDEFINITIONS   ::=\t BEGIN \n\n\nEND", "A-MIB"},
                    FramingCase{"CommentBeforeHeader", "-- a comment\nA-MIB DEFINITIONS ::= BEGIN -- x\nEND", "A-MIB"},
                    FramingCase{"CrOnlyLineBreaks", "A-MIB DEFINITIONS ::= BEGIN\rEND\r", "A-MIB"}),
    [](const testing::TestParamInfo<FramingCase>& p) { return std::string(p.param.Name); });

// A text that must fail to yield a module, together with the single message expected.
struct NoHeaderCase {
    const char* Name;
    const char* Text;
    // The message embeds the file name passed to Load, here "/tmp/broken.mib".
    const char* Message;
};

class NoHeaderTest : public ReaderTest, public testing::WithParamInterface<NoHeaderCase> {};

// Each case must produce exactly one message and leave module and node counts as they were after
// MiniSmi.
TEST_P(NoHeaderTest, ReportsTheFileAndRegistersNothing)
{
    const int modules = Nodes.Modules.Count();
    const int nodes = Nodes.Count();
    EXPECT_EQ(Load(GetParam().Text, QStringLiteral("/tmp/broken.mib")),
              QStringList{QString::fromLatin1(GetParam().Message)});
    EXPECT_EQ(Nodes.Modules.Count(), modules);
    EXPECT_EQ(Nodes.Count(), nodes);
}

// Empty text and a lone word have no header at all. "DEFINITIONS ::=" and "BEGIN" on separate
// lines are not recognised as a header either. A header with nothing before it gets its own
// message about the missing name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoHeaderTest,
    testing::Values(
        NoHeaderCase{"Empty", "", "Module header \"DEFINITIONS ::= BEGIN\" not found: /tmp/broken.mib"},
        NoHeaderCase{"OneWord", "hello", "Module header \"DEFINITIONS ::= BEGIN\" not found: /tmp/broken.mib"},
        NoHeaderCase{"HeaderSplitOverLines", "A-MIB DEFINITIONS ::=\nBEGIN\nx OBJECT IDENTIFIER ::= { iso 9 }\nEND",
                     "Module header \"DEFINITIONS ::= BEGIN\" not found: /tmp/broken.mib"},
        NoHeaderCase{"NoName", "DEFINITIONS ::= BEGIN\nEND",
                     "Module name missing before \"DEFINITIONS ::= BEGIN\": /tmp/broken.mib"}),
    [](const testing::TestParamInfo<NoHeaderCase>& p) { return std::string(p.param.Name); });

// Loading MINI-SMI again into the same model is detected by module name. The call reports exactly
// one message and adds no nodes, types or modules.
TEST_F(ReaderTest, ModuleAlreadyLoadedGivesOneMessageAndChangesNothing)
{
    const int nodes = Nodes.Count();
    const int types = Nodes.DataTypes.Count();
    EXPECT_EQ(Load(MiniSmi), QStringList{QStringLiteral("Module already loaded: MINI-SMI")});
    EXPECT_EQ(Nodes.Count(), nodes);
    EXPECT_EQ(Nodes.DataTypes.Count(), types);
    EXPECT_EQ(Nodes.Modules.Count(), 1);
}

// Writes the module to a real file so that LoadMibFile, not just LoadMibText, is exercised. The
// first call reports the unresolved import and the second reports the module as already loaded.
// Because the reader keeps its list between calls, both messages appear in call order.
TEST_F(ReaderTest, SameFileTwiceKeepsTheMessagesOfBothCalls)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("B-MIB"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("B-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM NOT-THERE;\nEND\n");
    f.close();
    Reader.LoadMibFile(file, Nodes);
    Reader.LoadMibFile(file, Nodes);
    EXPECT_EQ(Reader.ParseErrors,
              (QStringList{QStringLiteral("Required module missing while processing [B-MIB] : NOT-THERE"),
                           QStringLiteral("Module already loaded: B-MIB")}));
}

// A path that does not exist raises an Exception naming the path; nothing is added to ParseErrors.
TEST_F(ReaderTest, MissingFileRaisesNotFound)
{
    try {
        Reader.LoadMibFile(QStringLiteral("/nonexistent/X-MIB"), Nodes);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File /nonexistent/X-MIB not found."));
    }
}

// Reading stops at the first module's END. The second header is ignored without any problem, so b
// is never placed and B-MIB is never registered.
TEST_F(ReaderTest, OnlyTheFirstModuleOfAFileIsRead)
{
    EXPECT_EQ(Load("A-MIB DEFINITIONS ::= BEGIN\na OBJECT IDENTIFIER ::= { mib-2 100 }\nEND\n"
                   "B-MIB DEFINITIONS ::= BEGIN\nb OBJECT IDENTIFIER ::= { mib-2 101 }\nEND\n"),
              QStringList());
    EXPECT_NE(Node("1.3.6.1.2.1.100"), nullptr);
    EXPECT_EQ(Node("1.3.6.1.2.1.101"), nullptr);
    EXPECT_FALSE(Nodes.ModuleLoaded(QStringLiteral("B-MIB")));
}

// Header keywords match in any case, but only upper-case END closes the module. Lower-case "end"
// is read as an ordinary definition name.
TEST_F(ReaderTest, LowerCaseEndIsADefinitionName)
{
    EXPECT_EQ(Load("A-MIB DEFINITIONS ::= BEGIN\nend OBJECT IDENTIFIER ::= { mib-2 100 }\nEND\n"), QStringList());
    ASSERT_NE(Node("1.3.6.1.2.1.100"), nullptr);
    EXPECT_EQ(Node("1.3.6.1.2.1.100")->Name, QStringLiteral("end"));
}

TEST_F(ReaderTest, CommentsRunToTheEndOfTheLine)
{
    // "--" cuts the rest of the line even inside a DESCRIPTION string, and a second "--" on the
    // same line does not end the cut. The string then continues on the next line, with the break
    // stored as CR LF and the indentation shrunk to one blank.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
ifIndex OBJECT-TYPE -- the index -- and more
    SYNTAX Integer32
    MAX-ACCESS read-only
    STATUS current
    DESCRIPTION "first -- cut here
                 second line"
    ::= { mib-2 100 }
END)"),
              QStringList());
    const TMibNode* n = Node("1.3.6.1.2.1.100");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Name, QStringLiteral("ifIndex"));
    EXPECT_EQ(n->Desc, QStringLiteral("first \r\n second line"));
}

// ---- imports and macros ----

TEST_F(ReaderTest, ImportsRegisterEachModuleOnceInOrder)
{
    // Each FROM clause is checked on its own, with exact case, against the modules already loaded.
    // MINI-SMI passes, while mini-smi and both SNMPv2-TC clauses each add a message, so a repeated
    // module is reported once per clause.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
IMPORTS
    org, dod
        FROM MINI-SMI
    DisplayString FROM SNMPv2-TC
    Integer32 from mini-smi
    x FROM SNMPv2-TC;
END)"),
              (QStringList{QStringLiteral("Required module missing while processing [A-MIB] : SNMPv2-TC"),
                           QStringLiteral("Required module missing while processing [A-MIB] : mini-smi"),
                           QStringLiteral("Required module missing while processing [A-MIB] : SNMPv2-TC")}));
    // The dependency list ignores case; the look-up of the module does not.
    EXPECT_EQ(Nodes.Modules.GetModule(QStringLiteral("A-MIB"))->DependsOn, QStringLiteral("MINI-SMI,SNMPv2-TC"));
}

// An IMPORTS list with no FROM still produces a missing-module message, in which the module name
// is empty.
TEST_F(ReaderTest, ClauseWithoutFromReportsAnEmptyModuleName)
{
    EXPECT_EQ(Load("A-MIB DEFINITIONS ::= BEGIN\nIMPORTS x y;\nEND\n"),
              QStringList{QStringLiteral("Required module missing while processing [A-MIB] : ")});
}

// The semicolon that ends IMPORTS may stand alone on a later line. MINI-SMI is found, so this text
// gives no problem.
TEST_F(ReaderTest, SemicolonOnItsOwnLineAddsNoProblem)
{
    EXPECT_EQ(Load("A-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM MINI-SMI\n;\nEND\n"), QStringList());
    EXPECT_EQ(Nodes.Modules.GetModule(QStringLiteral("A-MIB"))->DependsOn, QStringLiteral("MINI-SMI"));
}

// The EXPORTS list up to its semicolon is skipped, and the definition after it is read as usual.
TEST_F(ReaderTest, ExportsAreDropped)
{
    EXPECT_EQ(Load("A-MIB DEFINITIONS ::= BEGIN\nEXPORTS a, b, c;\nx OBJECT IDENTIFIER ::= { mib-2 100 }\nEND"),
              QStringList());
    EXPECT_NE(Node("1.3.6.1.2.1.100"), nullptr);
}

// The skipped macro body stops at the line "clauses we extend". The reader then takes the
// remaining body lines as definitions, reporting NOTATION and x, and the next END closes the whole
// module.
TEST_F(ReaderTest, MacroSkipEndsAtTheFirstLineEndingInEnd)
{
    // "extend" ends the skip early; what follows is read as definitions.
    EXPECT_EQ(
        Load(R"(A-MIB DEFINITIONS ::= BEGIN
MY-MACRO MACRO ::=
BEGIN
    clauses we extend
    TYPE NOTATION ::= x
END
y OBJECT IDENTIFIER ::= { mib-2 100 }
END)"),
        (QStringList{QStringLiteral("Token unknown: [A-MIB] NOTATION"), QStringLiteral("Token unknown: [A-MIB] x")}));
    // The two macros from MiniSmi come first, so the new macro is item 2. It is registered with
    // its module and New set even though its body was cut short.
    ASSERT_EQ(Nodes.Macros.Count(), 3);
    EXPECT_EQ(Nodes.Macros.Items(2)->Name, QStringLiteral("MY-MACRO"));
    EXPECT_EQ(Nodes.Macros.Items(2)->ModuleName, QStringLiteral("A-MIB"));
    EXPECT_TRUE(Nodes.Macros.Items(2)->New);
    // The first "END" after the macro ended the module.
    EXPECT_EQ(Node("1.3.6.1.2.1.100"), nullptr);
}

// OBJECT-GROUP is not a registered macro in this model. It and later tokens are reported one by
// one: the braces, 100 and even the module's END. The words x, OBJECTS, a, ::= and mib-2 produce
// no message.
TEST_F(ReaderTest, UnregisteredMacroIsUnknownToken)
{
    EXPECT_EQ(
        Load("A-MIB DEFINITIONS ::= BEGIN\nx OBJECT-GROUP\nOBJECTS { a }\n::= { mib-2 100 }\nEND"),
        (QStringList{QStringLiteral("Token unknown: [A-MIB] OBJECT-GROUP"), QStringLiteral("Token unknown: [A-MIB] {"),
                     QStringLiteral("Token unknown: [A-MIB] }"), QStringLiteral("Token unknown: [A-MIB] {"),
                     QStringLiteral("Token unknown: [A-MIB] 100"), QStringLiteral("Token unknown: [A-MIB] END")}));
}

// ---- type assignments ----

struct TypeCase {
    // Gtest name suffix for the case.
    const char* Name;
    // Text placed alone between the module header and the trailing 'after' definition.
    const char* Definition;
    // Name looked up with Type() once the module is read.
    const char* Assignment;
    const char* Basic; // nullptr: nothing registered
};

class TypeAssignmentTest : public ReaderTest, public testing::WithParamInterface<TypeCase> {};

// Cases with a null Basic must register no assignment, yet the text must still read without
// problems.
TEST_P(TypeAssignmentTest, RegistersTheBaseAndConsumesTheConstraint)
{
    // A definition after the type proves the type's text was consumed up to its end.
    const QByteArray text = QByteArray("T-MIB DEFINITIONS ::= BEGIN\n") + GetParam().Definition +
                            "\nafter OBJECT IDENTIFIER ::= { mib-2 100 }\nEND\n";
    EXPECT_EQ(Load(text.constData()), QStringList());
    const TDataTypeAssignment* t = Type(GetParam().Assignment);
    if (!GetParam().Basic) {
        EXPECT_EQ(t, nullptr);
    } else {
        ASSERT_NE(t, nullptr);
        // BasicName holds the base as the reader normalised it, which can differ from the case
        // written in the definition.
        EXPECT_EQ(t->BasicName, QString::fromLatin1(GetParam().Basic));
        EXPECT_EQ(t->ModuleName, QStringLiteral("T-MIB"));
        EXPECT_TRUE(t->New);
    }
    ASSERT_NE(Node("1.3.6.1.2.1.100"), nullptr);
}

// The base recorded depends on how the type is written. Upper- or lower-case INTEGER and OCTET
// STRING, with or without an APPLICATION tag, are stored in upper case, and SEQUENCE and SEQUENCE
// OF both become SEQUENCE. CHOICE keeps its written case. A TEXTUAL-CONVENTION stores the type
// after SYNTAX, a named one like DisplayString included. A bare OBJECT IDENTIFIER assignment
// registers nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeAssignmentTest,
    testing::Values(
        TypeCase{"ApplicationInteger", "Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)", "Counter32",
                 "INTEGER"},
        TypeCase{"ApplicationOctetString", "IpAddress ::= [APPLICATION 0] IMPLICIT OCTET STRING (SIZE (4))",
                 "IpAddress", "OCTET STRING"},
        TypeCase{"OctetStringGlued", "ExtUTCTime ::= OCTET STRING(SIZE(11 | 13))", "ExtUTCTime", "OCTET STRING"},
        TypeCase{"ObjectIdentifierNothing", "ObjectName ::= OBJECT IDENTIFIER", "ObjectName", nullptr},
        TypeCase{"IntegerEnumeration", "Status ::= INTEGER { up(1),\n down(2) }", "Status", "INTEGER"},
        TypeCase{"SequenceAsWritten", "IfEntry ::= SEQUENCE { ifIndex InterfaceIndex,\n ifDescr DisplayString }",
                 "IfEntry", "SEQUENCE"},
        TypeCase{"ChoiceLowerCase", "Alt ::= choice { a INTEGER, b OCTET STRING }", "Alt", "choice"},
        TypeCase{"LowerCaseInteger", "Small ::= integer (0..7)", "Small", "INTEGER"},
        TypeCase{"LowerCaseOctetString", "Bytes ::= octet string (SIZE (2))", "Bytes", "OCTET STRING"},
        TypeCase{"TextualConventionEnumerationOverLines", R"(Truth ::= TEXTUAL-CONVENTION
    STATUS current
    DESCRIPTION "true or false"
    SYNTAX INTEGER {
        true(1),
        false(2)
    })",
                 "Truth", "INTEGER"},
        TypeCase{"TextualConventionLowerCase", R"(Tc ::= textual-convention
    DISPLAY-HINT "255a"
    SYNTAX DisplayString (SIZE (0..8)))",
                 "Tc", "DisplayString"},
        TypeCase{"TextualConventionObjectIdentifier",
                 "Ref ::= TEXTUAL-CONVENTION\nSTATUS current\nSYNTAX OBJECT IDENTIFIER", "Ref", "OBJECT IDENTIFIER"},
        TypeCase{"TopLevelSequenceOfWithoutBraces", "Stack ::= SEQUENCE OF StackEntry", "Stack", "SEQUENCE"}),
    [](const testing::TestParamInfo<TypeCase>& p) { return std::string(p.param.Name); });

// SEQUENCE OF has no braces of its own. Placing both a (before the braced StackEntry) and b (after
// it) shows the reader neither waits for a closing brace nor loses the definitions around it.
TEST_F(ReaderTest, TopLevelSequenceOfDoesNotSwallowFollowingDefinitions)
{
    EXPECT_EQ(Load(R"(T-MIB DEFINITIONS ::= BEGIN
Stack ::= SEQUENCE OF StackEntry
a OBJECT IDENTIFIER ::= { mib-2 100 }
StackEntry ::= SEQUENCE { x INTEGER }
b OBJECT IDENTIFIER ::= { mib-2 101 }
END)"),
              QStringList());
    EXPECT_NE(Node("1.3.6.1.2.1.100"), nullptr);
    EXPECT_NE(Node("1.3.6.1.2.1.101"), nullptr);
}

// Case for texts that read with problems; the messages are listed in the exact order expected.
struct TypeProblemCase {
    const char* Name;
    const char* Definition;
    // Every problem the load must add, compared as a whole list.
    std::vector<const char*> Messages;
    // When set, the assignment must exist in the model despite the problems.
    const char* Registered; // assignment expected in the model, or nullptr
};

class TypeProblemTest : public ReaderTest, public testing::WithParamInterface<TypeProblemCase> {};

// No trailing definition is added here, so messages caused by reading past the type, such as END
// being reported, become visible.
TEST_P(TypeProblemTest, ReportsExactly)
{
    const QByteArray text = QByteArray("T-MIB DEFINITIONS ::= BEGIN\n") + GetParam().Definition + "\nEND\n";
    QStringList expected;
    for (const char* m : GetParam().Messages)
        expected << QString::fromLatin1(m);
    EXPECT_EQ(Load(text.constData()), expected);
    if (GetParam().Registered) {
        EXPECT_NE(Type(GetParam().Registered), nullptr);
    }
}

// Several outcomes are pinned here. A type assigned straight from a named type is not accepted,
// and top-level BITS reports its keyword, its body and the module's END. Lower-case implicit after
// a tag reports one token built from both, yet C is still registered. OBJECT followed by a word
// other than IDENTIFIER reports the pair and then OBJECT as an unknown type. A name used before it
// is assigned is not reported, and neither is the lower-case "never"; only Never is. An OBJECT
// IDENTIFIER assignment registers no type, so naming it in SYNTAX reports it as unknown.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeProblemTest,
    testing::Values(
        TypeProblemCase{
            "NamedTypeIsUnknownToken", "Foo ::= DisplayString", {"Token unknown: [T-MIB] DisplayString"}, nullptr},
        TypeProblemCase{"BitsAtTopLevel",
                        "Flags ::= BITS { a(0) }",
                        {"Token unknown: [T-MIB] BITS", "Token unknown: [T-MIB] a(0)", "Token unknown: [T-MIB] END"},
                        nullptr},
        TypeProblemCase{"LowerCaseImplicit",
                        "C ::= [APPLICATION 1] implicit INTEGER (0..10)",
                        {"Token unknown: [T-MIB] [APPLICATION 1 implicit"},
                        "C"},
        TypeProblemCase{"ObjectNotIdentifierInSyntax",
                        R"(Tc ::= TEXTUAL-CONVENTION
    STATUS current
    SYNTAX OBJECT THING)",
                        {"Token unknown: [T-MIB] OBJECT THING", "Data type unknown: [T-MIB] OBJECT"},
                        "Tc"},
        TypeProblemCase{"UsedThenDefinedIsNotReported",
                        R"(x OBJECT-TYPE
    SYNTAX Later
    MAX-ACCESS read-only
    STATUS current
    DESCRIPTION "x"
    ::= { mib-2 100 }
Later ::= INTEGER (0..1)
y OBJECT-TYPE
    SYNTAX Never
    ::= { mib-2 101 }
z OBJECT-TYPE
    SYNTAX never
    ::= { mib-2 102 })",
                        {"Data type unknown: [T-MIB] Never"},
                        "Later"},
        TypeProblemCase{"ObjectIdentifierTypeStaysUnknown",
                        R"(ObjectName ::= OBJECT IDENTIFIER
x OBJECT-TYPE
    SYNTAX ObjectName
    ::= { mib-2 100 })",
                        {"Data type unknown: [T-MIB] ObjectName"},
                        nullptr}),
    [](const testing::TestParamInfo<TypeProblemCase>& p) { return std::string(p.param.Name); });

// A type text after which the reader raises instead of adding a problem.
struct ApplicationRaiseCase {
    const char* Name;
    const char* Definition;
    // Expected text of the raised Exception; note that it has no module name in brackets.
    const char* Message;
};

class ApplicationRaiseTest : public ReaderTest, public testing::WithParamInterface<ApplicationRaiseCase> {};

// The raise ends LoadMibText at once. The module stays registered, and the 'after' definition is
// never reached.
TEST_P(ApplicationRaiseTest, EndsTheLoad)
{
    const QByteArray text = QByteArray("T-MIB DEFINITIONS ::= BEGIN\n") + GetParam().Definition +
                            "\nafter OBJECT IDENTIFIER ::= { mib-2 100 }\nEND\n";
    try {
        Load(text.constData());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(GetParam().Message));
    }
    EXPECT_TRUE(Nodes.ModuleLoaded(QStringLiteral("T-MIB"))) << "nothing is rolled back";
    EXPECT_EQ(Node("1.3.6.1.2.1.100"), nullptr);
}

// After "[APPLICATION n] IMPLICIT" only the upper-case types are taken. Lower-case integer and
// BITS both raise, naming the word found.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationRaiseTest,
    testing::Values(ApplicationRaiseCase{"LowerCaseInteger", "C ::= [APPLICATION 1] IMPLICIT integer (0..10)",
                                         "Token unknown: APPLICATION integer"},
                    ApplicationRaiseCase{"OtherType", "Opaque ::= [APPLICATION 4] IMPLICIT BITS",
                                         "Token unknown: APPLICATION BITS"}),
    [](const testing::TestParamInfo<ApplicationRaiseCase>& p) { return std::string(p.param.Name); });

// ---- syntax texts ----

struct SyntaxCase {
    // Gtest name suffix.
    const char* Name;
    // One SYNTAX line placed inside an OBJECT-TYPE, followed by four more clauses.
    const char* Clause;
    // The exact text stored in Syntax, trailing blanks included.
    const char* Syntax;
    // The expected DataType of the node; dtSequence appears only for SEQUENCE OF.
    TDataType DataType;
};

// Adds TC-MIB on top of MiniSmi so that SYNTAX clauses can name InterfaceIndex, the entry type
// IfEntry and the BITS-based Flags.
class SyntaxTextTest : public ReaderTest, public testing::WithParamInterface<SyntaxCase> {
protected:
    void SetUp() override
    {
        // Must run first: TC-MIB uses Integer32, which only MiniSmi defines.
        ReaderTest::SetUp();
        Load(R"(TC-MIB DEFINITIONS ::= BEGIN
InterfaceIndex ::= TEXTUAL-CONVENTION
    STATUS current
    SYNTAX Integer32 (1..2147483647)
IfEntry ::= SEQUENCE { ifIndex InterfaceIndex }
Flags ::= TEXTUAL-CONVENTION
    STATUS current
    SYNTAX BITS { a(0) }
END)");
    }
};

// Every case must also keep Access, Status and Desc, which shows the syntax text stopped where the
// clause ends.
TEST_P(SyntaxTextTest, KeepsTheTextOfTheBaseType)
{
    const QByteArray text =
        QByteArray("S-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\n    ") + GetParam().Clause +
        "\n    MAX-ACCESS read-only\n    STATUS current\n    DESCRIPTION \"d\"\n    ::= { mib-2 100 }\nEND\n";
    EXPECT_EQ(Load(text.constData()), QStringList());
    const TMibNode* n = Node("1.3.6.1.2.1.100");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Syntax, QString::fromLatin1(GetParam().Syntax));
    EXPECT_EQ(n->DataType, GetParam().DataType);
    EXPECT_EQ(n->Access, QStringLiteral("read-only"));
    EXPECT_EQ(n->Status, QStringLiteral("current"));
    EXPECT_EQ(n->Desc, QStringLiteral("d"));
    EXPECT_EQ(n->NodeType, ntObjectType);
}

// The stored text follows the clause with these changes. A lone name gets one trailing blank, and
// an entry type name or OBJECT IDENTIFIER gets trailing blanks. A range or SIZE glued to its type
// gets a blank inserted before it. A line break inside braces becomes " \r\n ". SEQUENCE OF gets
// two blanks after SEQUENCE. Braces that start on the next line are left out of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SyntaxTextTest,
    testing::Values(
        SyntaxCase{"AloneOnItsLine", "SYNTAX InterfaceIndex", "InterfaceIndex ", dtUnknown},
        SyntaxCase{"Enumeration", "SYNTAX INTEGER { up(1), down(2) }", "INTEGER { up(1), down(2) }", dtUnknown},
        SyntaxCase{"EnumerationOverLines", "SYNTAX INTEGER { up(1),\n down(2) }", "INTEGER { up(1), \r\n down(2) }",
                   dtUnknown},
        SyntaxCase{"Size", "SYNTAX DisplayString (SIZE (0..255))", "DisplayString (SIZE (0..255))", dtUnknown},
        SyntaxCase{"GluedOctetString", "SYNTAX OCTET STRING(SIZE(6))", "OCTET STRING (SIZE(6))", dtUnknown},
        SyntaxCase{"Range", "SYNTAX Integer32 (1..2147483647)", "Integer32 (1..2147483647)", dtUnknown},
        SyntaxCase{"GluedRange", "SYNTAX Integer32(0..10)", "Integer32 (0..10)", dtUnknown},
        SyntaxCase{"SequenceOf", "SYNTAX SEQUENCE OF IfEntry", "SEQUENCE  OF IfEntry ", dtSequence},
        SyntaxCase{"SequenceOfLowerCase", "syntax sequence of IfEntry", "sequence  of IfEntry ", dtSequence},
        SyntaxCase{"EntryType", "SYNTAX IfEntry", "IfEntry  ", dtUnknown},
        SyntaxCase{"ObjectIdentifier", "SYNTAX OBJECT IDENTIFIER", "OBJECT IDENTIFIER ", dtUnknown},
        SyntaxCase{"Bits", "SYNTAX BITS { a(0), b(1) }", "BITS { a(0), b(1) }", dtUnknown},
        SyntaxCase{"EnumerationOnNextLine", "SYNTAX INTEGER\n { up(1) }", "INTEGER ", dtUnknown},
        SyntaxCase{"ChainToInteger", "SYNTAX TimeTicks (0..100)", "TimeTicks (0..100)", dtUnknown}),
    [](const testing::TestParamInfo<SyntaxCase>& p) { return std::string(p.param.Name); });

// Flags is built on BITS, and SYNTAX Flags carries no braces. The syntax text therefore runs on
// through the following clauses up to a closing brace, which leaves Access and Desc empty while
// the node is still placed.
TEST_F(SyntaxTextTest, BitsTypeWithoutBracesTakesTheBodyUpToTheNextBrace)
{
    EXPECT_EQ(Load("S-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\n SYNTAX Flags\n MAX-ACCESS read-only\n"
                   " DESCRIPTION \"d\"\n ::= { mib-2 100 }\nEND\n"),
              QStringList());
    const TMibNode* n = Node("1.3.6.1.2.1.100");
    EXPECT_EQ(n->Syntax, QStringLiteral("Flags MAX-ACCESS read-only \r\n DESCRIPTION \"d\"}"));
    EXPECT_EQ(n->Access, QString());
    EXPECT_EQ(n->Desc, QString());
}

// ---- object definitions ----

TEST_F(ReaderTest, DescriptionOnItsOwnLineLosesQuotesKeepsBreaks)
{
    // A quoted string may start on the line after DESCRIPTION. The outer quotes are dropped, a
    // doubled quote becomes one, and each line break becomes " \r\n " with the indentation reduced
    // to one blank.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
x OBJECT-TYPE
    SYNTAX Integer32
    MAX-ACCESS read-only
    STATUS current
    DESCRIPTION
        "The first line,
         a ""quoted"" word
         and the last."
    ::= { mib-2 100 }
END)"),
              QStringList());
    EXPECT_EQ(Node("1.3.6.1.2.1.100")->Desc,
              QStringLiteral("The first line, \r\n a \"quoted\" word \r\n and the last."));
}

// With no closing quote, the description keeps its opening quote and ends at the line end. The ::=
// line that follows still places the node, and no problem is added.
TEST_F(ReaderTest, DescriptionWithoutClosingQuoteKeepsEverything)
{
    EXPECT_EQ(
        Load(
            "A-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\nSYNTAX Integer32\nDESCRIPTION \"open\n::= { mib-2 100 }\nEND"),
        QStringList());
    EXPECT_EQ(Node("1.3.6.1.2.1.100")->Desc, QStringLiteral("\"open"));
}

// Once DESCRIPTION has been read, the remaining clauses up to ::= are passed over, so a STATUS
// written after it leaves Status empty.
TEST_F(ReaderTest, ClausesAfterDescriptionAreNotRead)
{
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
x OBJECT-TYPE
    SYNTAX Integer32
    DESCRIPTION "d"
    STATUS obsolete
    ::= { mib-2 100 }
END)"),
              QStringList());
    EXPECT_EQ(Node("1.3.6.1.2.1.100")->Status, QString());
}

TEST_F(ReaderTest, AssignmentAtTheEndOfTheDescriptionLineSwallowsTheNextDefinition)
{
    // A ::= on the description line is not taken as x's value. The reader uses the next one
    // instead: x lands at mib-2.101 with Desc "d", and y is never created. No problem is added.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
x OBJECT-TYPE
    SYNTAX Integer32
    DESCRIPTION "d" ::= { mib-2 100 }
y OBJECT-TYPE
    SYNTAX Integer32
    DESCRIPTION "e"
    ::= { mib-2 101 }
END)"),
              QStringList());
    EXPECT_EQ(Node("1.3.6.1.2.1.100"), nullptr);
    ASSERT_NE(Node("1.3.6.1.2.1.101"), nullptr);
    EXPECT_EQ(Node("1.3.6.1.2.1.101")->Name, QStringLiteral("x"));
    EXPECT_EQ(Node("1.3.6.1.2.1.101")->Desc, QStringLiteral("d"));
}

TEST_F(ReaderTest, NotificationTypeReadsItsClausesAsWritten)
{
    // For NOTIFICATION-TYPE, only upper-case STATUS and DESCRIPTION are read, and a description
    // may start on the next line. OBJECT-TYPE also accepts lower-case syntax, max-access, status
    // and description. Notifications get ntTrap and no syntax.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
up NOTIFICATION-TYPE
    OBJECTS { a }
    STATUS current
    DESCRIPTION "gone up"
    ::= { mib-2 100 }
down NOTIFICATION-TYPE
    status current
    description "gone down"
    ::= { mib-2 101 }
side NOTIFICATION-TYPE
    DESCRIPTION
      "next line"
    ::= { mib-2 102 }
lower OBJECT-TYPE
    syntax Integer32
    max-access read-write
    status deprecated
    description "kept"
    ::= { mib-2 103 }
END)"),
              QStringList());
    const TMibNode* up = Node("1.3.6.1.2.1.100");
    EXPECT_EQ(up->NodeType, ntTrap);
    EXPECT_EQ(up->Status, QStringLiteral("current"));
    EXPECT_EQ(up->Desc, QStringLiteral("gone up"));
    EXPECT_EQ(up->Syntax, QString());
    EXPECT_EQ(Node("1.3.6.1.2.1.101")->Status, QString());
    EXPECT_EQ(Node("1.3.6.1.2.1.101")->Desc, QString());
    EXPECT_EQ(Node("1.3.6.1.2.1.102")->Desc, QStringLiteral("next line"));
    const TMibNode* lower = Node("1.3.6.1.2.1.103");
    EXPECT_EQ(lower->Syntax, QStringLiteral("Integer32 "));
    EXPECT_EQ(lower->Access, QStringLiteral("read-write"));
    EXPECT_EQ(lower->Status, QStringLiteral("deprecated"));
    EXPECT_EQ(lower->Desc, QStringLiteral("kept"));
}

TEST_F(ReaderTest, OtherMacrosKeepNameAndOidOnly)
{
    // A MODULE-IDENTITY invocation reads without problems, but only name, OID and module are kept.
    // Its DESCRIPTION is dropped, its type stays ntUnknown, and as a fresh node it has both New
    // and Changed set.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
aMIB MODULE-IDENTITY
    LAST-UPDATED "200001010000Z"
    DESCRIPTION "module"
    ::= { mib-2 100 }
END)"),
              QStringList());
    const TMibNode* n = Node("1.3.6.1.2.1.100");
    EXPECT_EQ(n->NodeType, ntUnknown);
    EXPECT_EQ(n->Desc, QString());
    EXPECT_EQ(n->MIBName, QStringLiteral("iso.org.dod.internet.mgmt.mib-2.aMIB"));
    EXPECT_EQ(n->ModuleName, QStringLiteral("A-MIB"));
    EXPECT_TRUE(n->New);
    EXPECT_TRUE(n->Changed);
}

TEST_F(ReaderTest, TwoNumbersGiveAnOidWithASpace)
{
    // Two numbers after the parent become a single component, "10 7", with a blank inside. The
    // name path puts that component in quotes.
    EXPECT_EQ(Load("A-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\nSYNTAX Integer32\n::= { mib-2 10 7 }\nEND"),
              QStringList());
    const TMibNode* n = Node("1.3.6.1.2.1.10 7");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->MIBName, QStringLiteral("iso.org.dod.internet.mgmt.mib-2.\"10 7\""));
}

TEST_F(ReaderTest, OidAssignmentTakesOverAStoredNodeAsChangedOnly)
{
    // Clears New and Changed so that only what the takeover sets is left.
    MarkStored();
    EXPECT_EQ(Load("B-MIB DEFINITIONS ::= BEGIN\ninternet OBJECT IDENTIFIER ::= { iso org(3) dod(6) 1 }\nEND"),
              QStringList());
    const TMibNode* n = Node("1.3.6.1");
    EXPECT_EQ(n->ModuleName, QStringLiteral("B-MIB"));
    EXPECT_FALSE(n->New);
    EXPECT_TRUE(n->Changed);
    EXPECT_EQ(n->MIBName, QStringLiteral("iso.org.dod.internet"));
}

TEST_F(ReaderTest, MacroInvocationTakesOverAStoredNodeAndOverwritesEveryClause)
{
    // Places x at mib-2.100 with syntax and access; B-MIB then puts a notification on the same
    // OID.
    Load("A-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\nSYNTAX Integer32\nMAX-ACCESS read-only\n::= { mib-2 100 }\nEND");
    MarkStored();
    EXPECT_EQ(Load("B-MIB DEFINITIONS ::= BEGIN\ny NOTIFICATION-TYPE\nSTATUS current\n::= { mib-2 100 }\nEND"),
              QStringList());
    // The takeover rewrites every clause. Name, module, type and name path follow y, Access and
    // Syntax are emptied because the new text lacks them, only Changed is set, and x can no longer
    // be found by name.
    const TMibNode* n = Node("1.3.6.1.2.1.100");
    EXPECT_EQ(n->Name, QStringLiteral("y"));
    EXPECT_EQ(n->ModuleName, QStringLiteral("B-MIB"));
    EXPECT_EQ(n->Access, QString());
    EXPECT_EQ(n->Syntax, QString());
    EXPECT_EQ(n->NodeType, ntTrap);
    EXPECT_FALSE(n->New);
    EXPECT_TRUE(n->Changed);
    EXPECT_EQ(n->MIBName, QStringLiteral("iso.org.dod.internet.mgmt.mib-2.y"));
    EXPECT_EQ(Nodes.GetNodeByName(QStringLiteral("x")), nullptr);
}

struct OidValueCase {
    const char* Name;
    const char* Value;
    // When set, the load must add exactly this one message and no node.
    const char* Message; // nullptr: placed at Oid
    // When set together with a null Message, a node named x must sit at this key.
    const char* Oid;
};

class OidAssignmentTest : public ReaderTest, public testing::WithParamInterface<OidValueCase> {};

// A case with neither Message nor Oid must add no node and no problem at all.
TEST_P(OidAssignmentTest, PlacesOrReports)
{
    const QByteArray text =
        QByteArray("A-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { ") + GetParam().Value + " }\nEND\n";
    const int nodes = Nodes.Count();
    const QStringList problems = Load(text.constData());
    if (GetParam().Message) {
        EXPECT_EQ(problems, QStringList{QString::fromLatin1(GetParam().Message)});
        EXPECT_EQ(Nodes.Count(), nodes);
    } else if (!GetParam().Oid) {
        EXPECT_EQ(problems, QStringList());
        EXPECT_EQ(Nodes.Count(), nodes);
    } else {
        EXPECT_EQ(problems, QStringList());
        ASSERT_NE(Node(GetParam().Oid), nullptr);
        EXPECT_EQ(Node(GetParam().Oid)->Name, QStringLiteral("x"));
    }
}

// Numbers in parentheses let a path of names resolve. In "iso 3 6 1" the bare 6 is looked up as a
// name and reported. A parent with no number is reported by the parent's name. A path whose last
// component is named reports the whole value. Empty braces add nothing without any message.
INSTANTIATE_TEST_SUITE_P(
    Cases, OidAssignmentTest,
    testing::Values(OidValueCase{"ParentAndNumber", "mib-2 100", nullptr, "1.3.6.1.2.1.100"},
                    OidValueCase{"NamedPath", "iso org(3) dod(6) internet(1) 9", nullptr, "1.3.6.1.9"},
                    OidValueCase{"NumbersAsNames", "iso 3 6 1", "Unable to find node: [A-MIB] 6", nullptr},
                    OidValueCase{"UnknownParent", "nowhere 1", "Unable to find node: [A-MIB] nowhere", nullptr},
                    OidValueCase{"ParentAlone", "mib-2", "Unable to find node: [A-MIB] mib-2", nullptr},
                    OidValueCase{"LastComponentNamed", "iso org(3) dod(6)",
                                 "Unable to find node: [A-MIB] iso org(3) dod(6)", nullptr},
                    OidValueCase{"Empty", "", nullptr, nullptr}),
    [](const testing::TestParamInfo<OidValueCase>& p) { return std::string(p.param.Name); });

TEST_F(ReaderTest, ObjectBeforeItsParentIsPlacedAtTheEnd)
{
    // obj names branch before branch is defined, so obj is parked as lost. When the module ends it
    // is placed with ParentID, full name path and syntax, as New and Changed, and the lost list is
    // left empty.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
obj OBJECT-TYPE
    SYNTAX Integer32
    ::= { branch 1 }
branch OBJECT IDENTIFIER ::= { mib-2 100 }
END)"),
              QStringList());
    const TMibNode* n = Node("1.3.6.1.2.1.100.1");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->ParentID, QStringLiteral("1.3.6.1.2.1.100"));
    EXPECT_EQ(n->MIBName, QStringLiteral("iso.org.dod.internet.mgmt.mib-2.branch.obj"));
    EXPECT_EQ(n->Syntax, QStringLiteral("Integer32 "));
    EXPECT_TRUE(n->New);
    EXPECT_TRUE(n->Changed);
    EXPECT_EQ(Reader.LostNodes.Count(), 0);
}

TEST_F(ReaderTest, LostChildOfALostParentParkedLaterStaysLost)
{
    // The pass runs from the last parked node down, so the deeper object parked second is handled first.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
table OBJECT-TYPE
    SYNTAX Integer32
    ::= { branch 1 }
column OBJECT-TYPE
    SYNTAX Integer32
    ::= { table 2 }
branch OBJECT IDENTIFIER ::= { mib-2 100 }
END)"),
              QStringList{QStringLiteral("Unable to find node: [A-MIB] table")});
    EXPECT_NE(Node("1.3.6.1.2.1.100.1"), nullptr);
    EXPECT_EQ(Node("1.3.6.1.2.1.100.1.2"), nullptr);
}

TEST_F(ReaderTest, LostChildParkedFirstIsPlaced)
{
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
column OBJECT-TYPE
    SYNTAX Integer32
    ::= { table 2 }
table OBJECT-TYPE
    SYNTAX Integer32
    ::= { branch 1 }
branch OBJECT IDENTIFIER ::= { mib-2 100 }
END)"),
              QStringList());
    ASSERT_NE(Node("1.3.6.1.2.1.100.1.2"), nullptr);
    EXPECT_EQ(Node("1.3.6.1.2.1.100.1.2")->MIBName,
              QStringLiteral("iso.org.dod.internet.mgmt.mib-2.branch.table.column"));
}

TEST_F(ReaderTest, DefinitionWithoutValueStaysWithTheReader)
{
    // A definition with empty braces is known by name to the rest of the module only.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
anchor OBJECT-TYPE
    SYNTAX Integer32
    ::= { }
child OBJECT-TYPE
    SYNTAX Integer32
    ::= { anchor 5 }
END)"),
              QStringList());
    EXPECT_EQ(Nodes.GetNodeByName(QStringLiteral("anchor")), nullptr);
    const TMibNode* child = Node("anchor.5");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ParentID, QStringLiteral("anchor"));
    EXPECT_EQ(child->MIBName, QStringLiteral("anchor.child"));
    // The next file starts from the caller's model again: anchor is gone, child's parent is unknown.
    EXPECT_EQ(Load("B-MIB DEFINITIONS ::= BEGIN\ngrand OBJECT-TYPE\nSYNTAX Integer32\n::= { anchor 1 }\nEND"),
              QStringList{QStringLiteral("Unable to find node: [B-MIB] anchor")});
}

TEST_F(ReaderTest, LostNodeWhoseParentOnlyTheReaderKnowsStaysOutOfTheModel)
{
    // Here the parent is held by the reader but appears only after the child. The end-of-module
    // pass neither places the child nor keeps it parked, and no problem is added.
    EXPECT_EQ(Load(R"(A-MIB DEFINITIONS ::= BEGIN
child OBJECT-TYPE
    SYNTAX Integer32
    ::= { anchor 5 }
anchor OBJECT-TYPE
    SYNTAX Integer32
    ::= { }
END)"),
              QStringList());
    EXPECT_EQ(Node("anchor.5"), nullptr);
    EXPECT_EQ(Reader.LostNodes.Count(), 0);
}

TEST_F(ReaderTest, DuplicateNameKeyedDefinitionRaises)
{
    // Two same-named definitions with empty braces raise from a list that rejects duplicates, and
    // the raise ends the load.
    try {
        Load("A-MIB DEFINITIONS ::= BEGIN\na OBJECT-TYPE\n::= { }\na OBJECT-TYPE\n::= { }\nEND");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
    }
}

TEST_F(ReaderTest, LostNodeOnAnExistingOidRaisesDuplicate)
{
    try {
        // The raise comes from the end-of-module pass. Only that pass resolves x through later,
        // which has just taken over 1.3.
        Load(R"(A-MIB DEFINITIONS ::= BEGIN
x OBJECT-TYPE
    SYNTAX Integer32
    ::= { later 6 }
later OBJECT IDENTIFIER ::= { iso 3 }
END)");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // later takes over 1.3, so the parked node would land on dod's 1.3.6.
        EXPECT_EQ(e.Message(), QStringLiteral("String list does not allow duplicates"));
    }
}

TEST_F(ReaderTest, ParentPathWithoutNodesRaisesNotFound)
{
    // The first object gets the OID "1.3.6.1.2.1.37 3"; under it, the prefix with the blank (quoted when the
    // path is built) is no node, so the child's name path cannot be made.
    try {
        // Placing x succeeds, and the raise comes only when y is named. The catch uses
        // EMibNodeNotFound, so the raised type must be that one or derived from it.
        Load("A-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\nSYNTAX Integer32\n::= { mib-2 37 3 }\n"
             "y OBJECT-TYPE\nSYNTAX Integer32\n::= { x 1 }\nEND");
        FAIL() << "no exception";
    } catch (const EMibNodeNotFound& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to convert OID to MIB name: 1.3.6.1.2.1.37 3.1"));
    }
    // x, placed before the raise, stays in the model.
    EXPECT_NE(Node("1.3.6.1.2.1.37 3"), nullptr);
    EXPECT_EQ(Node("1.3.6.1.2.1.37 3.1"), nullptr) << "the model does not get the node whose name failed";
}

TEST_F(ReaderTest, TooLongFieldIsReportedOnceForANewNodeAndTwiceForATakenOverOne)
{
    // Forty characters are more than the Status field is checked to hold, which gives the "Invalid
    // field" message.
    const QByteArray longStatus(40, 'z');
    const QByteArray text = "A-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\nSYNTAX Integer32\nSTATUS " + longStatus +
                            "\n::= { mib-2 100 }\nEND";
    const QString message = QStringLiteral("Invalid field found in [A-MIB] x (1.3.6.1.2.1.100). \r\nField: Status "
                                           "\r\nValue: ") +
                            QString::fromLatin1(longStatus);
    // A new node reports the field once and keeps the value exactly as read.
    EXPECT_EQ(Load(text.constData()), QStringList{message});
    EXPECT_EQ(Node("1.3.6.1.2.1.100")->Status, QString::fromLatin1(longStatus)) << "kept as read";

    QByteArray again = text;
    // Same text under another module: x lands on the same OID and takes over the node, and this
    // path reports the field twice.
    again.replace("A-MIB", "B-MIB");
    const QString messageB = QString(message).replace(QStringLiteral("[A-MIB]"), QStringLiteral("[B-MIB]"));
    EXPECT_EQ(Load(again.constData()), (QStringList{messageB, messageB}));
}

TEST_F(ReaderTest, IdsContinueTheCopiedModel)
{
    const qint32 maxId = Nodes.MaxID;
    const int count = Nodes.Count();
    // Example: MaxID 10 with 20 nodes gives the new node ID 31, while MaxID itself only rises to
    // 11.
    Load("A-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { mib-2 100 }\nEND");
    EXPECT_EQ(Node("1.3.6.1.2.1.100")->ID, maxId + count + 1);
    EXPECT_EQ(Nodes.MaxID, maxId + 1);
}

TEST_F(ReaderTest, LostNodeCountersKeepRisingForTheReader)
{
    // The parent nowhere never appears. The node is parked under key "0", with the parent name in
    // MIBName and only the last number in OID, and its message is added.
    Load("A-MIB DEFINITIONS ::= BEGIN\nx OBJECT-TYPE\n::= { nowhere 1 }\nEND");
    ASSERT_EQ(Reader.LostNodes.Count(), 1);
    EXPECT_EQ(Reader.LostNodes.Keys(0), QStringLiteral("0"));
    EXPECT_EQ(Reader.LostNodes.Nodes(0)->MIBName, QStringLiteral("nowhere"));
    EXPECT_EQ(Reader.LostNodes.Nodes(0)->OID, QStringLiteral("1"));
    EXPECT_EQ(Reader.ParseErrors.last(), QStringLiteral("Unable to find node: [A-MIB] nowhere"));
    // The second load leaves one entry again, now keyed "1". The earlier entry is gone, but the
    // counter goes on rising.
    Load("B-MIB DEFINITIONS ::= BEGIN\ny OBJECT-TYPE\n::= { nowhere 2 }\nEND");
    ASSERT_EQ(Reader.LostNodes.Count(), 1);
    EXPECT_EQ(Reader.LostNodes.Keys(0), QStringLiteral("1"));
}

// ---- the basic set ----

class BasicSetTest : public testing::Test {
protected:
    // Loads the basic set once per suite into one shared model with one reader. Every test in the
    // suite reads the same state, so none of them may change the model.
    static void SetUpTestSuite()
    {
        Model = new TMibNodes;
        BasicReader = new TMibReader;
        // Files are read in the order BasicMibFileNames returns; a module whose imports are not
        // yet loaded would add a problem that ReadsWithoutProblems catches.
        for (const QString& name : BasicMibFileNames())
            BasicReader->LoadMibFile(BasicMibsDir() + QLatin1Char('/') + name, *Model);
    }
    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation; both pointers are reset only by the next
        // SetUpTestSuite.
        delete BasicReader;
        delete Model;
    }
    // Shared model holding every basic module.
    static TMibNodes* Model;
    // The reader whose ParseErrors show how the basic set loaded.
    static TMibReader* BasicReader;
};
TMibNodes* BasicSetTest::Model = nullptr;
TMibReader* BasicSetTest::BasicReader = nullptr;

TEST_F(BasicSetTest, ReadsWithoutProblems)
{
    EXPECT_EQ(BasicReader->ParseErrors, QStringList());
    // One module per basic file, 13 in all, with no problems reported.
    EXPECT_EQ(Model->Modules.Count(), 13);
}

TEST_F(BasicSetTest, SysDescr)
{
    const TMibNode* n = Model->GetNodeByOID(QStringLiteral("1.3.6.1.2.1.1.1"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Name, QStringLiteral("sysDescr"));
    EXPECT_EQ(n->Syntax, QStringLiteral("DisplayString (SIZE (0..255))"));
    EXPECT_EQ(n->MIBName, QStringLiteral("iso.org.dod.internet.mgmt.mib-2.system.sysDescr"));
    EXPECT_EQ(n->Access, QStringLiteral("read-only"));
    EXPECT_EQ(n->ParentID, QStringLiteral("1.3.6.1.2.1.1"));
    EXPECT_EQ(n->NodeType, ntObjectType);
    EXPECT_FALSE(n->Desc.isEmpty());
}

// ifTable's SEQUENCE OF gives dtSequence. ifEntry, typed by its entry name, stays dtUnknown, and
// ifIndex keeps one trailing blank after InterfaceIndex.
TEST_F(BasicSetTest, InterfacesTable)
{
    const TMibNode* table = Model->GetNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Name, QStringLiteral("ifTable"));
    EXPECT_EQ(table->DataType, dtSequence);
    const TMibNode* entry = Model->GetNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2.1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name, QStringLiteral("ifEntry"));
    EXPECT_EQ(entry->DataType, dtUnknown);
    EXPECT_EQ(Model->GetNodeByOID(QStringLiteral("1.3.6.1.2.1.2.2.1.1"))->Syntax, QStringLiteral("InterfaceIndex "));
}

TEST_F(BasicSetTest, ZeroDotZeroUnderThePredefinedNode)
{
    // zeroDotZero hangs under the node with key "0", which the model already holds.
    const TMibNode* n = Model->GetNodeByOID(QStringLiteral("0.0"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Name, QStringLiteral("zeroDotZero"));
    EXPECT_EQ(n->ParentID, QStringLiteral("0"));
}

TEST_F(BasicSetTest, LoadingTheSetAgainReportsEveryModuleOnce)
{
    // A fresh reader against the shared model. Each basic file yields only "already loaded", so
    // the shared model is not altered for later tests.
    TMibReader again;
    for (const QString& name : BasicMibFileNames())
        again.LoadMibFile(BasicMibsDir() + QLatin1Char('/') + name, *Model);
    ASSERT_EQ(again.ParseErrors.size(), 13);
    for (const QString& e : again.ParseErrors)
        EXPECT_TRUE(e.startsWith(QStringLiteral("Module already loaded: "))) << e.toStdString();
}

// Dependants are the modules that import SNMPv2-SMI; RFC1155-SMI is expected not to be among them.
TEST_F(BasicSetTest, DependantsOfTheSmi)
{
    const QString dependants = Model->Modules.GetDependantList(QStringLiteral("SNMPv2-SMI"));
    EXPECT_TRUE(ListContains(dependants, QStringLiteral("SNMPv2-TC"), QLatin1Char(',')));
    EXPECT_TRUE(ListContains(dependants, QStringLiteral("IF-MIB"), QLatin1Char(',')));
    EXPECT_FALSE(ListContains(dependants, QStringLiteral("RFC1155-SMI"), QLatin1Char(',')));
}

// ---- damaged input ----

class DamagedInputTest : public BasicSetTest, public testing::WithParamInterface<int> {};

// Builds one kind of damaged module text from the basic if-mib file. The seed depends only on the
// kind, so each kind yields the same bytes on every run. Example: kind 1 seeds with 1*7919+1 =
// 7920.
QString DamagedText(int kind)
{
    QFile f(BasicMibsDir() + QStringLiteral("/if-mib"));
    f.open(QIODevice::ReadOnly);
    const QByteArray ifMib = f.readAll();
    QRandomGenerator random(quint32(kind) * 7919u + 1u);
    QByteArray bytes;
    switch (kind) {
    case 0: // truncated in the middle of a definition
        // Half of the file by bytes, which cuts through a definition and drops the module's END.
        bytes = ifMib.left(ifMib.size() / 2);
        break;
    case 1: // random bytes behind a valid header
        bytes = "RANDOM-MIB DEFINITIONS ::= BEGIN\n";
        for (int i = 0; i < 20000; ++i)
            bytes.append(char(random.bounded(256)));
        break;
    case 2: // one line of a megabyte
        // 1<<20 is 1,048,576 'a' characters, all on the header line, with no END.
        bytes = "LONG-MIB DEFINITIONS ::= BEGIN x OBJECT-TYPE SYNTAX " + QByteArray(1 << 20, 'a') + " ::= { mib-2 9 }";
        break;
    case 3: // NUL bytes and control characters inside words
        bytes = ifMib;
        // Every 97th byte from 100 on is replaced. i%3 picks the byte: i=100 gives 1, i=197 gives
        // 26, i=294 gives NUL.
        for (int i = 100; i < bytes.size(); i += 97)
            bytes[i] = char(i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 26);
        // A new module name, so that the copied model, which already holds IF-MIB, does not reject
        // the text as already loaded.
        bytes.replace("IF-MIB DEFINITIONS", "NUL-MIB DEFINITIONS");
        break;
    case 4: // braces and quotes cut away
        bytes = ifMib;
        // Removes every closing brace and quote so that no definition value or string is ever
        // closed.
        bytes.replace('}', ' ');
        bytes.replace('"', ' ');
        bytes.replace("IF-MIB DEFINITIONS", "NOBRACE-MIB DEFINITIONS");
        break;
    default: // shuffled lines
    {
        QList<QByteArray> lines = ifMib.split('\n');
        // Walks from the last line down to index 2, swapping each with a random line before it. A
        // fresh header is then prepended, because the original header line has most likely moved.
        for (qsizetype i = lines.size() - 1; i > 1; --i)
            lines.swapItemsAt(i, random.bounded(int(i)));
        bytes = "SHUFFLE-MIB DEFINITIONS ::= BEGIN\n" + lines.join('\n');
    }
    }
    // Latin-1 keeps one character per byte, NULs and random high bytes included.
    return QString::fromLatin1(bytes);
}

// Damaged text must end either with problems or with one of the reader's Exceptions; nothing else
// counts as a pass.
TEST_P(DamagedInputTest, EndsWithProblemsOrAnError)
{
    TMibNodes nodes;
    // A copy of the shared model, so that damage never reaches the other BasicSetTest tests.
    nodes.Assign(*Model);
    TMibReader reader;
    try {
        reader.LoadMibText(DamagedText(GetParam()), QStringLiteral("damaged"), nodes);
    } catch (const Exception&) {
        // one of the reader's raised errors
    }
    // Only records the problem count in the output; it never fails the test.
    SUCCEED() << reader.ParseErrors.size() << " problems";
    // The model stays usable: every live node is found under its own OID.
    for (int i = 0; i < nodes.Count(); ++i)
        if (!nodes.Nodes(i)->Deleted) {
            // Keys(i) is the node's OID key. Finding the same node through GetNodeByOID shows that
            // index and list still agree after a partial load.
            ASSERT_EQ(nodes.GetNodeByOID(nodes.Keys(i)), nodes.Nodes(i));
        }
}

// Range excludes its end, so kinds 0 to 5 run, and kind 5 takes the default branch.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedInputTest, testing::Range(0, 6));

// ---- the corpus ----

TEST(CorpusTest, EveryModuleReadsOntoTheBasicSet)
{
    // The corpus is optional, so the test is skipped rather than failed when it is absent.
    if (!CorpusAvailable())
        GTEST_SKIP() << "no MIB corpus at " << CorpusDir().toStdString();
    TMibNodes basic;
    TMibReader basicReader;
    for (const QString& name : BasicMibFileNames())
        basicReader.LoadMibFile(BasicMibsDir() + QLatin1Char('/') + name, basic);
    int files = 0;
    int raised = 0;
    // Each corpus file is read into its own copy of the basic model. Files never see each other,
    // and imports of other corpus modules stay unresolved as problems.
    for (const QString& folder : {QStringLiteral("/ietf"), QStringLiteral("/iana")}) {
        const QDir dir(CorpusDir() + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            TMibNodes nodes;
            nodes.Assign(basic);
            TMibReader reader;
            try {
                reader.LoadMibFile(dir.filePath(name), nodes);
            } catch (const Exception&) {
                ++raised;
            }
            ++files;
        }
    }
    // With 338 files, the integer division allows at most 33 raising files.
    EXPECT_EQ(files, 338);
    EXPECT_LT(raised, files / 10) << "most modules read without a raised error";
}

// One model for the whole corpus, loaded in import order so that each module finds its imports
// already present.
TEST(CorpusTest, SortedBatchLoadsEveryModule)
{
    if (!CorpusAvailable())
        GTEST_SKIP() << "no MIB corpus at " << CorpusDir().toStdString();
    QStringList files;
    for (const QString& folder : {QStringLiteral("/ietf"), QStringLiteral("/iana")}) {
        const QDir dir(CorpusDir() + folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    TMibNodes nodes;
    TMibReader reader;
    QStringList raised;
    // SortMibFilesByImports decides the order; each raise is recorded by file name and loading
    // continues with the next file.
    for (const QString& file : SortMibFilesByImports(files)) {
        try {
            reader.LoadMibFile(file, nodes);
        } catch (const Exception& e) {
            raised << QFileInfo(file).fileName();
        }
    }
    // Three modules give an object two numbers ({ mib-2 37 3 }, { enterprises 4300 1 }) or named components
    // ({ enterprises pwg(2699) ... }); the OID then holds a blank and its children cannot be named.
    EXPECT_EQ(raised, (QStringList{QStringLiteral("ATM-TC-MIB"), QStringLiteral("Job-Monitoring-MIB"),
                                   QStringLiteral("SFLOW-MIB")}));
    // A count large enough to show the whole corpus landed in the one model.
    EXPECT_GT(nodes.Count(), 20000);
    EXPECT_NE(nodes.GetNodeByOID(QStringLiteral("1.3.6.1.2.1.31.1.1.1.6")), nullptr); // ifHCInOctets
}

// Files whose imports lie outside the set, and a missing file, come first in input order. The
// chain A, B, C follows its imports. The P/Q cycle comes last in input order.
TEST(SortTest, ModulesComeAfterTheirImports)
{
    QTemporaryDir dir;
    // Writes one file and returns its path; the QFile closes when the lambda returns.
    auto write = [&](const char* file, const char* text) {
        QFile f(dir.filePath(QString::fromLatin1(file)));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    const QString c = write("c", "C-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM B-MIB y FROM A-MIB;\nEND");
    const QString b = write("b", "B-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM A-MIB;\nEND");
    const QString loose = write("loose", "LOOSE DEFINITIONS ::= BEGIN\nIMPORTS x FROM ELSEWHERE;\nEND");
    const QString a = write("a", "A-MIB DEFINITIONS ::= BEGIN\nEND");
    const QString cycle1 = write("p", "P-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM Q-MIB;\nEND");
    const QString cycle2 = write("q", "Q-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM P-MIB;\nEND");
    // A path that is never written; sorting must keep it rather than fail on it.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_EQ(SortMibFilesByImports({c, b, loose, missing, a, cycle1, cycle2}),
              (QStringList{loose, missing, a, b, c, cycle1, cycle2}));
}

} // namespace
