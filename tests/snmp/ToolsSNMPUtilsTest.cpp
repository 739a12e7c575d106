// Browser queries: value forms and OID order (tables), every path against the scripted responder, and Get, Get
// next, the bulk window, Get table and the end-of-MIB echo against a real net-snmp agent.
#include "ToolsSNMPUtils.h"
#include "AgentTestSuite.h"
#include "BerCodec.h"
#include "SnmpTestUtil.h"
#include "SnmpdFixture.h"
#include "UdpResponder.h"

#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

// ---- Value forms and OID order ----

struct TextCase {
    const char* Name;
    // Input bytes; Shown is the expected output of TableValueText.
    QByteArray Value;
    QByteArray Shown;
};

class TableValueTextTest : public testing::TestWithParam<TextCase> {};

// A value counts as text exactly when TableValueText returns it unchanged. So one table checks
// both functions, with IsTextValue's expected result derived from Value == Shown.
TEST_P(TableValueTextTest, NonTextBecomesLowerCaseHex)
{
    EXPECT_EQ(TableValueText(GetParam().Value), GetParam().Shown);
    EXPECT_EQ(IsTextValue(GetParam().Value), GetParam().Value == GetParam().Shown);
}

// Bytes below 0x20 other than tab make a value non-text, and so does a NUL anywhere except as a
// single last byte. Space, 0x7F and bytes above 0x7F are still text. Non-text values become
// lower-case hex with no separators; for example "a\r" gives "610d".
INSTANTIATE_TEST_SUITE_P(
    Cases, TableValueTextTest,
    testing::Values(TextCase{"PlainText", "eth0", "eth0"}, TextCase{"Empty", "", ""},
                    TextCase{"TabAllowed", "a\tb", "a\tb"},
                    TextCase{"OneTrailingNulAllowed", QByteArray("text\0", 5), QByteArray("text\0", 5)},
                    TextCase{"SingleNul", QByteArray("\0", 1), QByteArray("\0", 1)},
                    TextCase{"TwoTrailingNuls", QByteArray("ab\0\0", 4), "61620000"},
                    TextCase{"InnerNul", QByteArray("\0\x1A\x2B", 3), "001a2b"},
                    TextCase{"MacAddress", QByteArray("\x00\x1A\x2B\x3C\x4D\x5E", 6), "001a2b3c4d5e"},
                    TextCase{"LineFeed", "two\nlines", "74776f0a6c696e6573"}, TextCase{"CarriageReturn", "a\r", "610d"},
                    TextCase{"Escape", "\x1B[0m", "1b5b306d"}, TextCase{"Byte08", "\x08", "08"},
                    TextCase{"Byte1F", "\x1F", "1f"}, TextCase{"SpaceAndDelAreText", " \x7F", " \x7F"},
                    TextCase{"HighBytesAreText", "caf\xE9", "caf\xE9"}),
    CaseName());

struct OidPairCase {
    const char* Name;
    QByteArray A;
    QByteArray B;
    // For OidInSubtree, 1 means A lies in B's subtree and 0 means it does not. For CompareOid it
    // is the expected sign of comparing A with B.
    int Expected;
};

class OidInSubtreeTest : public testing::TestWithParam<OidPairCase> {};

