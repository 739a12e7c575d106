// The scripted UDP peer: one thread, one loopback socket, replies computed by the script per request.
#include "UdpResponder.h"

#include "SnmpClient.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Binding port 0 lets the kernel pick a port, and getsockname reads it back before the socket is
// closed. Returns 0 if socket, bind or getsockname fails.
quint16 FreeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

TUdpResponder::~TUdpResponder()
{
    Stop();
}

// Stop() comes first, so calling Start again ends the old thread and closes the old socket. Any
// address containing ':' is parsed as IPv6. Binding port 0 and then calling getsockname yields the
// kernel-chosen port for FPort. Returns false, with FSocket at -1, on an unparsable address or a
// socket failure.
bool TUdpResponder::Start(const QByteArray& address)
{
    Stop();
    sockaddr_storage storage = {};
    socklen_t length = 0;
    if (address.contains(':')) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&storage);
        a6->sin6_family = AF_INET6;
        if (::inet_pton(AF_INET6, address.constData(), &a6->sin6_addr) != 1)
            return false;
        length = sizeof(sockaddr_in6);
        FFamily = AF_INET6;
    } else {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&storage);
        a4->sin_family = AF_INET;
        if (::inet_pton(AF_INET, address.constData(), &a4->sin_addr) != 1)
            return false;
        length = sizeof(sockaddr_in);
        FFamily = AF_INET;
    }
    FSocket = ::socket(FFamily, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0)
        return false;
    if (::bind(FSocket, reinterpret_cast<const sockaddr*>(&storage), length) != 0 ||
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        ::close(FSocket);
        FSocket = -1;
        return false;
    }
    FPort = FFamily == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port)
                                : ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    // Stop() leaves FStop true, so it must be cleared before the new thread enters Run's loop.
    FStop = false;
    FThread = std::thread([this] { Run(); });
    return true;
}

// Run polls with a 20 ms timeout, so the join waits for at most one poll plus any script call in
// progress. The socket is closed only after the join, so the thread never reads from a closed
// descriptor. Without a running thread, Stop only resets the fields.
void TUdpResponder::Stop()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
    FPort = 0;
}

// Run copies the script under the same mutex, so a replacement applies from the next datagram on,
// while a call already running keeps its own copy.
void TUdpResponder::SetScript(TScript script)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FScript = std::move(script);
}

QList<QByteArray> TUdpResponder::Requests() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FRequests;
}

int TUdpResponder::RequestCount() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return int(FRequests.size());
}

// Reuses the socket's own bound address and family and changes only the port, so the target is on
// the same loopback address.
void TUdpResponder::SendTo(quint16 port, const QByteArray& bytes)
{
    sockaddr_storage storage = {};
    socklen_t length = sizeof(storage);
    ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&storage), &length);
    if (FFamily == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
    ::sendto(FSocket, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<const sockaddr*>(&storage), length);
}

// 65536 bytes holds any UDP datagram. The short poll timeout exists only so that FStop is
// rechecked; poll timeouts and recvfrom errors just loop again.
void TUdpResponder::Run()
{
    QByteArray buffer(65536, '\0');
    while (!FStop) {
        pollfd pfd = {FSocket, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0)
            continue;
        sockaddr_storage from = {};
        socklen_t fromLength = sizeof(from);
        const ssize_t got = ::recvfrom(FSocket, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0)
            continue;
        const QByteArray request = buffer.left(qsizetype(got));
        FLastSenderPort = FFamily == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&from)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in*>(&from)->sin_port);
        // The index is the number of earlier datagrams, so the first one gets 0. Appending the
        // request and copying the script under one lock keeps the indexes consecutive. The script
        // then runs outside the lock, so Requests() and SetScript() on the test thread are not
        // blocked while it works.
        TScript script;
        int index = 0;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            index = int(FRequests.size());
            FRequests.append(request);
            script = FScript;
        }
        // Without a script the datagram is still recorded but gets no reply.
        if (!script)
            continue;
        for (const QByteArray& reply : script(request, index))
            ::sendto(FSocket, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<const sockaddr*>(&from),
                     fromLength);
    }
}

namespace ResponderScripts {

namespace {

// A GetResponse to request with the given bindings; the request-id is the request's plus offset.
QByteArray Response(const QByteArray& request, const QList<TSNMPMib>& bindings, int requestIdOffset, int errorStatus,
                    int errorIndex)
{
    // The request is decoded only to copy its community and request-id. For example, a request-id
    // of 17 with offset 1 produces a reply whose id is 18.
    TSNMPRec query;
    query.DecodeBuf(request);
    TSNMPRec reply;
    reply.SetCommunity(query.Community());
    reply.SetPDUType(0xA2);
    reply.SetID(query.ID() + requestIdOffset);
    reply.SetErrorStatus(errorStatus);
    reply.SetErrorIndex(errorIndex);
    for (const TSNMPMib& b : bindings)
        reply.MIBAdd(b.OID, b.Value, b.ValueType);
    return reply.EncodeBuf();
}

// Each binding is copied by value, so a script can change the list without touching the decoded
// request.
QList<TSNMPMib> RequestBindings(const QByteArray& request)
{
    TSNMPRec query;
    query.DecodeBuf(request);
    QList<TSNMPMib> bindings;
    for (const auto& b : query.SNMPMibList())
        bindings.append(*b);
    return bindings;
}

} // namespace

TUdpResponder::TScript Silent()
{
    return [](const QByteArray&, int) { return QList<QByteArray>(); };
}

TUdpResponder::TScript Constant(const QByteArray& reply)
{
    return [reply](const QByteArray&, int) { return QList<QByteArray>{reply}; };
}

TUdpResponder::TScript Echo(const QByteArray& value, int valueType, int requestIdOffset, int errorStatus,
                            int errorIndex)
{
    // The request's OIDs are kept; only the value and value type of each binding are replaced.
    return [=](const QByteArray& request, int) {
        QList<TSNMPMib> bindings = RequestBindings(request);
        for (TSNMPMib& b : bindings) {
            b.Value = value;
            b.ValueType = valueType;
        }
        return QList<QByteArray>{Response(request, bindings, requestIdOffset, errorStatus, errorIndex)};
    };
}

TUdpResponder::TScript Sequence(const QList<QByteArray>& oids, const QList<QByteArray>& values)
{
    // For example, with oids {a, b} and values {x}: request 0 gets a=x, request 1 gets b="value
    // 1", and request 2 onward gets the echo with error-status 2 and error-index 1. The index
    // counts every datagram since Start, not only the requests of one walk.
    return [=](const QByteArray& request, int index) {
        if (index < oids.size()) {
            TSNMPMib b;
            b.OID = oids[index];
            b.Value = index < values.size() ? values[index] : QByteArray("value ") + QByteArray::number(index);
            b.ValueType = 4;
            return QList<QByteArray>{Response(request, {b}, 0, 0, 0)};
        }
        return QList<QByteArray>{Response(request, RequestBindings(request), 0, 2, 1)};
    };
}

TUdpResponder::TScript Switch(int count, TUdpResponder::TScript first, TUdpResponder::TScript rest)
{
    // rest receives the index unchanged; with count 3, the first request it handles has index 3,
    // not 0.
    return [=](const QByteArray& request, int index) {
        return index < count ? first(request, index) : rest(request, index);
    };
}

} // namespace ResponderScripts
