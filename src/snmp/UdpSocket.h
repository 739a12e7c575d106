// The UDP socket of the request client: blocking exchanges with a receive time-out, and the socket error codes
// (Winsock numbering, which the messages shown to the user carry) with their descriptions.
#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QString>
#include <sys/socket.h>
#include <vector>

struct addrinfo;

// Error codes used across the engine (Winsock numbering).
namespace SocketError {
constexpr int PermissionDenied = 10013;
constexpr int InvalidArgument = 10022;
constexpr int WouldBlock = 10035;
constexpr int InProgress = 10036;
constexpr int NotSocket = 10038;
constexpr int MessageTooLong = 10040;
constexpr int NetworkUnreachable = 10051;
constexpr int ConnectionReset = 10054;
constexpr int NotConnected = 10057;
constexpr int TimedOut = 10060;
constexpr int HostUnreachable = 10065;
constexpr int HostNotFound = 11001;
constexpr int TryAgain = 11002;
constexpr int NoRecovery = 11003;
constexpr int NoData = 11004;
constexpr int TypeNotFound = 10109;
} // namespace SocketError

// The description of an error code; empty for 0, "Other Winsock error (N)" for a code outside the table.
QString SocketErrorDesc(int code);
// The code for an errno value of a socket call; ECONNREFUSED on a connected UDP socket is the ICMP
// port-unreachable report, which Winsock gives as 10054. A value outside the table is passed through.
int SocketErrorFromErrno(int err);
// The code for a getaddrinfo result (EAI_*).
int SocketErrorFromResolver(int eaiError);

class ESocketError : public Exception {
public:
    ESocketError(int code, const QString& description);

    int ErrorCode() const { return FErrorCode; }
    const QString& ErrorMessage() const { return FErrorMessage; }

private:
    int FErrorCode;
    QString FErrorMessage;
};

// Name resolution as getaddrinfo does it; tests replace it so that no lookup leaves the machine.
using TResolveFunction = int (*)(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
void SetResolveFunction(TResolveFunction resolve);

class TUdpSocket {
public:
    TUdpSocket();
    ~TUdpSocket();
    TUdpSocket(const TUdpSocket&) = delete;
    TUdpSocket& operator=(const TUdpSocket&) = delete;

    // Binds to a local address and port ("0" is an ephemeral port). Without a socket, "0.0.0.0" and "0" do
    // nothing: Connect creates the socket and the first send picks the port. A bound socket is not bound again.
    void Bind(const QByteArray& ip, const QByteArray& port);
    // Resolves the host and port text and fixes the destination of later sends; no packet is sent. The socket is
    // created here when needed, with the address family of the resolved address.
    void Connect(const QByteArray& ip, const QByteArray& port);
    void SendString(const QByteArray& data);
    // The next datagram whole, waiting at most timeout milliseconds.
    QByteArray RecvPacket(int timeout);
    QByteArray GetRemoteIP() const;
    // The local port once the socket is bound (0 before).
    quint16 GetLocalPort() const;
    void CloseSocket();

    int LastError() const { return FLastError; }
    QString LastErrorDesc() const { return SocketErrorDesc(FLastError); }
    bool RaiseExcept() const { return FRaiseExcept; }
    void SetRaiseExcept(bool value) { FRaiseExcept = value; }

private:
    bool CreateSocket(int family);
    void SetError(int code);
    void SetErrnoError(int err) { SetError(SocketErrorFromErrno(err)); }
    bool SetReceiveTimeout(qint64 microseconds);
    bool Resolve(const QByteArray& ip, const QByteArray& port, bool passive, addrinfo** result);

    int FSocket = -1;
    int FFamily = 0;
    bool FBound = false;
    bool FConnected = false;
    QByteArray FConnectedHost;
    QByteArray FConnectedPort;
    QByteArray FRemoteIP;
    sockaddr_storage FRemote = {};
    socklen_t FRemoteLength = 0;
    qint64 FReceiveTimeout = -1; // SO_RCVTIMEO in force, microseconds
    std::vector<char> FReceiveBuffer;
    int FLastError = 0;
    bool FRaiseExcept = false;
};