// A shared text prefix is not enough. "1.3.6.1.2.1.2.20.1" starts with the text of
// "1.3.6.1.2.1.2.2" but is outside, because the match must end at an arc boundary. A base written
// with a trailing dot still matches its children.
TEST_P(OidInSubtreeTest, InsideOnlyAtAnArcBoundary)
{
    EXPECT_EQ(OidInSubtree(GetParam().A, GetParam().B), GetParam().Expected == 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OidInSubtreeTest,
                         testing::Values(OidPairCase{"BaseItself", "1.3.6.1.2.1.2.2", "1.3.6.1.2.1.2.2", 1},
                                         OidPairCase{"Child", "1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.2", 1},
                                         OidPairCase{"SiblingWithSameDigits", "1.3.6.1.2.1.2.20.1", "1.3.6.1.2.1.2.2",
                                                     0},
                                         OidPairCase{"Parent", "1.3.6.1.2.1.2", "1.3.6.1.2.1.2.2", 0},
                                         OidPairCase{"BaseWithTrailingDot", "1.3.6.1.2", "1.3.6.1.", 1},
                                         OidPairCase{"Elsewhere", "1.3.6.2", "1.3.6.1", 0}),
                         CaseName());

class CompareOidTest : public testing::TestWithParam<OidPairCase> {};

// Each pair is also checked reversed, so CompareOid must give exactly -1, 0 or 1 and flip its
// sign. Arcs compare as numbers (9 before 10). A proper prefix sorts first, and the first
// differing arc decides regardless of length. Arcs up to 4294967295 compare correctly, and the
// empty OID sorts before "0".
TEST_P(CompareOidTest, OrdersArcByArcAsNumbers)
{
    const OidPairCase& c = GetParam();
    EXPECT_EQ(CompareOid(c.A, c.B), c.Expected);
    EXPECT_EQ(CompareOid(c.B, c.A), -c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareOidTest,
                         testing::Values(OidPairCase{"Equal", "1.3.6.1", "1.3.6.1", 0},
                                         OidPairCase{"NumberNotText", "1.3.6.1.9", "1.3.6.1.10", -1},
                                         OidPairCase{"PrefixFirst", "1.3.6.1", "1.3.6.1.0", -1},
                                         OidPairCase{"LaterArcDecides", "1.3.6.2", "1.3.6.1.5.5", 1},
                                         OidPairCase{"Large32BitArcs", "1.3.4294967295", "1.3.4294967294", 1},
                                         OidPairCase{"EmptyFirst", "", "0", -1}),
                         CaseName());

// Only the community passes from the profile to the client, converted to Latin-1 bytes: é becomes
// the single byte 0xE9. Version, user name, password and auth type are ignored, so the query stays
// SNMPv1 (version 0) with no credentials.
TEST(ApplyProfileTest, TakesOnlyTheCommunity)
{
    TSNMPProfile profile;
    profile.Community = QStringLiteral("pr\u00E9vu");
    profile.SNMPVer = 2;
    profile.UserName = QStringLiteral("admin");
    profile.Password = QStringLiteral("secret");
    profile.AuthType = 2;
    TSNMPSend client;
    ApplyProfile(client, profile);
    EXPECT_EQ(client.Query().Community(), QByteArray("pr\xE9vu"));
    EXPECT_EQ(client.Query().Version(), 0);
    EXPECT_EQ(client.UserName(), QByteArray());
    EXPECT_EQ(client.Password(), QByteArray());
}

// ---- Against the scripted responder ----

class QueryScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        // If the responder cannot start, the test stops here before any query is sent.
        ASSERT_TRUE(FResponder.Start());
        // Long enough for an answer on a loaded machine; the tests of silence shorten it.
        SetQueryTimeout(2000);
        // The community ExpectRequests checks in every request the responder received.
        FProfile.Community = QStringLiteral("c0mmunity");
    }
    // SetQueryTimeout is called on no object, so its value outlives the test. Restoring the 5000
    // ms used as the default keeps later tests independent of the order tests run in.
    void TearDown() override { SetQueryTimeout(5000); }

    // The responder's port as text, the form the query functions take.
    QByteArray Port() const { return FResponder.PortText(); }

    // The decoded requests the responder received.
    QList<std::shared_ptr<TSNMPRec>> Requests() const
    {
        QList<std::shared_ptr<TSNMPRec>> list;
        for (const QByteArray& r : FResponder.Requests()) {
            auto rec = std::make_shared<TSNMPRec>();
            // A request that fails to decode is reported but still appended, so list positions
            // keep matching the order of arrival.
            EXPECT_TRUE(rec->DecodeBuf(r));
            list.append(rec);
        }
        return list;
    }

    // Every request carried the profile's community as an SNMPv1 message with one NULL binding.
    void ExpectRequests(int pduType, const QList<int>& ids)
    {
        const auto requests = Requests();
        QList<int> seen;
        for (const auto& r : requests) {
            seen.append(r->ID());
            EXPECT_EQ(r->Version(), 0);
            EXPECT_EQ(r->Community(), QByteArray("c0mmunity"));
            EXPECT_EQ(r->PDUType(), pduType);
            // ASSERT inside a void helper returns from the helper only, which skips the checks for
            // the remaining requests.
            ASSERT_EQ(r->MIBCount(), 1);
            EXPECT_EQ(r->MIBByIndex(0)->ValueType, 5);
        }
        // The ids are compared as an ordered list, so the order in which requests were sent
        // matters, not only the set of ids.
        EXPECT_EQ(seen, ids);
    }

    // Flattens the results into (OID, Result) pairs so a whole table compares in one EXPECT_EQ.
    static QList<QPair<QString, QString>> Rows(const TGetReqResults& results)
    {
        QList<QPair<QString, QString>> rows;
        for (int i = 0; i < results.Count(); ++i)
            rows.append({results.Items(i)->OID, results.Items(i)->Result});
        return rows;
    }

    // A local UDP responder whose script produces each answer; it records every datagram it
    // receives.
    TUdpResponder FResponder;
    TSNMPProfile FProfile;
};

