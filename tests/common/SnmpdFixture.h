// A net-snmp agent (snmpd) on a free loopback UDP port, with a configuration of the project's own, for tests and
// benchmarks that need a real SNMPv1 peer. Qt Core only, usable from GoogleTest and Qt Test alike.
#pragma once

#include "UdpResponder.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// One value of an snmpwalk listing: the OID without a leading ".", the type word as snmpwalk prints it ("INTEGER",
// "STRING", "OID", "Timeticks" ...) and the value as this system's engine gives it (octet strings as their bytes,
// numbers in decimal, OIDs and addresses as dotted text).
struct TSnmpwalkRow {
    QByteArray OID;
    QByteArray Type;
    QByteArray Value;
};

class TSnmpdAgent {
public:
    // The fixed system-group values the agent serves (sysDescr.0, sysContact.0, sysLocation.0).
    static QByteArray SysDescr() { return QByteArrayLiteral("Vandrel DUD Avezuro test agent"); }
    static QByteArray SysContact() { return QByteArrayLiteral("avezuro-tests@example.invalid"); }
    // Holds double quotes, for tests of CSV quoting.
    static QByteArray SysLocation() { return QByteArrayLiteral("Rack \"B\" row 3"); }
    static QByteArray Community() { return QByteArrayLiteral("wicker"); }

    TSnmpdAgent() = default;
    ~TSnmpdAgent();
    TSnmpdAgent(const TSnmpdAgent&) = delete;
    TSnmpdAgent& operator=(const TSnmpdAgent&) = delete;

    // Starts snmpd and waits until it answers a GetRequest; false with a message when snmpd is missing or does
    // not come up.
    bool Start(QString* error);
    // Ends the agent by its process id; also done by the destructor.
    void Stop();
    quint16 Port() const { return FPort; }
    QByteArray PortText() const { return QByteArray::number(FPort); }
    bool Running() const;
    // The agent's log file (net-snmp messages of priority 0 to 4).
    QString LogFile() const;
    // The agent's values under base as net-snmp's snmpwalk (SNMPv1) lists them, as a reference for tests.
    bool Snmpwalk(const QByteArray& base, QList<TSnmpwalkRow>& rows, QString* error) const;
    // The snmpd program, found in PATH or /usr/sbin; empty when not installed.
    static QString SnmpdProgram();

private:
    bool StartOnce(const QString& program, QString* error);
    bool Answers() const;

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FProcess;
    quint16 FPort = 0;
};
