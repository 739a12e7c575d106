// POSIX UDP socket with Winsock error codes: every failing call maps errno or the resolver result onto the code
// that the user sees in "SockLib TCP/IP Socket error %d: %s".
#include "UdpSocket.h"

#include <QMap>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Every Resolve call goes through this resolver. It starts as getaddrinfo and SetResolveFunction
// swaps it; the function-local static is set up on first use.
TResolveFunction& ResolveFunction()
{
    static TResolveFunction resolve = &::getaddrinfo;
    return resolve;
}

// Built once on first call and read only by SocketErrorDesc. A code missing here gets the generic
// "Other Winsock error (N)" text, so adding a mapping in SocketErrorFromErrno without an entry
// here still yields a message, just a generic one.
const QMap<int, const char*>& ErrorTexts()
{
    static const QMap<int, const char*> texts = {
        {10004, "Interrupted system call"},
        {10009, "Bad file number"},
        {10013, "Permission denied"},
        {10014, "Bad address"},
        {10022, "Invalid argument"},
        {10024, "Too many open files"},
        {10035, "Operation would block"},
        {10036, "Operation now in progress"},
        {10037, "Operation already in progress"},
        {10038, "Socket operation on nonsocket"},
        {10039, "Destination address required"},
        {10040, "Message too long"},
        {10041, "Protocol wrong type for Socket"},
        {10042, "Protocol not available"},
        {10043, "Protocol not supported"},
        {10044, "Socket not supported"},
        {10045, "Operation not supported on Socket"},
        {10046, "Protocol family not supported"},
        {10047, "Address family not supported"},
        {10048, "Address already in use"},
        {10049, "Can't assign requested address"},
        {10050, "Network is down"},
        {10051, "Network is unreachable"},
        {10052, "Network dropped connection on reset"},
        {10053, "Software caused connection abort"},
        {10054, "Connection reset by peer"},
        {10055, "No Buffer space available"},
        {10056, "Socket is already connected"},
        {10057, "Socket is not connected"},
        {10058, "Can't send after Socket shutdown"},
        {10059, "Too many references:can't splice"},
        {10060, "Connection timed out"},
        {10061, "Connection refused"},
        {10062, "Too many levels of symbolic links"},
        {10063, "File name is too long"},
        {10064, "Host is down"},
        {10065, "No route to host"},
        {10066, "Directory is not empty"},
        {10067, "Too many processes"},
        {10068, "Too many users"},
        {10069, "Disk quota exceeded"},
        {10070, "Stale NFS file handle"},
        {10071, "Too many levels of remote in path"},
        {10091, "Network subsystem is unusable"},
        {10092, "Winsock DLL cannot support this application"},
        {10093, "Winsock not initialized"},
        {10101, "Disconnect"},
        {11001, "Host not found"},
        {11002, "Non authoritative - host not found"},
        {11003, "Non recoverable error"},
        {11004, "Valid name, no data record of requested type"},
    };
    return texts;
}

// These are the wildcard forms for IPv4 and IPv6, plus the empty text. Bind combines this with an
// empty or "0" port to decide that nothing needs binding before Connect creates the socket.
bool IsAnyAddress(const QByteArray& ip)
{
    return ip == "0.0.0.0" || ip == "::" || ip.isEmpty();
}

} // namespace

// Returns an empty string for 0, so LastErrorDesc is empty while no error is recorded.
QString SocketErrorDesc(int code)
{
    if (code == 0)
        return QString();
    const auto it = ErrorTexts().constFind(code);
    if (it != ErrorTexts().constEnd())
        return QString::fromLatin1(it.value());
    return QStringLiteral("Other Winsock error (%1)").arg(code);
}