// Echo returns the request's own binding with this value and type 4; the quotes come back
// unchanged. The single request carries id 1, the default first id of a record.
TEST_F(QueryScriptTest, GetReturnsTheValueOfTheRequestedBinding)
{
    FResponder.SetScript(ResponderScripts::Echo("Rack \"B\"", 4));
    QByteArray value = "stale";
    EXPECT_TRUE(QueryGet("1.3.6.1.2.1.1.6.0", "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(value, QByteArray("Rack \"B\""));
    ExpectRequests(0xA0, {1});
    EXPECT_EQ(Requests().at(0)->MIBByIndex(0)->OID, QByteArray("1.3.6.1.2.1.1.6.0"));
}

// The reply's binding names the OID without its .0 instance. QueryGet still returns true but
// empties the value, because only a binding with exactly the requested OID supplies it.
TEST_F(QueryScriptTest, GetOfABindingWithAnotherOidIsEmpty)
{
    FResponder.SetScript(ResponderScripts::Sequence({"1.3.6.1.2.1.1.6"}, {"no"}));
    QByteArray value = "stale";
    EXPECT_TRUE(QueryGet("1.3.6.1.2.1.1.6.0", "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(value, QByteArray());
}

// The echo carries error status 2 (noSuchName) and index 1. The error status does not make
// QueryGet return false; it only leaves the value empty.
TEST_F(QueryScriptTest, GetWithNoSuchNameIsTrueAndEmpty)
{
    FResponder.SetScript(ResponderScripts::Echo(QByteArray(), 5, 0, 2, 1));
    QByteArray value = "stale";
    EXPECT_TRUE(QueryGet("1.3.6.1.2.1.1.99.0", "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(value, QByteArray());
}

// An undecodable reply makes QueryGet return false without throwing, and the stale value is still
// cleared.
TEST_F(QueryScriptTest, GetOfGarbageIsFalseWithoutException)
{
    FResponder.SetScript(ResponderScripts::Constant("garbage"));
    QByteArray value = "stale";
    EXPECT_FALSE(QueryGet("1.3.6.1.2.1.1.1.0", "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(value, QByteArray());
}

// The OID is passed by reference and replaced by the OID of the returned binding. The GetNext
// request carries id 2, not 1; in the bulk test the steps carry 2, 4 … 20, two ids per exchange.
TEST_F(QueryScriptTest, GetNextStepsToTheReturnedOid)
{
    FResponder.SetScript(ResponderScripts::Sequence({"1.3.6.1.2.1.1.2.0"}, {"next value"}));
    QByteArray oid = "1.3.6.1.2.1.1.1.0";
    QByteArray value;
    EXPECT_TRUE(QueryGetNext(oid, "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(oid, QByteArray("1.3.6.1.2.1.1.2.0"));
    EXPECT_EQ(value, QByteArray("next value"));
    ExpectRequests(0xA1, {2});
}

TEST_F(QueryScriptTest, GetNextOfGarbageLeavesTheOid)
{
    FResponder.SetScript(ResponderScripts::Constant(Hex("30 05 02 01 00 04 00")));
    QByteArray oid = "1.3.6.1.2.1.1.1.0";
    QByteArray value = "stale";
    // The datagram decodes (it is constructed and long enough) but holds no binding: ok, nothing to step to.
    EXPECT_TRUE(QueryGetNext(oid, "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(oid, QByteArray("1.3.6.1.2.1.1.1.0"));
    EXPECT_EQ(value, QByteArray());
    // An undecodable reply gives false and again leaves the OID where it was.
    FResponder.SetScript(ResponderScripts::Constant("garbage"));
    EXPECT_FALSE(QueryGetNext(oid, "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(oid, QByteArray("1.3.6.1.2.1.1.1.0"));
}

TEST_F(QueryScriptTest, QueriesUseTheQueryTimeout)
{
    // The answer comes after 1 s; with the default 5 s it would be taken, with 300 ms it is too late.
    SetQueryTimeout(300);
    // The script sleeps inside the responder before echoing, so a reply does exist but arrives
    // after the 300 ms timeout. A timeout leaves QueryGet as an ESocketError, unlike a bad reply,
    // which gives false.
    FResponder.SetScript([](const QByteArray& request, int index) {
        QThread::msleep(1000);
        return ResponderScripts::Echo("slow", 4)(request, index);
    });
    QByteArray value;
    EXPECT_THROW(QueryGet("1.3.6.1.2.1.1.1.0", "127.0.0.1", Port(), FProfile, value), ESocketError);
}

// Socket failures of Get and Get next raise from inside the exchange, with the code and its text.
struct RaiseCase {
    const char* Name;
    // The code names the operation; Code is the expected ErrorCode, and Requests is how many
    // datagrams the responder must have seen.
    int Operation; // 0 Get, 1 Get next, 2 Get bulk, 3 Get table
    bool Silent;   // silent responder, else no listener at all
    int Code;
    const char* Text;
    int Requests;
};

class QueryRaiseTest : public QueryScriptTest, public testing::WithParamInterface<RaiseCase> {};

// In the no-listener rows the query goes to a free port that nobody serves, so the responder sees
// 0 requests. In the silent rows the responder receives exactly one request before the timeout,
// even for bulk and table, which would otherwise send more.
TEST_P(QueryRaiseTest, RaisesESocketError)
{
    const RaiseCase& c = GetParam();
    SetQueryTimeout(300);
    FResponder.SetScript(ResponderScripts::Silent());
    const QByteArray port = c.Silent ? Port() : QByteArray::number(FreeUdpPort());
    QByteArray oid = "1.3.6.1.2.1.1";
    QByteArray value;
    TGetReqResults results;
    try {
        switch (c.Operation) {
        case 0:
            QueryGet(oid, "127.0.0.1", port, FProfile, value);
            break;
        case 1:
            QueryGetNext(oid, "127.0.0.1", port, FProfile, value);
            break;
        case 2:
            QueryGetBulk(oid, "127.0.0.1", port, FProfile, 10, 0, results);
            break;
        default:
            QueryGetTable(oid, "127.0.0.1", port, FProfile, results);
            break;
        }
        // FAIL returns from the test body, so the checks after the catch run only when an
        // ESocketError was caught.
        FAIL() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode(), c.Code);
        // The message has the form "SockLib TCP/IP Socket error <code>: <text>".
        EXPECT_EQ(e.Message(), QStringLiteral("SockLib TCP/IP Socket error %1: %2").arg(c.Code).arg(c.Text));
    }
    // When the exchange throws, the OID passed by reference keeps its old value.
    EXPECT_EQ(oid, QByteArray("1.3.6.1.2.1.1"));
    EXPECT_EQ(FResponder.RequestCount(), c.Requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryRaiseTest,
                         testing::Values(RaiseCase{"GetTimesOut", 0, true, 10060, "Connection timed out", 1},
                                         RaiseCase{"GetNextTimesOut", 1, true, 10060, "Connection timed out", 1},
                                         RaiseCase{"BulkTimesOutAfterOneRequest", 2, true, 10060,
                                                   "Connection timed out", 1},
                                         RaiseCase{"TableTimesOut", 3, true, 10060, "Connection timed out", 1},
                                         RaiseCase{"GetNoListener", 0, false, 10054, "Connection reset by peer", 0},
                                         RaiseCase{"GetNextNoListener", 1, false, 10054, "Connection reset by peer", 0},
                                         RaiseCase{"BulkNoListener", 2, false, 10054, "Connection reset by peer", 0},
                                         RaiseCase{"TableNoListener", 3, false, 10054, "Connection reset by peer", 0}),
                         CaseName());

// With end 20 and start 10, the window is ten GetNext steps from the given OID. The responder
// answers them in order with "value 0" … "value 9". Rows are appended after the existing "kept"
// row, and the OID is left at the last OID returned.
TEST_F(QueryScriptTest, BulkWindowTakesTenStepsFromTheOid)
{
    QList<QByteArray> oids;
    for (int i = 1; i <= 12; ++i)
        oids.append("1.3.6.1.2.1.1.9.1.2." + QByteArray::number(i));
    FResponder.SetScript(ResponderScripts::Sequence(oids));
    QByteArray oid = "1.3.6.1.2.1.1.9";
    TGetReqResults results;
    results.Add()->OID = QStringLiteral("kept");
    EXPECT_TRUE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 20, 10, results));
    ASSERT_EQ(results.Count(), 11); // rows are appended
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(results.Items(i)->OID, QString::fromLatin1(oids[i - 1]));
        EXPECT_EQ(results.Items(i)->Result, QStringLiteral("value %1").arg(i - 1));
    }
    EXPECT_EQ(oid, oids[9]);
    // Ten requests, one per step, with even ids from 2 to 20.
    ExpectRequests(0xA1, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20});
}

// An end at or below the start sends nothing, adds no rows and still returns true.
TEST_F(QueryScriptTest, BulkWithAnEmptyWindowSendsNothing)
{
    QByteArray oid = "1.3.6.1";
    TGetReqResults results;
    EXPECT_TRUE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 10, 10, results));
    EXPECT_TRUE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 5, 10, results));
    EXPECT_EQ(results.Count(), 0);
    EXPECT_EQ(FResponder.RequestCount(), 0);
}

// The responder answers the first two requests from the sequence and the third with garbage. The
// third step fails, no further request is sent, and the call returns false. The remaining 8 of the
// 10 rows are still appended, holding the last good OID with empty values, and the OID stays at
// that last good OID.
TEST_F(QueryScriptTest, BulkStopsSendingAfterAFailedStep)
{
    FResponder.SetScript(ResponderScripts::Switch(2, ResponderScripts::Sequence({"1.3.6.1.1", "1.3.6.1.2"}),
                                                  ResponderScripts::Constant("garbage")));
    QByteArray oid = "1.3.6.1";
    TGetReqResults results;
    EXPECT_FALSE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 10, 0, results));
    EXPECT_EQ(FResponder.RequestCount(), 3);
    QList<QPair<QString, QString>> expected = {{"1.3.6.1.1", "value 0"}, {"1.3.6.1.2", "value 1"}};
    for (int i = 2; i < 10; ++i)
        expected.append(qMakePair(QStringLiteral("1.3.6.1.2"), QString()));
    EXPECT_EQ(Rows(results), expected);
    EXPECT_EQ(oid, QByteArray("1.3.6.1.2"));
}

// After its one scripted OID, the responder echoes each request with noSuchName. Bulk does not
// stop at that echo: each of the 4 steps sends a request, and the rows after the first repeat the
// echoed OID with empty values.
TEST_F(QueryScriptTest, BulkPastTheEndRepeatsTheEchoedOid)
{
    FResponder.SetScript(ResponderScripts::Sequence({"1.3.6.1.9.1"}, {"last"}));
    QByteArray oid = "1.3.6.1.9";
    TGetReqResults results;
    EXPECT_TRUE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 4, 0, results));
    const QList<QPair<QString, QString>> expected = {
        {"1.3.6.1.9.1", "last"}, {"1.3.6.1.9.1", ""}, {"1.3.6.1.9.1", ""}, {"1.3.6.1.9.1", ""}};
    EXPECT_EQ(Rows(results), expected);
    EXPECT_EQ(FResponder.RequestCount(), 4);
}

