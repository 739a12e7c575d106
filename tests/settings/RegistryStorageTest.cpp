// Tests of the registry-style settings storage and of the main window's two settings.
#include "RegistryStorage.h"
#include "Exceptions.h"
#include "SettingsFixture.h"
#include "UserSettings.h"

#include <QFile>

class RegistryStorageTest : public SettingsFixture {};

TEST_F(RegistryStorageTest, KeyPath_MapsToTheOrganisationAndApplicationFile)
{
    // A \SOFTWARE path maps to one per-user file named after its next two parts. Any deeper parts
    // become a slash-separated group inside that same file.
    const auto settings = OpenRegistryKey(MibBrowserRegistryKey, rkCurrentUser);
    EXPECT_EQ(settings->fileName(), SettingsFile());
    EXPECT_EQ(MibBrowserRegistryKey, QStringLiteral("\\SOFTWARE\\Vandrel\\Vandrel Mib Browser"));
    const auto deeper =
        OpenRegistryKey(QStringLiteral("\\SOFTWARE\\Vandrel\\Vandrel Mib Browser\\Forms\\Main"), rkCurrentUser);
    EXPECT_EQ(deeper->fileName(), SettingsFile());
    EXPECT_EQ(deeper->group(), QStringLiteral("Forms/Main"));
}

TEST_F(RegistryStorageTest, AddValue_SameNameRefusedCaseCounts)
{
    TRegistryStorage storage(MibBrowserRegistryKey);
    qint32 a = 0;
    qint32 b = 0;
    // AddValue returns the new entry's index, or -1 when the name already exists. Names compare
    // with case, so "width" becomes a second entry at index 1. DeleteValue removes only the
    // exact-case match and shifts the rest down.
    EXPECT_EQ(storage.AddValue(QStringLiteral("Width"), vtInteger, &a), 0);
    EXPECT_EQ(storage.AddValue(QStringLiteral("Width"), vtInteger, &b), -1);
    EXPECT_EQ(storage.AddValue(QStringLiteral("width"), vtInteger, &b), 1);
    EXPECT_EQ(storage.Count(), 2);
    storage.DeleteValue(QStringLiteral("Width"));
    ASSERT_EQ(storage.Count(), 1);
    EXPECT_EQ(storage.Values(0).Name, QStringLiteral("width"));
    storage.ClearValues();
    EXPECT_EQ(storage.Count(), 0);
}

TEST_F(RegistryStorageTest, AddValue_VariableOfAnotherType_Raises)
{
    TRegistryStorage storage(MibBrowserRegistryKey);
    QString text;
    try {
        // The variable's type must match the value type. A QString given for vtInteger raises an
        // error that names the value.
        storage.AddValue(QStringLiteral("X"), vtInteger, &text);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid variable for registry value X"));
    }
}

