// Starts and stops the test agent; the agent answers SNMPv1 with the community "wicker" on 127.0.0.1 only.
#include "SnmpdFixture.h"

#include "SnmpClient.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace {

// This is sysDescr.0, which Answers reads to find out whether the agent has come up.
const QByteArray SysDescrOid = QByteArrayLiteral("1.3.6.1.2.1.1.1.0");

} // namespace

TSnmpdAgent::~TSnmpdAgent()
{
    // The destructor stops the agent, so it never outlives its fixture object.
    Stop();
}

QString TSnmpdAgent::SnmpdProgram()
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("snmpd"));
    // /usr/sbin is searched as a second choice, because it is often missing from the PATH of a
    // normal user.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("snmpd"), {QStringLiteral("/usr/sbin")});
    return program;
}

QString TSnmpdAgent::LogFile() const
{
    return FDir ? FDir->filePath(QStringLiteral("snmpd.log")) : QString();
}

bool TSnmpdAgent::Running() const
{
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

bool TSnmpdAgent::Start(QString* error)
{
    // Stopping first throws away any earlier agent, its folder and its port, so Start can be
    // called again.
    Stop();
    const QString program = SnmpdProgram();
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("snmpd is not installed (Debian package snmpd)");
        return false;
    }
    // Another process may take the port between the probe and the agent's bind: try a few ports.
    QString lastError;
    // There are four attempts, and each one gets a new folder and a new port. Stop between
    // attempts clears what a failed attempt left behind, and only the last error is reported.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (StartOnce(program, &lastError))
            return true;
        Stop();
    }
    if (error)
        *error = lastError;
    return false;
}

bool TSnmpdAgent::StartOnce(const QString& program, QString* error)
{
    FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid()) {
        *error = QStringLiteral("cannot create a temporary folder for snmpd");
        return false;
    }
    // A port of 0 is taken to mean that no free port was found.
    FPort = FreeUdpPort();
    if (FPort == 0) {
        *error = QStringLiteral("no free UDP port on 127.0.0.1");
        return false;
    }
    const QString conf = FDir->filePath(QStringLiteral("snmpd.conf"));
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1").arg(conf);
        return false;
    }
    file.write("agentAddress udp:127.0.0.1:" + QByteArray::number(FPort) + "\n");
    file.write("rocommunity " + Community() + " 127.0.0.1\n");
    file.write("view all included .1\n");
    file.write("master no\n");
    // snmpd takes the rest of the line as the value, quotes included.
    file.write("sysDescr " + SysDescr() + "\n");
    file.write("sysContact " + SysContact() + "\n");
    file.write("sysLocation " + SysLocation() + "\n");
    file.close();

    FProcess = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The agent's persistent files go inside the temporary folder and are removed with it.
    env.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), FDir->filePath(QStringLiteral("persist")));
    FProcess->setProcessEnvironment(env);
    // The agent's error output goes to the test's own output, and its standard output is thrown
    // away.
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess->setStandardOutputFile(QProcess::nullDevice());
    // The agent must not outlive a test process that dies without running its destructors.
    FProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps snmpd in the foreground, so QProcess follows the agent itself. -C skips the default
    // configuration files, so only the file given with -c is read. An empty -m loads no MIB
    // modules, and -LF writes messages of priority 0 to 4 to the log file.
    FProcess->start(program,
                    {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-c"), conf, QStringLiteral("-m"),
                     QString(), QStringLiteral("-LF"), QStringLiteral("0-4"), LogFile()});
    if (!FProcess->waitForStarted(5000)) {
        *error = QStringLiteral("snmpd did not start: %1").arg(FProcess->errorString());
        return false;
    }
    // The agent is polled every 20 ms for up to 10 seconds. If the process ends early, its log
    // gives the error text.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (FProcess->state() == QProcess::NotRunning) {
            QFile log(LogFile());
            log.open(QIODevice::ReadOnly);
            *error = QStringLiteral("snmpd ended at start: %1").arg(QString::fromLocal8Bit(log.readAll()).trimmed());
            return false;
        }
        if (Answers())
            return true;
        QThread::msleep(20);
    }
    *error = QStringLiteral("snmpd does not answer on 127.0.0.1:%1").arg(FPort);
    return false;
}

