// Token cutting, comma lists, paths, 8-bit files and error-message cleaning.
#include "ToolsUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Name becomes the test's name through the lambda at the end of the suite. Head and Rest are the
// expected token and the text left behind after the cut.
struct CutTokenCase {
    const char* Name;
    QString S;
    QString Delim;
    bool Remove;
    bool CaseSensitive;
    QString Head;
    QString Rest;
};

class CutTokenTest : public testing::TestWithParam<CutTokenCase> {};

TEST_P(CutTokenTest, CutsAsDocumented)
{
    const CutTokenCase& c = GetParam();
    QString s = c.S;
    // head starts as "junk" so each case also shows that CutToken overwrites its output even when
    // the result is empty. For example, EmptyText expects "".
    QString head = QStringLiteral("junk");
    CutToken(s, c.Delim, c.Remove, head, c.CaseSensitive);
    EXPECT_EQ(head, c.Head);
    EXPECT_EQ(s, c.Rest);
}

// With Remove false, the text stays whole and only head is filled. A delimiter that is not found
// puts the whole text into head, and with Remove true it empties the text. Case-insensitive
// matching folds only ASCII letters, so "ä" does not find "Ä". An empty delimiter counts as never
// found. Each Name must be a unique, valid test identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutTokenTest,
    testing::Values(CutTokenCase{"EmptyText", "", "--", true, false, "", ""},
                    CutTokenCase{"FirstOccurrenceRemoved", "a--b--c", "--", true, false, "a", "b--c"},
                    CutTokenCase{"RemoveFalseKeepsText", "a--b--c", "--", false, false, "a", "a--b--c"},
                    CutTokenCase{"NotFoundTakesAll", "abc", ";", true, false, "abc", ""},
                    CutTokenCase{"NotFoundNoRemoveKeeps", "abc", ";", false, false, "abc", "abc"},
                    CutTokenCase{"DelimiterAtStartGivesEmptyHead", ";x", ";", true, false, "", "x"},
                    CutTokenCase{"IgnoresCaseOfKeyword", "IF-MIB from SNMPv2-SMI", " FROM ", true, false, "IF-MIB",
                                 "SNMPv2-SMI"},
                    CutTokenCase{"KeywordNeedsSpacesAround", "from X", " FROM ", true, false, "from X", ""},
                    CutTokenCase{"CaseSensitiveMisses", "a from b", " FROM ", true, true, "a from b", ""},
                    CutTokenCase{"CaseSensitiveHits", "a FROM b", " FROM ", true, true, "a", "b"},
                    CutTokenCase{"EmptyDelimiterNeverFound", "abc", "", true, false, "abc", ""},
                    CutTokenCase{"NonAsciiNotFolded", QString::fromUtf8("xÄy"), QString::fromUtf8("ä"), true, false,
                                 QString::fromUtf8("xÄy"), ""}),
    [](const testing::TestParamInfo<CutTokenCase>& p) { return std::string(p.param.Name); });

// Unlike CutToken, CutWord leaves the separator at the front of the rest. A second cut on " STRING
// (SIZE (4))" therefore yields an empty head and leaves the text as it was, so a caller looping
// over words must skip the separator itself.
TEST(CutWordTest, SeparatorStaysInText)
{
    QString s = QStringLiteral("OCTET STRING (SIZE (4))");
    QString head;
    CutWord(s, true, head);
    EXPECT_EQ(head, QStringLiteral("OCTET"));
    EXPECT_EQ(s, QStringLiteral(" STRING (SIZE (4))"));
    CutWord(s, true, head);
    EXPECT_EQ(head, QString());
    EXPECT_EQ(s, QStringLiteral(" STRING (SIZE (4))"));
}

TEST(CutWordTest, EarliestOfAllSeparatorsWins)
{
    // texts and heads are parallel arrays. Each text puts a different separator first, and the
    // expected head is what precedes the earliest separator. For example, "a.b c" gives "a"
    // because the dot comes before the space.
    const char* texts[] = {"Integer32(0..10)", "a.b c", "x,y", "x[y", "x{y", "x)y", "x}y", "x]y"};
    const char* heads[] = {"Integer32", "a", "x", "x", "x", "x", "x", "x"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        QString s = QString::fromLatin1(texts[i]);
        QString head;
        CutWord(s, false, head);
        EXPECT_EQ(head, QString::fromLatin1(heads[i])) << texts[i];
        EXPECT_EQ(s, QString::fromLatin1(texts[i])) << "Remove false leaves the text";
    }
}

TEST(CutWordTest, NoSeparatorTakesAll)
{
    QString s = QStringLiteral("word");
    QString head;
    CutWord(s, true, head);
    EXPECT_EQ(head, QStringLiteral("word"));
    // With no separator at all, the whole text is the word and, with Remove true, nothing is left.
    EXPECT_TRUE(s.isEmpty());
}