// Several errno values fold into one code: EACCES and EPERM give 10013, EMFILE and ENFILE give
// 10024, ENOBUFS and ENOMEM give 10055, ECONNRESET and ECONNREFUSED give 10054. 10061 is never
// produced even though ErrorTexts has a text for it.
int SocketErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return 0;
    case EINTR:
        return 10004;
    case EBADF:
        return 10009;
    case EACCES:
    case EPERM: // a packet filter refusing the send
        return 10013;
    case EFAULT:
        return 10014;
    case EINVAL:
        return 10022;
    case EMFILE:
    case ENFILE:
        return 10024;
    case EAGAIN:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case ENOTSOCK:
        return 10038;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case EPROTOTYPE:
        return 10041;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EPFNOSUPPORT:
        return 10046;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETDOWN:
        return 10050;
    case ENETUNREACH:
        return 10051;
    case ENETRESET:
        return 10052;
    case ECONNABORTED:
        return 10053;
    case ECONNRESET:
    case ECONNREFUSED: // ICMP port unreachable on a connected UDP socket
        return 10054;
    case ENOBUFS:
    case ENOMEM:
        return 10055;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ESHUTDOWN:
        return 10058;
    case ETOOMANYREFS:
        return 10059;
    case ETIMEDOUT:
        return 10060;
    case ELOOP:
        return 10062;
    case ENAMETOOLONG:
        return 10063;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    case ENOTEMPTY:
        return 10066;
    case EUSERS:
        return 10068;
    case EDQUOT:
        return 10069;
    case ESTALE:
        return 10070;
    case EREMOTE:
        return 10071;
    // An unlisted errno is returned as is, so the user sees the raw number.
    default:
        return err;
    }
}

// Every resolver result maps onto an 11xxx or 10xxx code. Unknown EAI_* values, like EAI_NONAME,
// are reported as host not found.
int SocketErrorFromResolver(int eaiError)
{
    switch (eaiError) {
    case 0:
        return 0;
    case EAI_AGAIN:
        return SocketError::TryAgain;
    case EAI_FAIL:
        return SocketError::NoRecovery;
#ifdef EAI_NODATA
    // Only compiled where the platform defines EAI_NODATA; elsewhere that case falls to the
    // default and reads as host not found.
    case EAI_NODATA:
        return SocketError::NoData;
#endif
    case EAI_SERVICE:
        return SocketError::TypeNotFound;
    case EAI_FAMILY:
        return 10047;
    case EAI_MEMORY:
        return 10055;
    // getaddrinfo leaves the real cause in errno for EAI_SYSTEM. It is read here directly after
    // the call, before another system call can overwrite it.
    case EAI_SYSTEM:
        return SocketErrorFromErrno(errno);
    case EAI_NONAME:
    default:
        return SocketError::HostNotFound;
    }
}

// Passing nullptr restores getaddrinfo, so a test can undo its stub without knowing the original
// function.
void SetResolveFunction(TResolveFunction resolve)
{
    ResolveFunction() = resolve ? resolve : &::getaddrinfo;
}

// The message joins code and text. For example, 10060 with SocketErrorDesc(10060) gives "SockLib
// TCP/IP Socket error 10060: Connection timed out".
ESocketError::ESocketError(int code, const QString& description)
    : Exception(QStringLiteral("SockLib TCP/IP Socket error %1: %2").arg(code).arg(description)), FErrorCode(code),
      FErrorMessage(description)
{
}

TUdpSocket::TUdpSocket() = default;

TUdpSocket::~TUdpSocket()
{
    CloseSocket();
}

// Resets every piece of socket state, so the next Bind or Connect creates a fresh socket with the
// family of the newly resolved address. FConnected false makes Connect resolve again even for the
// same host, and FReceiveTimeout -1 forces SO_RCVTIMEO to be set anew.
void TUdpSocket::CloseSocket()
{
    if (FSocket >= 0)
        ::close(FSocket);
    FSocket = -1;
    FFamily = 0;
    FBound = false;
    FConnected = false;
    FReceiveTimeout = -1;
}

// The code is stored before any throw, so LastError still reports it after the exception.
// WouldBlock and InProgress are recorded but never thrown, and nothing is thrown unless
// RaiseExcept is on.
void TUdpSocket::SetError(int code)
{
    FLastError = code;
    if (FRaiseExcept && code != 0 && code != SocketError::WouldBlock && code != SocketError::InProgress)
        throw ESocketError(code, SocketErrorDesc(code));
}

// SOCK_CLOEXEC keeps the descriptor out of programs started with exec. A new socket has no
// SO_RCVTIMEO, hence the reset of the cached time-out.
bool TUdpSocket::CreateSocket(int family)
{
    FSocket = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (FSocket < 0) {
        SetErrnoError(errno);
        return false;
    }
    FFamily = family;
    FReceiveTimeout = -1;
    return true;
}