struct WalkCase {
    const char* Name;
    QList<QByteArray> Oids; // what the agent returns step by step; then it echoes with noSuchName
    QList<QByteArray> Values;
    // The expected return value of QueryGetTable.
    bool Ok;
    int Rows; // rows collected: the first Rows entries of Oids
    int Requests;
};

class QueryGetTableWalkTest : public QueryScriptTest, public testing::WithParamInterface<WalkCase> {};

// The results start with a row in them, and the expected rows exclude it, so QueryGetTable clears
// its results first. With no scripted Values the responder answers "value i". Expected results
// pass through TableValueText.
TEST_P(QueryGetTableWalkTest, WalksTheSubtreeOnly)
{
    const WalkCase& c = GetParam();
    FResponder.SetScript(ResponderScripts::Sequence(c.Oids, c.Values));
    TGetReqResults results;
    results.Add()->OID = QStringLiteral("cleared first");
    EXPECT_EQ(QueryGetTable("1.3.6.1.2.1.2.2", "127.0.0.1", Port(), FProfile, results), c.Ok);
    QList<QPair<QString, QString>> expected;
    for (int i = 0; i < c.Rows; ++i)
        expected.append({QString::fromLatin1(c.Oids[i]),
                         QString::fromLatin1(i < c.Values.size() ? TableValueText(c.Values[i])
                                                                 : "value " + QByteArray::number(i))});
    EXPECT_EQ(Rows(results), expected);
    EXPECT_EQ(FResponder.RequestCount(), c.Requests);
}

