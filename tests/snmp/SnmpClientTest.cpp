// Request client: one datagram per exchange, the reply taken as it comes, and every failure path, against the
// scripted responder.
#include "SnmpClient.h"
#include "BerCodec.h"
#include "SnmpTestUtil.h"
#include "ToolsSNMPUtils.h"
#include "UdpResponder.h"

#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QByteArray SysDescr0 = QByteArrayLiteral("1.3.6.1.2.1.1.1.0");

// The one check of the shipped defaults, the 5000 ms time-out among them (no test waits for it): the client's own
// and the one the browser queries give the clients they create.
TEST(SnmpSendDefaultsTest, AfterCreate)
{
    EXPECT_EQ(QueryTimeout(), 5000);
    TSNMPSend client;
    EXPECT_EQ(client.Timeout(), 5000);
    EXPECT_EQ(client.TargetHost(), QByteArray("127.0.0.1"));
    EXPECT_EQ(client.TargetPort(), QByteArray("161"));
    EXPECT_EQ(client.IPInterface(), QByteArray("0.0.0.0"));
    EXPECT_EQ(client.UserName(), QByteArray());
    EXPECT_EQ(client.Password(), QByteArray());
    EXPECT_EQ(client.HostIP(), QByteArray());
    EXPECT_EQ(client.Buffer(), QByteArray());
    // RaiseExcept starts false, so failures show as a false return and a LastError code, not as an
    // ESocketError.
    EXPECT_FALSE(client.Sock().RaiseExcept());
    EXPECT_EQ(client.Query().Community(), QByteArray("wicker"));
    EXPECT_EQ(client.Query().ID(), 1);
    EXPECT_EQ(client.Reply().MIBCount(), 0);

    // The base client's default port is 0, so the 161 above belongs to the SNMP client.
    TNetClient base;
    EXPECT_EQ(base.TargetPort(), QByteArray("0"));
    EXPECT_EQ(base.Timeout(), 5000);
}

class SnmpSendTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FResponder.Start()); }

    // A client aimed at the responder, holding a GetRequest for sysDescr.0. Tests that expect an answer wait
    // long enough for a loaded machine; tests of the time-out give a short time.
    void Prepare(TSNMPSend& client, int timeout = 2000)
    {
        client.SetTargetHost("127.0.0.1");
        client.SetTargetPort(FResponder.PortText());
        client.SetTimeout(timeout);
        client.Query().SetPDUType(0xA0);
        // A single variable is bound: the OID with an empty value of type 5, which is Null in the
        // codec.
        client.Query().MIBAdd(SysDescr0, QByteArray(), 5);
    }

    TUdpResponder FResponder;
};

TEST_F(SnmpSendTest, ExchangeSendsTheQueryAndDecodesTheReply)
{
    FResponder.SetScript(ResponderScripts::Echo("Linux agent", 4));
    TSNMPSend client;
    Prepare(client);
    ASSERT_TRUE(client.SendRequest());
    EXPECT_EQ(client.Sock().LastError(), 0);
    EXPECT_EQ(client.HostIP(), QByteArray("127.0.0.1"));
    ASSERT_EQ(FResponder.RequestCount(), 1);
    // The whole request is compared byte for byte, so any change in how the query is encoded shows
    // up here.
    EXPECT_EQ(FResponder.Requests().at(0), Hex("30 26 02 01 00 04 06 77 69 63 6B 65 72 A0 19 02 01 01 02 01 00 02 01 00"
                                               " 30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00"));
    EXPECT_EQ(client.Reply().PDUType(), 0xA2);
    EXPECT_EQ(client.Reply().ID(), 1);
    EXPECT_EQ(client.Reply().MIBGet(SysDescr0), QByteArray("Linux agent"));
    // The reply keeps the value's type code, 4, alongside its text.
    EXPECT_EQ(client.Reply().MIBByIndex(0)->ValueType, 4);
    // Buffer holds the datagram received last.
    TSNMPRec fromBuffer;
    ASSERT_TRUE(fromBuffer.DecodeBuf(client.Buffer()));
    EXPECT_EQ(fromBuffer.MIBGet(SysDescr0), QByteArray("Linux agent"));
}

TEST_F(SnmpSendTest, EachExchangeSendsOneDatagramWithTheNextRequestId)
{
    FResponder.SetScript(ResponderScripts::Echo("v", 4));
    TSNMPSend client;
    Prepare(client);
    ASSERT_TRUE(client.SendRequest());
    ASSERT_TRUE(client.SendRequest());
    // The ids 1, 2 and 4 show that the client itself advances the query's id by one after each
    // exchange, so this extra step means 3 is never sent.
    client.Query().SetID(client.Query().ID() + 1); // as a caller that advances the id itself
    ASSERT_TRUE(client.SendRequest());
    const QList<QByteArray> requests = FResponder.Requests();
    ASSERT_EQ(requests.size(), 3);
    QList<int> ids;
    for (const QByteArray& r : requests) {
        TSNMPRec rec;
        ASSERT_TRUE(rec.DecodeBuf(r));
        ids.append(rec.ID());
    }
    EXPECT_EQ(ids, (QList<int>{1, 2, 4}));
}