// On true the caller owns *result and must call freeaddrinfo. On false *result is nullptr and the
// error is already recorded through SetError.
bool TUdpSocket::Resolve(const QByteArray& ip, const QByteArray& port, bool passive, addrinfo** result)
{
    // An empty host would resolve to the loopback address; it names no host.
    if (ip.isEmpty()) {
        SetError(SocketError::HostNotFound);
        return false;
    }
    addrinfo hints = {};
    // With a socket already open, only addresses of its family are requested, so a later bind or
    // connect cannot meet a family mismatch. Without one, either family may come back.
    hints.ai_family = FSocket >= 0 ? FFamily : AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    *result = nullptr;
    // An empty port becomes "0", the ephemeral port. Callers use only the first address of the
    // list.
    const int rc = ResolveFunction()(ip.constData(), port.isEmpty() ? "0" : port.constData(), &hints, result);
    // A zero result with no list is still treated as host not found, and any partial list is freed
    // before returning.
    if (rc != 0 || *result == nullptr) {
        const int code = rc != 0 ? SocketErrorFromResolver(rc) : SocketError::HostNotFound;
        if (*result)
            ::freeaddrinfo(*result);
        *result = nullptr;
        SetError(code);
        return false;
    }
    return true;
}

// Returns early in two cases: no socket with a wildcard, ephemeral address, and a socket that is
// already bound, whatever address is asked for. FLastError is cleared first, so an early return
// reports success.
void TUdpSocket::Bind(const QByteArray& ip, const QByteArray& port)
{
    FLastError = 0;
    const bool anyEphemeral = IsAnyAddress(ip) && (port.isEmpty() || port == "0");
    if (FSocket < 0 && anyEphemeral)
        return;
    if (FSocket >= 0 && FBound)
        return;
    addrinfo* info = nullptr;
    // Resolve refuses empty text, so an empty ip is passed as the IPv4 wildcard.
    if (!Resolve(ip.isEmpty() ? QByteArray("0.0.0.0") : ip, port, true, &info))
        return;
    // The family, length and address are copied out because freeaddrinfo releases the memory info
    // points to.
    const addrinfo address = *info;
    sockaddr_storage storage = {};
    memcpy(&storage, info->ai_addr, info->ai_addrlen);
    ::freeaddrinfo(info);
    if (FSocket < 0 && !CreateSocket(address.ai_family))
        return;
    if (::bind(FSocket, reinterpret_cast<const sockaddr*>(&storage), address.ai_addrlen) != 0) {
        SetErrnoError(errno);
        return;
    }
    FBound = true;
}