TEST(PosTextTest, FindsIgnoringAsciiCaseOnly)
{
    // PosText returns a 1-based position, and 0 for a missing or empty needle. "of" starts at
    // index 9 of "SEQUENCE OF X", hence 10. Only ASCII case is folded, so "é" does not match "É".
    EXPECT_EQ(PosText(QStringLiteral("sequence"), QStringLiteral("SEQUENCE OF X")), 1);
    EXPECT_EQ(PosText(QStringLiteral("of"), QStringLiteral("SEQUENCE OF X")), 10);
    EXPECT_EQ(PosText(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(PosText(QStringLiteral("z"), QStringLiteral("abc")), 0);
    EXPECT_EQ(PosText(QString::fromUtf8("é"), QString::fromUtf8("É")), 0);
}

TEST(ListTest, AppendListItemQuotesItemsWithSpaces)
{
    const QString comma = QStringLiteral(",");
    const QString quote = QStringLiteral("\"");
    // An empty list takes the item without a separator. An item containing a space is wrapped in
    // the quote string, a duplicate is appended again, and with an empty quote string the item is
    // left bare.
    EXPECT_EQ(AppendListItem(QString(), QStringLiteral("A"), comma, quote), QStringLiteral("A"));
    EXPECT_EQ(AppendListItem(QStringLiteral("A"), QStringLiteral("B C"), comma, quote), QStringLiteral("A,\"B C\""));
    EXPECT_EQ(AppendListItem(QStringLiteral("A"), QStringLiteral("A"), comma, quote), QStringLiteral("A,A"));
    EXPECT_EQ(AppendListItem(QString(), QStringLiteral("B C"), comma, QString()), QStringLiteral("B C"));
}

TEST(ListTest, ListContainsIgnoresCaseButNotQuotes)
{
    const QChar comma(QLatin1Char(','));
    // Matching is case-insensitive but over whole items, so "A" is not found inside "AB". The
    // quoted item "\"B C\"" is compared with its quotes, so the bare text does not match it.
    EXPECT_TRUE(ListContains(QStringLiteral("SNMPv2-SMI,SNMPv2-TC"), QStringLiteral("snmpv2-tc"), comma));
    EXPECT_FALSE(ListContains(QString(), QStringLiteral("A"), comma));
    EXPECT_FALSE(ListContains(QStringLiteral("\"B C\""), QStringLiteral("B C"), comma));
    EXPECT_FALSE(ListContains(QStringLiteral("AB"), QStringLiteral("A"), comma));
}

struct DropCase {
    QString Text;
    QString Expected;
};

class DropLastListItemTest : public testing::TestWithParam<DropCase> {};

TEST_P(DropLastListItemTest, GivesParentOid)
{
    EXPECT_EQ(DropLastListItem(GetParam().Text, QLatin1Char('.')), GetParam().Expected);
}

// Dropping the last dot-separated item gives the parent OID. A single item or empty text gives "".
// A trailing dot does not leave an empty item behind: "1.3." gives "1". An item with a space comes
// back quoted, so "1.a b.3" gives "1.\"a b\"".
INSTANTIATE_TEST_SUITE_P(Cases, DropLastListItemTest,
                         testing::Values(DropCase{"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.1"}, DropCase{"1", ""},
                                         DropCase{"", ""}, DropCase{"1.3.6", "1.3"}, DropCase{"1.3.", "1"},
                                         DropCase{"1.a b.3", "1.\"a b\""}));

TEST(PathTest, AddPathDelimiterAppendsSlashOnce)
{
    // Empty input stays empty rather than becoming "/". An existing trailing slash is not doubled,
    // and even a single letter such as "C" gets one.
    EXPECT_EQ(AddPathDelimiter(QString()), QString());
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("/opt/avezuro")), QStringLiteral("/opt/avezuro/"));
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("/opt/avezuro/")), QStringLiteral("/opt/avezuro/"));
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(AddPathDelimiter(QStringLiteral("C")), QStringLiteral("C/"));
}

TEST(PathTest, ProgramFolderEndsWithDelimiter)
{
    EXPECT_TRUE(ProgramFolder().endsWith(QLatin1Char('/')));
}

TEST(FileTest, RoundTripKeepsEveryByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("all-bytes.txt"));
    // bytes holds all 256 values in order. The round trip therefore shows that loading maps each
    // byte to the QChar of the same code (checked at 0xE9) and saving maps it back, with no UTF-8
    // decoding between.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    {
        // The inner scope closes f, so the bytes are on disk before LoadTextFromFile opens the
        // file.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString text = LoadTextFromFile(name);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0xE9), QChar(0xE9));
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    SaveTextToFile(text, copy);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST(FileTest, SaveReplacesExistingFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("f.csv"));
    // A long first content followed by a short one shows that saving truncates the file instead of
    // overwriting it in place.
    SaveTextToFile(QStringLiteral("a much longer first content"), name);
    SaveTextToFile(QStringLiteral("short"), name);
    EXPECT_EQ(LoadTextFromFile(name), QStringLiteral("short"));
}

TEST(FileTest, MissingFileRaisesNotFound)
{
    const QString name = QStringLiteral("/nonexistent/dir/SNMPv2-SMI");
    try {
        LoadTextFromFile(name);
        // FAIL is reached only when no exception came. The catch pins the exact message, path
        // included.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File /nonexistent/dir/SNMPv2-SMI not found."));
    }
}

