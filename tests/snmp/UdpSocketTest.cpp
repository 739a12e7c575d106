// UDP socket: error codes and texts, and real loopback exchanges for success, time-out, port unreachable,
// oversize datagrams, name resolution failures and IPv6.
#include "UdpSocket.h"
#include "SnmpTestUtil.h"
#include "UdpResponder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>

namespace {

// ---- Error table ----

struct DescCase {
    // Winsock-style error number handed to SocketErrorDesc; 0 and numbers outside the table are
    // included to check the fallback texts.
    int Code;
    // Expected text, compared as Latin-1; code 0 expects an empty string, and an unlisted code
    // gets "Other Winsock error (n)" with the number echoed, as the 8, -1 and 10109 rows show.
    const char* Text;
};

class SocketErrorDescTest : public testing::TestWithParam<DescCase> {};

TEST_P(SocketErrorDescTest, DescribesTheCode)
{
    // The whole QString is compared, so case and punctuation of each text matter, e.g. the capital
    // S in "Protocol wrong type for Socket".
    EXPECT_EQ(SocketErrorDesc(GetParam().Code), QString::fromLatin1(GetParam().Text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SocketErrorDescTest,
    testing::Values(
        DescCase{0, ""}, DescCase{10004, "Interrupted system call"}, DescCase{10009, "Bad file number"},
        DescCase{10013, "Permission denied"}, DescCase{10014, "Bad address"}, DescCase{10022, "Invalid argument"},
        DescCase{10024, "Too many open files"}, DescCase{10035, "Operation would block"},
        DescCase{10036, "Operation now in progress"}, DescCase{10037, "Operation already in progress"},
        DescCase{10038, "Socket operation on nonsocket"}, DescCase{10039, "Destination address required"},
        DescCase{10040, "Message too long"}, DescCase{10041, "Protocol wrong type for Socket"},
        DescCase{10042, "Protocol not available"}, DescCase{10043, "Protocol not supported"},
        DescCase{10044, "Socket not supported"}, DescCase{10045, "Operation not supported on Socket"},
        DescCase{10046, "Protocol family not supported"}, DescCase{10047, "Address family not supported"},
        DescCase{10048, "Address already in use"}, DescCase{10049, "Can't assign requested address"},
        DescCase{10050, "Network is down"}, DescCase{10051, "Network is unreachable"},
        DescCase{10052, "Network dropped connection on reset"}, DescCase{10053, "Software caused connection abort"},
        DescCase{10054, "Connection reset by peer"}, DescCase{10055, "No Buffer space available"},
        DescCase{10056, "Socket is already connected"}, DescCase{10057, "Socket is not connected"},
        DescCase{10058, "Can't send after Socket shutdown"}, DescCase{10059, "Too many references:can't splice"},
        DescCase{10060, "Connection timed out"}, DescCase{10061, "Connection refused"},
        DescCase{10062, "Too many levels of symbolic links"}, DescCase{10063, "File name is too long"},
        DescCase{10064, "Host is down"}, DescCase{10065, "No route to host"}, DescCase{10066, "Directory is not empty"},
        DescCase{10067, "Too many processes"}, DescCase{10068, "Too many users"},
        DescCase{10069, "Disk quota exceeded"}, DescCase{10070, "Stale NFS file handle"},
        DescCase{10071, "Too many levels of remote in path"}, DescCase{10091, "Network subsystem is unusable"},
        DescCase{10092, "Winsock DLL cannot support this application"}, DescCase{10093, "Winsock not initialized"},
        DescCase{10101, "Disconnect"}, DescCase{11001, "Host not found"},
        DescCase{11002, "Non authoritative - host not found"}, DescCase{11003, "Non recoverable error"},
        DescCase{11004, "Valid name, no data record of requested type"}, DescCase{10109, "Other Winsock error (10109)"},
        DescCase{8, "Other Winsock error (8)"}, DescCase{-1, "Other Winsock error (-1)"}));

// Name becomes the case's suffix through CaseName(), so gtest needs it unique and made only of
// letters, digits and underscores; From is an errno or getaddrinfo result, Code the expected
// Winsock number.
struct MapCase {
    const char* Name;
    int From;
    int Code;
};

class SocketErrnoTest : public testing::TestWithParam<MapCase> {};

TEST_P(SocketErrnoTest, MapsErrnoToWinsockCode)
{
    EXPECT_EQ(SocketErrorFromErrno(GetParam().From), GetParam().Code);
}

// Several errno values share one code: ECONNREFUSED and ECONNRESET both give 10054, EACCES and
// EPERM both give 10013; an unlisted errno such as ENOEXEC comes back unchanged instead of being
// mapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocketErrnoTest,
    testing::Values(MapCase{"None", 0, 0}, MapCase{"Interrupted", EINTR, 10004},
                    MapCase{"PortUnreachableIsReset", ECONNREFUSED, 10054}, MapCase{"Reset", ECONNRESET, 10054},
                    MapCase{"HostUnreachable", EHOSTUNREACH, 10065}, MapCase{"NetUnreachable", ENETUNREACH, 10051},
                    MapCase{"Access", EACCES, 10013}, MapCase{"FilterRefusal", EPERM, 10013},
                    MapCase{"MessageSize", EMSGSIZE, 10040}, MapCase{"TimedOut", ETIMEDOUT, 10060},
                    MapCase{"WouldBlock", EAGAIN, 10035}, MapCase{"AddressInUse", EADDRINUSE, 10048},
                    MapCase{"AddressNotAvailable", EADDRNOTAVAIL, 10049}, MapCase{"NoBuffers", ENOBUFS, 10055},
                    MapCase{"FamilyUnsupported", EAFNOSUPPORT, 10047}, MapCase{"NetDown", ENETDOWN, 10050},
                    MapCase{"OtherPassesThrough", ENOEXEC, ENOEXEC}),
    CaseName());

class SocketResolverErrorTest : public testing::TestWithParam<MapCase> {};

TEST_P(SocketResolverErrorTest, MapsResolverResult)
{
    EXPECT_EQ(SocketErrorFromResolver(GetParam().From), GetParam().Code);
}

// Lookup failures map into the 11001 to 11004 host range, except EAI_SERVICE, which has no own
// text and so shows as "Other Winsock error (10109)", and EAI_FAMILY, which reuses the
// address-family code 10047.
INSTANTIATE_TEST_SUITE_P(Cases, SocketResolverErrorTest,
                         testing::Values(MapCase{"None", 0, 0}, MapCase{"NoName", EAI_NONAME, 11001},
                                         MapCase{"TryAgain", EAI_AGAIN, 11002}, MapCase{"Fail", EAI_FAIL, 11003},
                                         MapCase{"NoData", EAI_NODATA, 11004},
                                         MapCase{"UnknownService", EAI_SERVICE, 10109},
                                         MapCase{"Family", EAI_FAMILY, 10047}),
                         CaseName());

// Caught through the Exception base to check that Message() carries the full formatted text, then
// cast down to reach the code and the bare message.
TEST(ESocketErrorTest, CarriesCodeDescriptionAndMessage)
{
    try {
        throw ESocketError(10060, QStringLiteral("Connection timed out"));
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SockLib TCP/IP Socket error 10060: Connection timed out"));
        // dynamic_cast yields nullptr when the object is not an ESocketError; the ASSERT stops the
        // test there instead of dereferencing null.
        const auto* socketError = dynamic_cast<const ESocketError*>(&e);
        ASSERT_NE(socketError, nullptr);
        EXPECT_EQ(socketError->ErrorCode(), 10060);
        EXPECT_EQ(socketError->ErrorMessage(), QStringLiteral("Connection timed out"));
    }
}

// ---- Real sockets ----

class UdpSocketExchangeTest : public testing::Test {
protected:
    // An ASSERT in SetUp skips the test body when the responder cannot bind, so no test below runs
    // without a peer.
    void SetUp() override { ASSERT_TRUE(FResponder.Start()); }

    // Loopback peer for each test of this fixture; each test installs its own script, a lambda
    // that gets the request and its index and returns the datagrams to send back.
    TUdpResponder FResponder;
};

TEST_F(UdpSocketExchangeTest, SendsAndReceivesWholeDatagrams)
{
    FResponder.SetScript([](const QByteArray& request, int) { return QList<QByteArray>{"re:" + request}; });
    TUdpSocket sock;
    sock.Bind("0.0.0.0", "0");
    EXPECT_EQ(sock.GetLocalPort(), 0); // nothing created yet
    // The wildcard Bind above left no local port, so Connect is the first call that can create the
    // socket; the final check ties the responder's sender port to GetLocalPort.
    sock.Connect("127.0.0.1", FResponder.PortText());
    EXPECT_EQ(sock.LastError(), 0);
    sock.SendString("hello");
    EXPECT_EQ(sock.LastError(), 0);
    // After a datagram arrives the error stays 0, and LastErrorDesc for 0 is empty, as in the
    // table test.
    EXPECT_EQ(sock.RecvPacket(2000), QByteArray("re:hello"));
    EXPECT_EQ(sock.LastError(), 0);
    EXPECT_EQ(sock.LastErrorDesc(), QString());
    EXPECT_EQ(sock.GetRemoteIP(), QByteArray("127.0.0.1"));
    EXPECT_EQ(FResponder.LastSenderPort(), sock.GetLocalPort());
    EXPECT_EQ(FResponder.Requests(), QList<QByteArray>{"hello"});
}

TEST_F(UdpSocketExchangeTest, ReceivesLargeAndEmptyDatagramsWhole)
{
    // 65000 bytes stays under the 65507-byte IPv4 UDP payload limit, so it must arrive whole in
    // one RecvPacket call, not cut to a smaller buffer.
    const QByteArray large(65000, 'L');
    FResponder.SetScript(
        [&](const QByteArray&, int index) { return QList<QByteArray>{index == 0 ? large : QByteArray()}; });
    TUdpSocket sock;
    sock.Connect("127.0.0.1", FResponder.PortText());
    sock.SendString("a");
    EXPECT_EQ(sock.RecvPacket(2000), large);
    EXPECT_EQ(sock.LastError(), 0);
    sock.SendString("b");
    // An empty datagram also yields an empty array, but LastError stays 0; only that tells it
    // apart from the time-out in the next test.
    EXPECT_EQ(sock.RecvPacket(2000), QByteArray());
    EXPECT_EQ(sock.LastError(), 0);
}

TEST_F(UdpSocketExchangeTest, SilenceTimesOut)
{
    FResponder.SetScript(ResponderScripts::Silent());
    TUdpSocket sock;
    sock.Connect("127.0.0.1", FResponder.PortText());
    sock.SendString("anyone?");
    // Silence yields an empty array just like an empty datagram; LastError 10060 is what marks it
    // as a time-out.
    EXPECT_EQ(sock.RecvPacket(150), QByteArray());
    EXPECT_EQ(sock.LastError(), 10060);
    EXPECT_EQ(sock.LastErrorDesc(), QStringLiteral("Connection timed out"));

    // With exceptions on, the same time-out is thrown as ESocketError instead of only being
    // stored; FAIL runs only if RecvPacket returns normally.
    sock.SetRaiseExcept(true);
    try {
        sock.RecvPacket(50);
        FAIL() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.ErrorCode(), 10060);
        EXPECT_EQ(e.Message(), QStringLiteral("SockLib TCP/IP Socket error 10060: Connection timed out"));
    }
}

TEST_F(UdpSocketExchangeTest, BindsAnExplicitInterfaceOnce)
{
    FResponder.SetScript(ResponderScripts::Constant("pong"));
    TUdpSocket sock;
    // Binding an explicit address gives a nonzero local port at once, unlike the wildcard bind in
    // the first test, which left GetLocalPort at 0.
    sock.Bind("127.0.0.1", "0");
    ASSERT_EQ(sock.LastError(), 0);
    const quint16 port = sock.GetLocalPort();
    EXPECT_NE(port, 0);
    sock.Connect("127.0.0.1", FResponder.PortText());
    sock.Bind("0.0.0.0", "0"); // a second bind of a bound socket is skipped, not an error
    EXPECT_EQ(sock.LastError(), 0);
    sock.SendString("ping");
    EXPECT_EQ(sock.RecvPacket(2000), QByteArray("pong"));
    // The responder still sees the port of the first bind, which shows the second Bind left the
    // socket as it was.
    EXPECT_EQ(FResponder.LastSenderPort(), port);
}

TEST_F(UdpSocketExchangeTest, BindingAPortInUseFails)
{
    TUdpSocket sock;
    sock.Bind("127.0.0.1", FResponder.PortText());
    EXPECT_EQ(sock.LastError(), 10048);
    EXPECT_EQ(sock.LastErrorDesc(), QStringLiteral("Address already in use"));
}

// Port "closed" is a marker the test replaces with FreeUdpPort(); Payload is what SendString
// sends; Code and Text are the expected Winsock number and description.
struct FailureCase {
    const char* Name;
    QByteArray Host;
    QByteArray Port;
    QByteArray Payload;
    int Code;
    const char* Text;
};

class UdpSocketFailureTest : public testing::TestWithParam<FailureCase> {};

// Each failure is checked twice: as LastError, and as the exception RaiseExcept turns it into.
TEST_P(UdpSocketFailureTest, ReportsTheWinsockCode)
{
    const FailureCase& c = GetParam();
    // The free port is picked once per case, before the loop, so both passes aim at the same port.
    const QByteArray port = c.Port == "closed" ? QByteArray::number(FreeUdpPort()) : c.Port;
    // Pass false checks LastError and LastErrorDesc; pass true expects the same code thrown as
    // ESocketError.
    for (const bool raise : {false, true}) {
        TUdpSocket sock;
        sock.SetRaiseExcept(raise);
        int code = 0;
        QString message;
        try {
            sock.Connect(c.Host, port);
            // The steps stop at the first one that sets an error, so code holds the error of the
            // failing step; the oversize payload, for instance, stops at SendString and never
            // reaches RecvPacket.
            if (sock.LastError() == 0) {
                sock.SendString(c.Payload);
                if (sock.LastError() == 0)
                    sock.RecvPacket(2000);
            }
            code = sock.LastError();
            // Reached only when nothing was thrown, which is wrong in the raising pass.
            EXPECT_FALSE(raise) << "no exception";
        } catch (const ESocketError& e) {
            EXPECT_TRUE(raise);
            code = e.ErrorCode();
            message = e.Message();
        }
        EXPECT_EQ(code, c.Code);
        if (raise)
            EXPECT_EQ(message, QStringLiteral("SockLib TCP/IP Socket error %1: %2").arg(c.Code).arg(c.Text));
        else
            EXPECT_EQ(sock.LastErrorDesc(), QString::fromLatin1(c.Text));
    }
}

// EmptyHost and UnknownService fail in Connect while resolving; DatagramTooLarge fails in
// SendString because 70000 bytes exceed the 65535-byte UDP datagram size, so its port 9 only has
// to parse.
INSTANTIATE_TEST_SUITE_P(
    Cases, UdpSocketFailureTest,
    testing::Values(
        // ICMP port unreachable from the loopback stack: the socket becomes readable with no datagram.
        FailureCase{"NoListener", "127.0.0.1", "closed", "x", 10054, "Connection reset by peer"},
        FailureCase{"NoListenerIPv6", "::1", "closed", "x", 10054, "Connection reset by peer"},
        // The loopback broadcast address needs SO_BROADCAST; the kernel refuses before anything is sent.
        FailureCase{"BroadcastRefused", "127.255.255.255", "161", "x", 10013, "Permission denied"},
        FailureCase{"DatagramTooLarge", "127.0.0.1", "9", QByteArray(70000, 'x'), 10040, "Message too long"},
        FailureCase{"EmptyHost", "", "161", "x", 11001, "Host not found"},
        FailureCase{"UnknownService", "127.0.0.1", "no-such-service", "x", 10109, "Other Winsock error (10109)"}),
    CaseName());

// Name lookups must not leave the machine in tests: the resolver is replaced by one that knows no names.
class FakeResolverTest : public testing::Test {
protected:
    static int Resolve(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
    {
        LastNode() = node;
        if (QByteArray(node) == "agent.example")
            return ::getaddrinfo("127.0.0.1", service, hints, result);
        return EAI_NONAME;
    }
    // Function-local static so the static Resolve can store into it; it keeps its value from test
    // to test, so a test should call Connect before reading it.
    static QByteArray& LastNode()
    {
        static QByteArray node;
        return node;
    }
    // SetUp installs the fake before each test and TearDown passes nullptr after it, so the fake
    // is in place only inside this fixture.
    void SetUp() override { SetResolveFunction(&Resolve); }
    void TearDown() override { SetResolveFunction(nullptr); }
};

TEST_F(FakeResolverTest, UnknownNameIsHostNotFound)
{
    TUdpSocket sock;
    sock.Connect("no-such-host.example", "161");
    // Shows the socket handed the name to the installed resolver instead of parsing it as an
    // address.
    EXPECT_EQ(LastNode(), QByteArray("no-such-host.example"));
    EXPECT_EQ(sock.LastError(), 11001);
    EXPECT_EQ(sock.LastErrorDesc(), QStringLiteral("Host not found"));
    sock.SetRaiseExcept(true);
    try {
        // The failed lookup is repeated with exceptions on and must throw the same 11001 error.
        sock.Connect("no-such-host.example", "161");
        FAIL() << "no exception";
    } catch (const ESocketError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SockLib TCP/IP Socket error 11001: Host not found"));
    }
}

TEST_F(FakeResolverTest, ResolvedNameIsUsed)
{
    TUdpResponder responder;
    ASSERT_TRUE(responder.Start());
    responder.SetScript(ResponderScripts::Constant("by name"));
    TUdpSocket sock;
    sock.Connect("agent.example", responder.PortText());
    ASSERT_EQ(sock.LastError(), 0);
    sock.SendString("q");
    EXPECT_EQ(sock.RecvPacket(2000), QByteArray("by name"));
}

TEST(UdpSocketIPv6Test, ExchangesOverIPv6)
{
    TUdpResponder responder;
    // Start returns false when ::1 cannot be bound; the test is then skipped, not failed.
    if (!responder.Start("::1"))
        GTEST_SKIP() << "no IPv6 loopback";
    responder.SetScript([](const QByteArray& request, int) { return QList<QByteArray>{request + request}; });
    TUdpSocket sock;
    // The wildcard IPv4 bind request must not block the IPv6 connect: LastError must still be 0
    // after Connect.
    sock.Bind("0.0.0.0", "0");
    sock.Connect("::1", responder.PortText());
    ASSERT_EQ(sock.LastError(), 0);
    sock.SendString("v6");
    EXPECT_EQ(sock.RecvPacket(2000), QByteArray("v6v6"));
    // GetRemoteIP gives the IPv6 peer in its text form.
    EXPECT_EQ(sock.GetRemoteIP(), QByteArray("::1"));
}

TEST(UdpSocketStateTest, SendAndReceiveWithoutSocketReportNotConnected)
{
    // Without Connect there is no socket, so both send and receive report 10057 without touching
    // the network, and RecvPacket returns an empty array.
    TUdpSocket sock;
    sock.SendString("x");
    EXPECT_EQ(sock.LastError(), 10057);
    EXPECT_EQ(sock.RecvPacket(10), QByteArray());
    EXPECT_EQ(sock.LastError(), 10057);
}

} // namespace