// Connect updates FConnectedHost and FConnectedPort only after a successful connect. A repeat call
// for the same host and port text then skips the lookup.
void TUdpSocket::Connect(const QByteArray& ip, const QByteArray& port)
{
    FLastError = 0;
    // The same destination again: the socket is still connected to it, no second lookup is needed.
    if (FSocket >= 0 && FConnected && ip == FConnectedHost && port == FConnectedPort)
        return;
    addrinfo* info = nullptr;
    if (!Resolve(ip, port, false, &info))
        return;
    const int family = info->ai_family;
    sockaddr_storage storage = {};
    const socklen_t length = info->ai_addrlen;
    memcpy(&storage, info->ai_addr, length);
    ::freeaddrinfo(info);
    if (FSocket < 0 && !CreateSocket(family))
        return;
    // Cleared before connecting so that a failed connect makes the next call resolve again instead
    // of matching the old destination.
    FConnected = false;
    if (::connect(FSocket, reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
        SetErrnoError(errno);
        return;
    }
    FBound = true; // connecting a UDP socket binds it to an ephemeral port
    FConnected = true;
    FConnectedHost = ip;
    FConnectedPort = port;
}

// send needs the destination fixed by Connect. Without it the kernel reports EDESTADDRREQ, mapped
// to 10039. MSG_NOSIGNAL suppresses SIGPIPE, EINTR retries the same datagram, and any non-negative
// result counts as sent.
void TUdpSocket::SendString(const QByteArray& data)
{
    FLastError = 0;
    if (FSocket < 0) {
        SetError(SocketError::NotConnected);
        return;
    }
    for (;;) {
        const ssize_t sent = ::send(FSocket, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
        if (sent >= 0)
            return;
        if (errno != EINTR) {
            SetErrnoError(errno);
            return;
        }
    }
}

// The setsockopt call is skipped when the value is already in force. For example, 1500 ms arrives
// as 1 500 000 µs and splits into tv_sec 1 and tv_usec 500000. On failure the cache becomes -1 so
// the next call tries again.
bool TUdpSocket::SetReceiveTimeout(qint64 microseconds)
{
    if (microseconds == FReceiveTimeout)
        return true;
    timeval tv = {};
    tv.tv_sec = time_t(microseconds / 1000000);
    tv.tv_usec = suseconds_t(microseconds % 1000000);
    if (::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) != 0) {
        FReceiveTimeout = -1;
        SetErrnoError(errno);
        return false;
    }
    FReceiveTimeout = microseconds;
    return true;
}

QByteArray TUdpSocket::RecvPacket(int timeout)
{
    FLastError = 0;
    if (FSocket < 0) {
        SetError(SocketError::NotConnected);
        return QByteArray();
    }
    // One blocking recvfrom under SO_RCVTIMEO waits and reads in a single call, into a buffer that holds the
    // largest UDP datagram, so every datagram arrives whole.
    FReceiveBuffer.resize(65536);
    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as 0, which means a single non-blocking look.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout < 0 ? 0 : timeout);
    // SO_RCVTIMEO takes microseconds. The default 5000 ms becomes 5 000 000.
    qint64 wait = qint64(timeout < 0 ? 0 : timeout) * 1000;
    for (;;) {
        // A receive time-out of zero would mean no time-out at all: an exhausted wait only looks.
        int flags = MSG_TRUNC;
        // The EINTR path can land here: the remaining time is recomputed and, once past the
        // deadline, it is zero or negative.
        if (wait <= 0)
            flags |= MSG_DONTWAIT;
        else if (!SetReceiveTimeout(wait))
            return QByteArray();
        sockaddr_storage from = {};
        socklen_t fromLength = sizeof(from);
        // MSG_TRUNC is added on every call; the qMin below keeps the copy within the 65536-byte
        // buffer whatever length recvfrom reports.
        const ssize_t got = ::recvfrom(FSocket, FReceiveBuffer.data(), FReceiveBuffer.size(), flags,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            if (errno == EINTR) {
                // After an interrupt the wait is what remains of the deadline. For example, 5000
                // ms with an interrupt after 2000 ms resumes with about 3 000 000 µs.
                wait = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
                continue;
            }
            // EAGAIN: SO_RCVTIMEO ran out (or nothing was waiting for a look).
            SetError(errno == EAGAIN ? SocketError::TimedOut : SocketErrorFromErrno(errno));
            return QByteArray();
        }
        // The result is a copy, so FReceiveBuffer can be reused by the next call.
        const QByteArray data(FReceiveBuffer.data(), qsizetype(qMin(size_t(got), FReceiveBuffer.size())));
        // The sender's address as text, made again only when the sender changes.
        if (fromLength != FRemoteLength || memcmp(&from, &FRemote, fromLength) != 0) {
            char text[INET6_ADDRSTRLEN] = {};
            // Families other than IPv4 and IPv6 leave the text empty, so FRemoteIP becomes empty.
            if (from.ss_family == AF_INET)
                ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&from)->sin_addr, text, sizeof(text));
            else if (from.ss_family == AF_INET6)
                ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&from)->sin6_addr, text, sizeof(text));
            FRemoteIP = QByteArray(text);
            FRemote = from;
            FRemoteLength = fromLength;
        }
        return data;
    }
}

QByteArray TUdpSocket::GetRemoteIP() const
{
    return FRemoteIP;
}

// Returns 0 in three cases: no socket yet (before Bind or Connect), a failing getsockname, or a
// family other than IPv4 or IPv6.
quint16 TUdpSocket::GetLocalPort() const
{
    if (FSocket < 0)
        return 0;
    sockaddr_storage local = {};
    socklen_t length = sizeof(local);
    if (::getsockname(FSocket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    if (local.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
    return 0;
}