// Every type written from one set of variables and read back into another.
TEST_F(RegistryStorageTest, WriteThenRead_EveryTypeRoundTrips)
{
    // The text has non-ASCII, comma, semicolon, equals and quote characters that the INI format
    // must escape. The set fills all eight bytes, and the float is small and negative.
    bool b = true;
    double money = 12.3456, date = 45000.0, dateTime = 45000.75, fl = -1.5e-3, time = 0.25;
    qint32 integer = -42, colour = 0x00FF8040;
    QString text = QStringLiteral("1.3.6.1 \u00e9, ; = \"q\""), expand = QStringLiteral("%HOME%/x");
    quint64 set = 0x0102030405060708ULL;
    {
        // The writer is scoped so it is gone before the reader is created on the same key. So the
        // values must come from storage, not from shared state.
        TRegistryStorage w(MibBrowserRegistryKey);
        w.AddValue(QStringLiteral("b"), vtBool, &b);
        w.AddValue(QStringLiteral("money"), vtCurrency, &money);
        w.AddValue(QStringLiteral("date"), vtDate, &date);
        w.AddValue(QStringLiteral("dateTime"), vtDateTime, &dateTime);
        w.AddValue(QStringLiteral("expand"), vtExpandString, &expand);
        w.AddValue(QStringLiteral("float"), vtFloat, &fl);
        w.AddValue(QStringLiteral("integer"), vtInteger, &integer);
        w.AddValue(QStringLiteral("text"), vtString, &text);
        w.AddValue(QStringLiteral("time"), vtTime, &time);
        w.AddValue(QStringLiteral("set"), vtSet, &set);
        w.AddValue(QStringLiteral("colour"), vtColor, &colour);
        w.Write();
    }
    bool b2 = false;
    double money2 = 0, date2 = 0, dateTime2 = 0, fl2 = 0, time2 = 0;
    qint32 integer2 = 0, colour2 = 0;
    QString text2, expand2;
    quint64 set2 = 0;
    TRegistryStorage r(MibBrowserRegistryKey);
    r.AddValue(QStringLiteral("b"), vtBool, &b2);
    r.AddValue(QStringLiteral("money"), vtCurrency, &money2);
    r.AddValue(QStringLiteral("date"), vtDate, &date2);
    r.AddValue(QStringLiteral("dateTime"), vtDateTime, &dateTime2);
    r.AddValue(QStringLiteral("expand"), vtExpandString, &expand2);
    r.AddValue(QStringLiteral("float"), vtFloat, &fl2);
    r.AddValue(QStringLiteral("integer"), vtInteger, &integer2);
    r.AddValue(QStringLiteral("text"), vtString, &text2);
    r.AddValue(QStringLiteral("time"), vtTime, &time2);
    r.AddValue(QStringLiteral("set"), vtSet, &set2);
    r.AddValue(QStringLiteral("colour"), vtColor, &colour2);
    r.Read();
    EXPECT_EQ(b2, b);
    EXPECT_EQ(money2, money);
    EXPECT_EQ(date2, date);
    EXPECT_EQ(dateTime2, dateTime);
    EXPECT_EQ(expand2, expand);
    EXPECT_EQ(fl2, fl);
    EXPECT_EQ(integer2, integer);
    EXPECT_EQ(text2, text);
    EXPECT_EQ(time2, time);
    EXPECT_EQ(set2, set);
    EXPECT_EQ(colour2, colour);
}

TEST_F(RegistryStorageTest, Read_MissingKeyValueOrWrongType_LeavesVariables)
{
    qint32 width = 300;
    QString oid = QStringLiteral("1.3");
    TRegistryStorage storage(MibBrowserRegistryKey);
    storage.AddValue(QStringLiteral("pRight.Width"), vtInteger, &width);
    storage.AddValue(QStringLiteral("LastOID"), vtString, &oid);
    // With no file, every variable keeps its value, and Read does not create the file.
    storage.Read();
    EXPECT_EQ(width, 300);
    EXPECT_EQ(oid, QStringLiteral("1.3"));
    EXPECT_FALSE(QFile::exists(SettingsFile())); // reading never creates the key

    {
        // QSettings writes its changes when it is destroyed, so the scope ends before Read. A text
        // where an integer is expected is skipped, an unrelated key changes nothing, and the
        // still-missing LastOID keeps its value.
        QSettings s = Stored();
        s.setValue(QStringLiteral("pRight.Width"), QStringLiteral("wide"));
        s.setValue(QStringLiteral("Other"), 1);
    }
    storage.Read();
    EXPECT_EQ(width, 300);
    EXPECT_EQ(oid, QStringLiteral("1.3"));
}

TEST_F(RegistryStorageTest, MainWindowSettings_StoredUnderTheirValueNames)
{
    // SaveSettings stores the OID under LastOID and the width under pRight.Width in the main key.
    // LoadSettings reads both back into its arguments.
    SaveSettings(QStringLiteral("1.3.6.1.2.1.1"), 412);
    EXPECT_EQ(Stored().value(QStringLiteral("LastOID")).toString(), QStringLiteral("1.3.6.1.2.1.1"));
    EXPECT_EQ(Stored().value(QStringLiteral("pRight.Width")).toInt(), 412);
    QString oid;
    qint32 width = 0;
    LoadSettings(oid, width);
    EXPECT_EQ(oid, QStringLiteral("1.3.6.1.2.1.1"));
    EXPECT_EQ(width, 412);
}

TEST_F(RegistryStorageTest, MainWindowSettings_NoKey_KeepsCreationValues)
{
    QString oid = QStringLiteral("1.3.6.1");
    qint32 width = 250;
    // With no key, LoadSettings leaves the values passed in, so callers fill them with their
    // defaults beforehand.
    LoadSettings(oid, width);
    EXPECT_EQ(oid, QStringLiteral("1.3.6.1"));
    EXPECT_EQ(width, 250);
}