bool TSnmpdAgent::Answers() const
{
    TSNMPSend client;
    // A single request with a 100 ms timeout is sent. The reply has to carry this fixture's
    // sysDescr, so some other process answering on the port does not count.
    client.SetTimeout(100);
    client.SetTargetHost(QByteArrayLiteral("127.0.0.1"));
    client.SetTargetPort(PortText());
    client.Query().SetCommunity(Community());
    client.Query().SetPDUType(0xA0);
    client.Query().MIBAdd(SysDescrOid, QByteArray(), 5);
    return client.SendRequest() && client.Reply().MIBGet(SysDescrOid) == SysDescr();
}

void TSnmpdAgent::Stop()
{
    if (FProcess) {
        const qint64 pid = FProcess->processId();
        // The agent gets SIGTERM through its process id and 5 seconds to end, then SIGKILL and 5
        // more seconds.
        if (pid > 0 && FProcess->state() != QProcess::NotRunning) {
            ::kill(pid_t(pid), SIGTERM);
            if (!FProcess->waitForFinished(5000)) {
                ::kill(pid_t(pid), SIGKILL);
                FProcess->waitForFinished(5000);
            }
        }
        FProcess.reset();
    }
    // Resetting the folder deletes the configuration and the log, so afterwards LogFile is empty
    // and Port is 0.
    FDir.reset();
    FPort = 0;
}

bool TSnmpdAgent::Snmpwalk(const QByteArray& base, QList<TSnmpwalkRow>& rows, QString* error) const
{
    rows.clear();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("snmpwalk"));
    if (program.isEmpty()) {
        *error = QStringLiteral("snmpwalk is not installed (Debian package snmp)");
        return false;
    }
    // Numeric OIDs, numeric enumerations and time ticks, every octet string in hex: nothing is lost in printing.
    QProcess walk;
    // An empty -m loads no MIBs, and the -O flags make all the output numeric, with octet strings
    // in hex.
    walk.start(program,
               {QStringLiteral("-v1"), QStringLiteral("-c"), QString::fromLatin1(Community()), QStringLiteral("-m"),
                QString(), QStringLiteral("-On"), QStringLiteral("-Oe"), QStringLiteral("-Ot"), QStringLiteral("-Ox"),
                QStringLiteral("127.0.0.1:%1").arg(FPort), QString::fromLatin1(base)});
    if (!walk.waitForFinished(60000) || walk.exitCode() != 0) {
        *error = QStringLiteral("snmpwalk failed: %1").arg(QString::fromLocal8Bit(walk.readAllStandardError()));
        return false;
    }
    const QList<QByteArray> lines = walk.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        // A row such as ".1.3.6.1.2.1.1.1.0 = Hex-STRING: 41 42" gives the OID without its dot,
        // the type "Hex-STRING" and the value "41 42".
        if (line.startsWith(".1") || line.startsWith(".0") || line.startsWith(".2")) {
            const qsizetype eq = line.indexOf(" = ");
            TSnmpwalkRow row;
            row.OID = line.mid(1, eq - 1);
            QByteArray rest = eq < 0 ? QByteArray() : line.mid(eq + 3);
            const qsizetype colon = rest.indexOf(": ");
            // An empty string is printed as a bare pair of quotes with no type word, so it becomes
            // a STRING with an empty value.
            if (rest == "\"\"") {
                row.Type = "STRING";
            } else if (colon > 0 && !rest.left(colon).contains(' ')) {
                row.Type = rest.left(colon);
                row.Value = rest.mid(colon + 2);
            } else {
                row.Type = "Timeticks"; // -Ot prints time ticks as a bare number
                row.Value = rest;
            }
            // A leading dot is also removed from OID values, so they match the form of the row
            // OIDs.
            if (row.Type == "OID" && row.Value.startsWith('.'))
                row.Value.remove(0, 1);
            rows.append(row);
        } else if (!rows.isEmpty() && rows.last().Type == "Hex-STRING" && !line.isEmpty()) {
            rows.last().Value += " " + line; // a long hex string goes on over several lines
        }
    }
    // Hex strings are decoded only after their continuation lines have been joined. fromHex skips
    // the spaces, so "41 42" becomes the two bytes 0x41 0x42.
    for (TSnmpwalkRow& row : rows) {
        if (row.Type == "Hex-STRING") {
            row.Type = "STRING";
            row.Value = QByteArray::fromHex(row.Value);
        } else {
            row.Value = row.Value.trimmed();
        }
    }
    return true;
}
