// The reader's text layer: comment stripping, line-break normalising, and the one-pass form of both.
#include "MibText.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The preparation spelled out step by step, as the reader's rules state it.
QString StepByStep(const QString& raw)
{
    // Comments are stripped before breaks are normalised, then tabs become spaces and runs of
    // spaces are halved until none remain, e.g. "a    b" gives "a  b" and then "a b".
    QString t = NormalizeLineBreaks(StripComments(raw));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    while (t.contains(QStringLiteral("  ")))
        t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return t;
}

// Name becomes the generated test name; Raw is the input and Normalised the expected output.
struct TextCase {
    const char* Name;
    const char* Raw;
    const char* Normalised;
};

class NormaliseTest : public testing::TestWithParam<TextCase> {};

// Each case is checked against both the one-pass function and the step-by-step form.
TEST_P(NormaliseTest, GivesTheNormalForm)
{
    const QString raw = QString::fromLatin1(GetParam().Raw);
    EXPECT_EQ(NormalizeMibText(raw), QString::fromLatin1(GetParam().Normalised));
    EXPECT_EQ(StepByStep(raw), QString::fromLatin1(GetParam().Normalised));
}

// In every non-empty expected form each line ends in " \r\n ", blank lines vanish and "--" cuts
// the rest of the line, even inside quotes; empty input stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, NormaliseTest,
                         testing::Values(TextCase{"Empty", "", ""}, TextCase{"OneLine", "a b", "a b \r\n "},
                                         TextCase{"TrailingBreakOpensNoLine", "a\r\n", "a \r\n "},
                                         TextCase{"LeadingEmptyLinesLeaveOneBreak", "\n\n\na", " \r\n a \r\n "},
                                         TextCase{"EmptyLinesVanish", "a\n\n \t \nb", "a \r\n b \r\n "},
                                         TextCase{"MixedBreaks", "a\rb\nc\r\nd", "a \r\n b \r\n c \r\n d \r\n "},
                                         TextCase{"TabsAndRunsOfSpaces", "\ta\t\tb    c  ", "a b c \r\n "},
                                         TextCase{"CommentCutsTheLine", "code -- remark -- more", "code \r\n "},
                                         TextCase{"CommentLineVanishes", "a\n-- only a remark\nb", "a \r\n b \r\n "},
                                         TextCase{"DashesInsideQuotesCutToo", "\"x--y\"", "\"x \r\n "},
                                         TextCase{"SingleDashStays", "a-b - c", "a-b - c \r\n "},
                                         TextCase{"OtherControlCharactersStayInside",
                                                  "a\x01"
                                                  "b\x0c",
                                                  "a\x01"
                                                  "b \r\n "}),
                         [](const testing::TestParamInfo<TextCase>& p) { return std::string(p.param.Name); });

TEST(NormaliseTest, OnePassEqualsStepByStepOnRandomText)
{
    // Seed 42 makes a failing round repeat. Space and '-' appear twice in the alphabet, so runs of
    // spaces and "--" come up often; '\0' and '\x01' test control characters.
    QRandomGenerator random(42);
    const char alphabet[] = {'a', 'B', ' ', ' ', '\t', '\r', '\n', '-', '-', '"', '{', '}', '\x01', '\0'};
    for (int round = 0; round < 300; ++round) {
        QString raw;
        const int length = random.bounded(200);
        for (int i = 0; i < length; ++i)
            raw += QLatin1Char(alphabet[random.bounded(int(sizeof alphabet))]);
        ASSERT_EQ(NormalizeMibText(raw), StepByStep(raw)) << "round " << round;
    }
}

// Every file in the basic MIB folder is decoded as Latin-1 and must give the same result both
// ways.
TEST(NormaliseTest, OnePassEqualsStepByStepOnTheBasicSet)
{
    const QDir dir(BasicMibsDir());
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString raw = QString::fromLatin1(f.readAll());
        EXPECT_EQ(NormalizeMibText(raw), StepByStep(raw)) << name.toStdString();
    }
}

TEST(NormaliseTest, HeadStopsAfterTheImportsClause)
{
    const QString raw = QStringLiteral("A DEFINITIONS ::= BEGIN\nIMPORTS x\n FROM B;\nfoo bar\n");
    // The "foo bar" line after the one holding "FROM B;" does not appear in the head.
    EXPECT_EQ(NormalizeMibHead(raw), QStringLiteral("A DEFINITIONS ::= BEGIN \r\n IMPORTS x \r\n FROM B; \r\n "));
}

TEST(TextCursorTest, CutsFromTheFront)
{
    TTextCursor c(QStringLiteral("  IMPORTS a FROM B; rest  "));
    c.Trim();
    EXPECT_EQ(c.CutToken(u" "), QStringLiteral("IMPORTS"));
    bool found = false;
    // The lower-case separator " from " matches " FROM " in the text; the text before it is
    // returned and found is set.
    EXPECT_EQ(c.CutToken(u" from ", true, false, &found), QStringLiteral("a"));
    EXPECT_TRUE(found);
    // With false as the second argument "B" is returned, but the cursor does not move: RestString
    // still starts at "B;".
    EXPECT_EQ(c.CutToken(u";", false), QStringLiteral("B"));
    EXPECT_EQ(c.RestString(), QStringLiteral("B; rest"));
    EXPECT_EQ(c.CutWord(), QStringLiteral("B;"));
    EXPECT_EQ(c.FirstNonBlank(), QLatin1Char('r'));
    c.Trim();
    // A separator that is not found returns the whole rest, clears found and leaves the cursor
    // empty, where FirstNonBlank gives a null QChar.
    EXPECT_EQ(c.CutToken(u"missing", true, false, &found), QStringLiteral("rest"));
    EXPECT_FALSE(found);
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.FirstNonBlank(), QChar());
}

TEST(TextCursorTest, CutWordLeavesTheSeparator)
{
    // CutWord stops at '(' and leaves it in place; called again at '(' it returns an empty string
    // without advancing.
    TTextCursor c(QStringLiteral("STRING(SIZE(6))"));
    EXPECT_EQ(c.CutWord(), QStringLiteral("STRING"));
    EXPECT_TRUE(c.StartsWith(QLatin1Char('(')));
    EXPECT_EQ(c.CutWord(), QString());
    EXPECT_EQ(c.RestString(), QStringLiteral("(SIZE(6))"));
}

} // namespace