TEST(FileTest, DirectoryIsNotAFile)
{
    QTemporaryDir dir;
    // A directory cannot be read as a file, so it raises the same Exception type as a missing
    // file.
    EXPECT_THROW(LoadTextFromFile(dir.path()), Exception);
}

TEST(FileTest, SaveIntoMissingFolderRaises)
{
    EXPECT_THROW(SaveTextToFile(QStringLiteral("x"), QStringLiteral("/nonexistent/dir/out.csv")), Exception);
}

TEST(ShellOpenTest, GoesToInstalledHandler)
{
    QString opened;
    // The handler captures opened by reference, so it is removed before opened goes out of scope.
    // ShellOpen passes the target through unchanged.
    SetShellOpenHandler([&](const QString& target) { opened = target; });
    ShellOpen(QStringLiteral("https://www.vandrel.example/"));
    SetShellOpenHandler(nullptr);
    EXPECT_EQ(opened, QStringLiteral("https://www.vandrel.example/"));
}

struct CleanCase {
    QString Msg;
    QString Expected;
};

class CleanErrorMessageTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanErrorMessageTest, DropsLibraryPrefixes)
{
    EXPECT_EQ(CleanErrorMessage(GetParam().Msg), GetParam().Expected);
}

// Bracketed tags are dropped with everything before them, so "before [IB] after" keeps only
// "after". A tag matches regardless of case ("[ib]"), a leading "SockLib " word is removed, and
// the result is trimmed of spaces and line ends.
INSTANTIATE_TEST_SUITE_P(Cases, CleanErrorMessageTest,
                         testing::Values(CleanCase{"[AnyDAC][Phys][IB]Unable to complete network request",
                                                   "Unable to complete network request"},
                                         CleanCase{"  plain text \r\n", "plain text"}, CleanCase{"[ib]x", "x"},
                                         CleanCase{"SockLib TCP/IP Socket error 10060: Connection timed out",
                                                   "TCP/IP Socket error 10060: Connection timed out"},
                                         CleanCase{"before [IB] after", "after"}, CleanCase{"", ""}));

TEST(TrimTest, RemovesControlCharactersButNotInner)
{
    // Trim strips control characters such as \x01, tabs and line ends along with spaces, but only
    // at the ends. UpperCase and LowerCase change ASCII letters only, so "é" and "É" stay as they
    // are.
    EXPECT_EQ(Trim(QStringLiteral("\x01\t a b \r\n")), QStringLiteral("a b"));
    EXPECT_EQ(Trim(QStringLiteral(" \t\r\n")), QString());
    EXPECT_EQ(UpperCase(QString::fromUtf8("abé")), QString::fromUtf8("ABé"));
    EXPECT_EQ(LowerCase(QString::fromUtf8("ABÉ")), QString::fromUtf8("abÉ"));
}

TEST(CompareTextTest, PrefixSortsFirstAndCaseIsIgnored)
{
    EXPECT_LT(CompareText(u"1.3.6.1", u"1.3.6.1.2"), 0);
    EXPECT_LT(CompareText(u"1.3.6.1.2", u"1.3.6.10"), 0);
    EXPECT_LT(CompareText(u"1.3.6.1.2.1.10", u"1.3.6.1.2.1.2"), 0);
    EXPECT_EQ(CompareText(u"ifTable", u"IFTABLE"), 0);
    EXPECT_TRUE(SameText(u"ifTable", u"IFTABLE"));
    EXPECT_FALSE(SameText(u"ifTable", u"ifTables"));
}

struct IntCase {
    QString Text;
    bool Ok;
    qint32 Value;
};

class TryStrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(TryStrToIntTest, ReadsLikeThePlatform)
{
    // v starts at -7 so a success visibly writes it. On failure v is not checked.
    qint32 v = -7;
    EXPECT_EQ(TryStrToInt(GetParam().Text, v), GetParam().Ok) << GetParam().Text.toStdString();
    if (GetParam().Ok) {
        EXPECT_EQ(v, GetParam().Value);
    }
}

// Leading spaces are accepted but trailing ones are not. The accepted range is exactly the signed
// 32-bit range. A "$" or "0x" prefix reads hex, so "$1F" is 31. A decimal point, a lone sign or
// letters fail.
INSTANTIATE_TEST_SUITE_P(Cases, TryStrToIntTest,
                         testing::Values(IntCase{"0", true, 0}, IntCase{"42", true, 42}, IntCase{"-129", true, -129},
                                         IntCase{"+5", true, 5}, IntCase{"  7", true, 7}, IntCase{"7 ", false, 0},
                                         IntCase{"", false, 0}, IntCase{"-", false, 0}, IntCase{"1.3", false, 0},
                                         IntCase{"2147483647", true, 2147483647}, IntCase{"2147483648", false, 0},
                                         IntCase{"-2147483648", true, qint32(-2147483647 - 1)},
                                         IntCase{"$1F", true, 31}, IntCase{"0x10", true, 16},
                                         IntCase{"dod", false, 0}));

} // namespace