struct ReplyCase {
    const char* Name;
    std::function<TUdpResponder::TScript()> Script;
    bool Ok;
    int LastError;
    int ReplyId;
    int ErrorStatus;
    QByteArray HostIP;
};

class SnmpSendReplyTest : public SnmpSendTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(SnmpSendReplyTest, TakesTheFirstDatagramAsItComes)
{
    const ReplyCase& c = GetParam();
    FResponder.SetScript(c.Script());
    TSNMPSend client;
    // The time-out case gets 200 ms so it ends quickly. The others get the usual 2000 ms.
    Prepare(client, c.LastError == 10060 ? 200 : 2000);
    EXPECT_EQ(client.SendRequest(), c.Ok);
    EXPECT_EQ(client.Sock().LastError(), c.LastError);
    EXPECT_EQ(client.Reply().ID(), c.ReplyId);
    EXPECT_EQ(client.Reply().ErrorStatus(), c.ErrorStatus);
    EXPECT_EQ(client.HostIP(), c.HostIP);
    EXPECT_EQ(FResponder.RequestCount(), 1); // no retransmission
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SnmpSendReplyTest,
    testing::Values(
        // The reply's request-id is not compared with the query's.
        ReplyCase{"OtherRequestIdAccepted", [] { return ResponderScripts::Echo("v", 4, 1000); }, true, 0, 1001, 0,
                  "127.0.0.1"},
        // An agent's error status is no failure of the exchange.
        ReplyCase{"ErrorStatusAccepted", [] { return ResponderScripts::Echo("", 5, 0, 2, 1); }, true, 0, 1, 2,
                  "127.0.0.1"},
        // A datagram that does not decode: false with LastError 0, unlike a socket failure.
        ReplyCase{"GarbageRefused", [] { return ResponderScripts::Constant(Hex("02 01 05 FF FF")); }, false, 0, 1, 0,
                  "127.0.0.1"},
        ReplyCase{"EmptyDatagramRefused", [] { return ResponderScripts::Constant(QByteArray()); }, false, 0, 1, 0,
                  "127.0.0.1"},
        ReplyCase{"SilenceTimesOut", [] { return ResponderScripts::Silent(); }, false, 10060, 1, 0, "0.0.0.0"}),
    CaseName());

TEST_F(SnmpSendTest, TimeOutRaisesWhenAsked)
{
    FResponder.SetScript(ResponderScripts::Silent());
    TSNMPSend client;
    Prepare(client, 100);
    // With RaiseExcept set, the time-out leaves SendRequest as an ESocketError instead of a false
    // return. HostIP is still left at 0.0.0.0.
    client.Sock().SetRaiseExcept(true);
    try {
        client.SendRequest();
        FAIL() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode(), 10060);
        EXPECT_EQ(e.ErrorMessage(), QStringLiteral("Connection timed out"));
        EXPECT_EQ(e.Message(), QStringLiteral("SockLib TCP/IP Socket error 10060: Connection timed out"));
    }
    EXPECT_EQ(client.HostIP(), QByteArray("0.0.0.0"));
}

TEST_F(SnmpSendTest, NoListenerIsConnectionReset)
{
    TSNMPSend client;
    Prepare(client, 2000);
    // Nothing listens on this port, and the exchange fails with 10054, Connection reset by peer,
    // rather than the time-out's 10060.
    client.SetTargetPort(QByteArray::number(FreeUdpPort()));
    EXPECT_FALSE(client.SendRequest());
    EXPECT_EQ(client.Sock().LastError(), 10054);
    EXPECT_EQ(client.Sock().LastErrorDesc(), QStringLiteral("Connection reset by peer"));
}

TEST_F(SnmpSendTest, LateReplyToAnEarlierRequestIsTakenAsTheReply)
{
    // The first request is answered only after the client gave up; the second exchange takes that answer.
    FResponder.SetScript([](const QByteArray& request, int index) {
        // The first answer is held for 300 ms, longer than the 100 ms time-out, so it arrives
        // while the client waits in the second exchange.
        if (index == 0)
            QThread::msleep(300);
        return ResponderScripts::Echo(index == 0 ? "late" : "fresh", 4)(request, index);
    });
    TSNMPSend client;
    Prepare(client, 100);
    EXPECT_FALSE(client.SendRequest());
    EXPECT_EQ(client.Sock().LastError(), 10060);
    client.SetTimeout(2000);
    // The second exchange takes the first datagram waiting on the socket, the late answer to
    // request 1, not the reply to its own request.
    ASSERT_TRUE(client.SendRequest());
    EXPECT_EQ(client.Reply().ID(), 1);
    EXPECT_EQ(client.Reply().MIBGet(SysDescr0), QByteArray("late"));
}