// The rows end the walk in different ways: the noSuchName echo, an OID outside the subtree, a
// sibling sharing the base's digits, an OID that does not sort after the previous one, and the
// base itself. Each time, the reply that ends the walk is fetched (it counts in Requests) but adds
// no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryGetTableWalkTest,
    testing::Values(
        // The agent's noSuchName echo of the last OID ends the walk without a row.
        WalkCase{"EndsAtTheEchoOfTheEndOfTheMib", {"1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.2.1.1.2"}, {}, true, 2, 3},
        WalkCase{"EndsAtTheFirstOidOutside",
                 {"1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.2.1.2.1", "1.3.6.1.2.1.3.1.1.1.1"},
                 {},
                 true,
                 2,
                 3},
        // 1.3.6.1.2.1.2.20 begins with the text of 1.3.6.1.2.1.2.2 but is not in its subtree.
        WalkCase{"SiblingWithTheSameDigitsIsOutside",
                 {"1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.20.1.0", "1.3.6.1.2.1.2.20.2.0"},
                 {},
                 true,
                 1,
                 2},
        // An agent that answers A, B, A, B ... would keep the walk going for ever.
        WalkCase{"OidsGoingBackEndTheWalk",
                 {"1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.2.1.1.2", "1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.2.1.1.2"},
                 {},
                 true,
                 2,
                 3},
        WalkCase{"RepeatedOidEndsTheWalk", {"1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.2.1.1.1"}, {}, true, 1, 2},
        // The first answer is the base itself: nothing after it lies in the subtree.
        WalkCase{"BaseReturnedEndsTheWalk", {"1.3.6.1.2.1.2.2"}, {}, true, 0, 1},
        WalkCase{"NonTextValuesInHex",
                 {"1.3.6.1.2.1.2.2.1.2.1", "1.3.6.1.2.1.2.2.1.6.1"},
                 {QByteArray("eth0\0", 5), QByteArray("\x00\x1A\x2B\x3C\x4D\x5E", 6)},
                 true,
                 2,
                 3}),
    CaseName());

