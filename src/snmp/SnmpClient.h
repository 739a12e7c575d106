// SNMPv1 messages (RFC 1157 community framing) and the request client that exchanges them over UDP.
// Text fields are byte strings; values are text plus a BER type code.
#pragma once

#include "UdpSocket.h"

#include <QByteArray>
#include <memory>
#include <vector>

// One variable binding.
class TSNMPMib {
public:
    QByteArray OID;
    QByteArray Value;
    int ValueType = 0;
};

// One SNMP message held as fields.
class TSNMPRec {
public:
    TSNMPRec();

    // Every field back to its initial value except ID, which keeps counting; the bindings are freed.
    void Clear();
    void MIBAdd(const QByteArray& mib, const QByteArray& value, int valueType);
    void MIBDelete(int index);
    int MIBCount() const { return int(FSNMPMibList.size()); }
    // The binding at index, or nullptr outside 0 to MIBCount() - 1.
    TSNMPMib* MIBByIndex(int index) const;
    // The value of the first binding whose OID equals mib byte for byte; empty when there is none.
    QByteArray MIBGet(const QByteArray& mib) const;
    const std::vector<std::unique_ptr<TSNMPMib>>& SNMPMibList() const { return FSNMPMibList; }

    // The datagram for the current fields; ID is one higher afterwards.
    QByteArray EncodeBuf();
    // Clears the record and fills it from buffer; true when the message had an acceptable outer shape.
    bool DecodeBuf(const QByteArray& buffer);

    int Version() const { return FVersion; }
    void SetVersion(int value) { FVersion = value; }
    int PDUType() const { return FPDUType; }
    void SetPDUType(int value) { FPDUType = value; }
    int ID() const { return FID; }
    void SetID(int value) { FID = value; }
    int ErrorStatus() const { return FErrorStatus; }
    void SetErrorStatus(int value) { FErrorStatus = value; }
    int ErrorIndex() const { return FErrorIndex; }
    void SetErrorIndex(int value) { FErrorIndex = value; }
    // GetBulkRequest names for the same two fields (RFC 3416 section 4.2.3).
    int NonRepeaters() const { return FErrorStatus; }
    void SetNonRepeaters(int value) { FErrorStatus = value; }
    int MaxRepetitions() const { return FErrorIndex; }
    void SetMaxRepetitions(int value) { FErrorIndex = value; }
    const QByteArray& Community() const { return FCommunity; }
    void SetCommunity(const QByteArray& value) { FCommunity = value; }

private:
    int FVersion = 0;
    int FPDUType = 0;
    int FID = 1;
    int FErrorStatus = 0;
    int FErrorIndex = 0;
    QByteArray FCommunity;
    std::vector<std::unique_ptr<TSNMPMib>> FSNMPMibList;
};

// The target of a network client.
class TNetClient {
public:
    virtual ~TNetClient() = default;

    const QByteArray& TargetHost() const { return FTargetHost; }
    void SetTargetHost(const QByteArray& value) { FTargetHost = value; }
    const QByteArray& TargetPort() const { return FTargetPort; }
    void SetTargetPort(const QByteArray& value) { FTargetPort = value; }
    const QByteArray& IPInterface() const { return FIPInterface; }
    void SetIPInterface(const QByteArray& value) { FIPInterface = value; }
    // Receive time-out in milliseconds.
    int Timeout() const { return FTimeout; }
    void SetTimeout(int value) { FTimeout = value; }
    const QByteArray& UserName() const { return FUserName; }
    void SetUserName(const QByteArray& value) { FUserName = value; }
    const QByteArray& Password() const { return FPassword; }
    void SetPassword(const QByteArray& value) { FPassword = value; }

private:
    QByteArray FTargetHost = QByteArrayLiteral("127.0.0.1");
    QByteArray FTargetPort = QByteArrayLiteral("0");
    QByteArray FIPInterface = QByteArrayLiteral("0.0.0.0");
    int FTimeout = 5000;
    QByteArray FUserName;
    QByteArray FPassword;
};

// One SNMP request-response exchange per SendRequest: one datagram out, the first datagram back within Timeout.
// No retransmission and no comparison of the reply with the query.
class TSNMPSend : public TNetClient {
public:
    TSNMPSend();

    bool SendRequest();
    // Sends the query without waiting for an answer (traps).
    bool SendTrap();
    // Receives one message on the local port TargetPort into Reply.
    bool RecvTrap();

    TUdpSocket& Sock() { return FSock; }
    const QByteArray& Buffer() const { return FBuffer; }
    const QByteArray& HostIP() const { return FHostIP; }
    TSNMPRec& Query() { return FQuery; }
    TSNMPRec& Reply() { return FReply; }

private:
    bool SendMessage(TSNMPRec& record);
    bool ReceiveMessage(TSNMPRec& record);

    TUdpSocket FSock;
    QByteArray FBuffer;
    QByteArray FHostIP;
    TSNMPRec FQuery;
    TSNMPRec FReply;
};
