// A scripted UDP peer on the loopback address, running on its own thread: it records every datagram it receives
// and answers with whatever its script returns (nothing, garbage, a crafted SNMP response ...). Qt Core only.
#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A UDP port on 127.0.0.1 that was free a moment ago (bound to port 0 and closed again): nothing listens there.
quint16 FreeUdpPort();

class TUdpResponder {
public:
    // Called on the responder's thread for each datagram; every returned datagram is sent back to the sender.
    using TScript = std::function<QList<QByteArray>(const QByteArray& request, int index)>;

    TUdpResponder() = default;
    ~TUdpResponder();
    TUdpResponder(const TUdpResponder&) = delete;
    TUdpResponder& operator=(const TUdpResponder&) = delete;

    // Binds to address ("127.0.0.1" or "::1") on a free port and starts the thread.
    bool Start(const QByteArray& address = QByteArrayLiteral("127.0.0.1"));
    void Stop();
    void SetScript(TScript script);
    quint16 Port() const { return FPort; }
    QByteArray PortText() const { return QByteArray::number(FPort); }

    QList<QByteArray> Requests() const;
    int RequestCount() const;
    // The sender port of the last datagram received.
    quint16 LastSenderPort() const { return FLastSenderPort; }

    // Sends bytes from the responder's socket to a port on the same loopback address.
    void SendTo(quint16 port, const QByteArray& bytes);

private:
    void Run();

    int FSocket = -1;
    int FFamily = 0;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<quint16> FLastSenderPort{0};
    std::thread FThread;
    mutable std::mutex FMutex;
    TScript FScript;
    QList<QByteArray> FRequests;
};

// Ready-made scripts. Replies are SNMPv1 GetResponse messages built from the request.
namespace ResponderScripts {
// Never answers.
TUdpResponder::TScript Silent();
// Answers every request with the same bytes.
TUdpResponder::TScript Constant(const QByteArray& reply);
// Echoes every binding with the given value; requestIdOffset is added to the request-id of the reply and
// errorStatus / errorIndex are set as given.
TUdpResponder::TScript Echo(const QByteArray& value, int valueType, int requestIdOffset = 0, int errorStatus = 0,
                            int errorIndex = 0);
// The n-th request is answered with the n-th binding of oids/values (all OCTET STRING); after the list ends, the
// request's binding is echoed with error-status 2 (noSuchName), as an SNMPv1 agent does at the end of its MIB.
TUdpResponder::TScript Sequence(const QList<QByteArray>& oids, const QList<QByteArray>& values = {});
// Requests 0 to count - 1 go to first, the later ones to rest.
TUdpResponder::TScript Switch(int count, TUdpResponder::TScript first, TUdpResponder::TScript rest);
} // namespace ResponderScripts