// When the very first step fails, the result is false plus a single row for the base OID with an
// empty value.
TEST_F(QueryScriptTest, TableFirstStepRefusedGivesTheBaseRowAndFalse)
{
    FResponder.SetScript(ResponderScripts::Constant("garbage"));
    TGetReqResults results;
    EXPECT_FALSE(QueryGetTable("1.3.6.1.2.1.2.2", "127.0.0.1", Port(), FProfile, results));
    const QList<QPair<QString, QString>> expected = {{"1.3.6.1.2.1.2.2", ""}};
    EXPECT_EQ(Rows(results), expected);
}

// The third request times out after two good steps. QueryGetTable returns false instead of
// throwing, unlike a timeout on the first step (TableTimesOut), and the two rows already collected
// stay.
TEST_F(QueryScriptTest, TableLaterStepFailureIsFalseWithoutException)
{
    FResponder.SetScript(ResponderScripts::Switch(
        2, ResponderScripts::Sequence({"1.3.6.1.2.1.2.2.1.1.1", "1.3.6.1.2.1.2.2.1.1.2"}), ResponderScripts::Silent()));
    TGetReqResults results;
    EXPECT_FALSE(QueryGetTable("1.3.6.1.2.1.2.2", "127.0.0.1", Port(), FProfile, results));
    const QList<QPair<QString, QString>> expected = {{"1.3.6.1.2.1.2.2.1.1.1", "value 0"},
                                                     {"1.3.6.1.2.1.2.2.1.1.2", "value 1"}};
    EXPECT_EQ(Rows(results), expected);
    ExpectRequests(0xA1, {2, 4, 6});
}

// ---- Against a real agent ----

class QueryAgentTest : public TAgentTestSuite {
protected:
    // Restores the timeout that the wrong-community test shortens.
    void TearDown() override { SetQueryTimeout(5000); }

    QByteArray Port() const { return Agent()->PortText(); }

    // The expected rows come from a walk of the same agent with net-snmp's own tool, so the tests
    // do not hard-code the agent's MIB contents.
    QList<TSnmpwalkRow> Reference(const QByteArray& base) const
    {
        QList<TSnmpwalkRow> rows;
        QString error;
        EXPECT_TRUE(Agent()->Snmpwalk(base, rows, &error)) << error.toStdString();
        return rows;
    }