TEST_F(SnmpSendTest, LookupFailureKeepsItsCode)
{
    TSNMPSend client;
    Prepare(client);
    // An empty host fails the name lookup with 11001, and nothing reaches the responder.
    client.SetTargetHost(QByteArray());
    EXPECT_FALSE(client.SendRequest());
    EXPECT_EQ(client.Sock().LastError(), 11001);
    EXPECT_EQ(FResponder.RequestCount(), 0);
}

TEST_F(SnmpSendTest, ExchangeFromAnExplicitInterface)
{
    FResponder.SetScript(ResponderScripts::Echo("v", 4));
    TSNMPSend client;
    Prepare(client);
    client.SetIPInterface("127.0.0.1");
    ASSERT_TRUE(client.SendRequest());
    ASSERT_TRUE(client.SendRequest()); // the second bind of the same socket is skipped
    // The responder saw the datagrams come from the client socket's local port, so the socket
    // bound to the interface is the one that sends.
    EXPECT_EQ(FResponder.LastSenderPort(), client.Sock().GetLocalPort());
}

TEST_F(SnmpSendTest, TrapIsSentWithoutWaiting)
{
    TSNMPSend client;
    Prepare(client);
    client.Query().SetPDUType(0xA4);
    EXPECT_TRUE(client.SendTrap());
    // SendTrap returns without waiting for a reply, so the test polls up to 100 times at 10 ms for
    // the trap to arrive.
    for (int i = 0; i < 100 && FResponder.RequestCount() == 0; ++i)
        QThread::msleep(10);
    ASSERT_EQ(FResponder.RequestCount(), 1);
    TSNMPRec rec;
    ASSERT_TRUE(rec.DecodeBuf(FResponder.Requests().at(0)));
    EXPECT_EQ(rec.PDUType(), 0xA4);
}

TEST_F(SnmpSendTest, RecvTrapListensOnTheTargetPort)
{
    TSNMPSend receiver;
    receiver.SetTimeout(2000);
    const quint16 port = FreeUdpPort();
    // RecvTrap listens on the target port rather than sending to it, here bound on the loopback
    // interface.
    receiver.SetTargetPort(QByteArray::number(port));
    receiver.SetIPInterface("127.0.0.1");
    TSNMPRec trap;
    trap.SetPDUType(0xA4);
    trap.MIBAdd("1.3.6.1.6.3.1.1.5.1", QByteArray(), 5);
    const QByteArray datagram = trap.EncodeBuf();
    // The sender waits 100 ms so the receiver is already listening when the trap is sent. It is
    // joined before any assertion, because returning with a joinable std::thread would terminate
    // the program.
    std::thread sender([&] {
        QThread::msleep(100);
        FResponder.SendTo(port, datagram);
    });
    const bool ok = receiver.RecvTrap();
    sender.join();
    ASSERT_TRUE(ok) << receiver.Sock().LastError();
    EXPECT_EQ(receiver.Reply().PDUType(), 0xA4);
    EXPECT_EQ(receiver.Reply().MIBByIndex(0)->OID, QByteArray("1.3.6.1.6.3.1.1.5.1"));
    EXPECT_EQ(receiver.HostIP(), QByteArray("127.0.0.1"));
}

TEST(SnmpSendIPv6Test, ExchangesWithAnIPv6Agent)
{
    TUdpResponder responder;
    // Machines without an IPv6 loopback skip the test instead of failing it.
    if (!responder.Start("::1"))
        GTEST_SKIP() << "no IPv6 loopback";
    responder.SetScript(ResponderScripts::Echo("six", 4));
    TSNMPSend client;
    client.SetTargetHost("::1");
    client.SetTargetPort(responder.PortText());
    client.SetTimeout(2000);
    client.Query().SetPDUType(0xA0);
    client.Query().MIBAdd(SysDescr0, QByteArray(), 5);
    ASSERT_TRUE(client.SendRequest());
    EXPECT_EQ(client.Reply().MIBGet(SysDescr0), QByteArray("six"));
    // HostIP gives the sender in IPv6 text form.
    EXPECT_EQ(client.HostIP(), QByteArray("::1"));
}

} // namespace