    static QList<QByteArray> Oids(const QList<TSnmpwalkRow>& rows)
    {
        QList<QByteArray> oids;
        for (const TSnmpwalkRow& r : rows)
            oids.append(r.OID);
        return oids;
    }
    // Converts the result OIDs to Latin-1 bytes so they compare with the walk's OIDs.
    static QList<QByteArray> Oids(const TGetReqResults& results)
    {
        QList<QByteArray> oids;
        for (int i = 0; i < results.Count(); ++i)
            oids.append(results.Items(i)->OID.toLatin1());
        return oids;
    }

    TSNMPProfile FProfile; // community "wicker", the agent's
};

struct AgentGetCase {
    const char* Name;
    QByteArray Oid;
    QByteArray Value;
};

class QueryAgentGetTest : public QueryAgentTest, public testing::WithParamInterface<AgentGetCase> {};

TEST_P(QueryAgentGetTest, GetsTheAgentsValue)
{
    QByteArray value = "stale";
    EXPECT_TRUE(QueryGet(GetParam().Oid, "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(value, GetParam().Value);
}

// Expected values come from the agent's configuration. A scalar without its .0 instance and an
// unknown object both give true with an empty value.
INSTANTIATE_TEST_SUITE_P(Cases, QueryAgentGetTest,
                         testing::Values(AgentGetCase{"SysDescr", "1.3.6.1.2.1.1.1.0", TSnmpdAgent::SysDescr()},
                                         AgentGetCase{"SysContact", "1.3.6.1.2.1.1.4.0", TSnmpdAgent::SysContact()},
                                         AgentGetCase{"SysLocationWithQuotes", "1.3.6.1.2.1.1.6.0",
                                                      TSnmpdAgent::SysLocation()},
                                         AgentGetCase{"IfIndexOfLoopback", "1.3.6.1.2.1.2.2.1.1.1", "1"},
                                         AgentGetCase{"ScalarWithoutInstanceIsNoSuchName", "1.3.6.1.2.1.1.1", ""},
                                         AgentGetCase{"UnknownObjectIsNoSuchName", "1.3.6.1.2.1.1.99.0", ""}),
                         CaseName());

// A request with the wrong community gets no reply from the agent, so it ends as a 10060 timeout
// after 300 ms.
TEST_F(QueryAgentTest, GetWithAnotherCommunityGetsNoAnswer)
{
    SetQueryTimeout(300);
    TSNMPProfile other;
    other.Community = QStringLiteral("not-wicker");
    QByteArray value;
    try {
        QueryGet("1.3.6.1.2.1.1.1.0", "127.0.0.1", Port(), other, value);
        FAIL() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode(), 10060);
    }
}

// One GetNext from sysDescr.0 must land on the walk's second row. That row's value is returned as
// OID text, just as the walk reports it.
TEST_F(QueryAgentTest, GetNextFollowsTheAgentsOrder)
{
    const QList<TSnmpwalkRow> reference = Reference("1.3.6.1.2.1.1");
    ASSERT_GE(reference.size(), 3);
    QByteArray oid = "1.3.6.1.2.1.1.1.0";
    QByteArray value;
    EXPECT_TRUE(QueryGetNext(oid, "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(oid, reference[1].OID);
    EXPECT_EQ(value, reference[1].Value); // sysObjectID.0 as OID text
    EXPECT_EQ(reference[1].Type, QByteArray("OID"));
}

// The first call (10, 0) moves the OID to the tenth row, and the second (20, 10) continues from
// there. Together they must reproduce the first twenty rows of the walk.
TEST_F(QueryAgentTest, BulkWindowsContinueTheWalk)
{
    const QList<TSnmpwalkRow> reference = Reference("1.3.6.1.2.1.1");
    ASSERT_GE(reference.size(), 20);
    QByteArray oid = "1.3.6.1.2.1.1";
    TGetReqResults first;
    EXPECT_TRUE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 10, 0, first));
    TGetReqResults second;
    EXPECT_TRUE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 20, 10, second));
    EXPECT_EQ(Oids(first), Oids(reference.mid(0, 10)));
    EXPECT_EQ(Oids(second), Oids(reference.mid(10, 10)));
    EXPECT_EQ(oid, reference[19].OID);
    EXPECT_EQ(first.Items(0)->Result, QString::fromLatin1(TSnmpdAgent::SysDescr()));
}

TEST_F(QueryAgentTest, GetTableOfTheInterfacesTableMatchesSnmpwalk)
{
    TGetReqResults results;
    ASSERT_TRUE(QueryGetTable("1.3.6.1.2.1.2.2", "127.0.0.1", Port(), FProfile, results));
    const QList<TSnmpwalkRow> reference = Reference("1.3.6.1.2.1.2.2");
    ASSERT_FALSE(reference.isEmpty());
    ASSERT_EQ(Oids(results), Oids(reference));
    int compared = 0;
    for (int i = 0; i < reference.size(); ++i) {
        // Counters and time ticks move between the two walks; everything else must be equal.
        const QByteArray& type = reference[i].Type;
        if (type == "Counter32" || type == "Timeticks" || type == "Gauge32")
            continue;
        // Walk values pass through TableValueText too, so a value in hex form compares equal to
        // the query's hex result.
        EXPECT_EQ(results.Items(i)->Result.toLatin1(), TableValueText(reference[i].Value)) << reference[i].OID.data();
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST_F(QueryAgentTest, GetTableOfTheSystemGroupMatchesSnmpwalk)
{
    TGetReqResults results;
    ASSERT_TRUE(QueryGetTable("1.3.6.1.2.1.1", "127.0.0.1", Port(), FProfile, results));
    const QList<TSnmpwalkRow> reference = Reference("1.3.6.1.2.1.1");
    ASSERT_EQ(Oids(results), Oids(reference));
    for (int i = 0; i < reference.size(); ++i) {
        // Only time ticks are skipped here; they change between the query and the walk.
        if (reference[i].Type != "Timeticks") {
            EXPECT_EQ(results.Items(i)->Result.toLatin1(), TableValueText(reference[i].Value))
                << reference[i].OID.data();
        }
    }
}

TEST_F(QueryAgentTest, EndOfMibIsTheEchoedRequest)
{
    // The agent's last object: an SNMPv1 GetNext after it comes back as the request with noSuchName.
    const QList<TSnmpwalkRow> tail = Reference("1.3.6.1.6.3.16");
    ASSERT_FALSE(tail.isEmpty());
    // The last OID the agent serves; a GetNext after it has no successor.
    const QByteArray last = tail.last().OID;
    TSNMPSend client;
    client.SetTargetPort(Port());
    client.Query().SetPDUType(0xA1);
    client.Query().MIBAdd(last, QByteArray(), 5);
    // A direct exchange with the client confirms the agent's behaviour at the end: error status 2,
    // index 1, and the request's own OID echoed back.
    ASSERT_TRUE(client.SendRequest());
    EXPECT_EQ(client.Reply().ErrorStatus(), 2);
    EXPECT_EQ(client.Reply().ErrorIndex(), 1);
    ASSERT_EQ(client.Reply().MIBCount(), 1);
    EXPECT_EQ(client.Reply().MIBByIndex(0)->OID, last);

    QByteArray oid = last;
    QByteArray value = "stale";
    // QueryGetNext treats that echo as success: the OID stays put and the value is emptied.
    EXPECT_TRUE(QueryGetNext(oid, "127.0.0.1", Port(), FProfile, value));
    EXPECT_EQ(oid, last);
    EXPECT_EQ(value, QByteArray());

    // A walk of the last subtree ends at the echo, without a row for it.
    TGetReqResults results;
    EXPECT_TRUE(QueryGetTable("1.3.6.1.6.3.16", "127.0.0.1", Port(), FProfile, results));
    EXPECT_EQ(Oids(results), Oids(tail));

    // Get bulk does not stop there: the remaining rows repeat the last OID with empty values.
    TGetReqResults bulk;
    // Starting one row before the end, the first of the 3 steps reaches the last OID and the next
    // two get the echo. All three rows hold the last OID, and the echoed ones have empty results.
    oid = tail[tail.size() - 2].OID;
    EXPECT_TRUE(QueryGetBulk(oid, "127.0.0.1", Port(), FProfile, 3, 0, bulk));
    ASSERT_EQ(bulk.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bulk.Items(i)->OID.toLatin1(), last);
    EXPECT_EQ(bulk.Items(1)->Result, QString());
    EXPECT_EQ(bulk.Items(2)->Result, QString());
}

} // namespace
