// avezuro-cli get|next|bulk|table: the browser's four SNMP queries from the command line, one OID<TAB>value row
// per line with the value bytes as they came (Get table shows non-text values in hex, as the browser does).
#include "CliCommands.h"
#include "ToolsSNMPUtils.h"
#include "ToolsUtils.h"

namespace {

enum class TSnmpOperation { Get, Next, Bulk, Table };

// The port defaults to "161". The host and OID are kept as Latin-1 bytes for the query calls.
struct TSnmpArguments {
    QByteArray Host;
    QByteArray Oid;
    QByteArray Port = QByteArrayLiteral("161");
    TSNMPProfile Profile; // community "wicker" unless -c is given
};

// The default branch serves Table.
const char* UsageOf(TSnmpOperation operation)
{
    switch (operation) {
    case TSnmpOperation::Get:
        return "get HOST OID [-p PORT] [-c COMMUNITY]";
    case TSnmpOperation::Next:
        return "next HOST OID [-p PORT] [-c COMMUNITY]";
    case TSnmpOperation::Bulk:
        return "bulk HOST OID [-p PORT] [-c COMMUNITY]";
    default:
        return "table HOST OID [-p PORT] [-c COMMUNITY]";
    }
}

// Both -p and -c take the next argument when there is one. A trailing "-p" falls through and is
// rejected as an unknown option, while a lone "-" counts as positional. For example, "h 1.3 -p
// 1161" gives host "h", OID "1.3" and port "1161". Any count of positionals other than two fails.
bool ParseArguments(const QStringList& args, TSnmpArguments& parsed)
{
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("-p") || a == QLatin1String("-c")) && i + 1 < args.size()) {
            if (a == QLatin1String("-p"))
                parsed.Port = args[++i].toLatin1();
            else
                parsed.Profile.Community = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return false;
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2)
        return false;
    parsed.Host = positional[0].toLatin1();
    parsed.Oid = positional[1].toLatin1();
    return true;
}

void WriteRow(const QByteArray& oid, const QByteArray& value)
{
    // The row shows the OID the user asked for, also for Next, followed by the value bytes
    // unchanged.
    WriteOut(oid + '\t' + value + '\n');
}

void WriteRows(const TGetReqResults& results)
{
    // All rows are gathered first and written in one call.
    QByteArray out;
    for (int i = 0; i < results.Count(); ++i)
        out += results.Items(i)->OID.toLatin1() + '\t' + results.Items(i)->Result.toLatin1() + '\n';
    WriteOut(out);
}

// The result is 2 for bad arguments or a raised exception, 1 when the query reports failure, and 0
// on success. Output is written only after a query succeeds.
int RunSnmp(TSnmpOperation operation, const QStringList& args)
{
    TSnmpArguments a;
    if (!ParseArguments(args, a)) {
        PrintErr(QStringLiteral("usage: avezuro-cli %1\n").arg(QString::fromLatin1(UsageOf(operation))));
        return 2;
    }
    try {
        bool ok = false;
        QByteArray value;
        TGetReqResults results;
        switch (operation) {
        case TSnmpOperation::Get:
            ok = QueryGet(a.Oid, a.Host, a.Port, a.Profile, value);
            if (ok)
                WriteRow(a.Oid, value);
            break;
        case TSnmpOperation::Next:
            ok = QueryGetNext(a.Oid, a.Host, a.Port, a.Profile, value);
            if (ok)
                WriteRow(a.Oid, value);
            break;
        case TSnmpOperation::Bulk:
            // One window of the browser's Get bulk: ten GetNext steps.
            ok = QueryGetBulk(a.Oid, a.Host, a.Port, a.Profile, 10, 0, results);
            if (ok)
                WriteRows(results);
            break;
        case TSnmpOperation::Table:
            ok = QueryGetTable(a.Oid, a.Host, a.Port, a.Profile, results);
            if (ok)
                WriteRows(results);
            break;
        }
        if (!ok) {
            // Only Bulk has its own message, and the other three operations share the Get text.
            PrintErr(operation == TSnmpOperation::Bulk ? QStringLiteral("Error occured during Get bulk request\n")
                                                       : QStringLiteral("Error occured during Get request\n"));
            return 1;
        }
        return 0;
    } catch (const Exception& e) {
        // The exception text passes through CleanErrorMessage before it is printed.
        PrintErr(CleanErrorMessage(e.Message()) + QLatin1Char('\n'));
        return 2;
    }
}

} // namespace

int RunSnmpGetCommand(const QStringList& args)
{
    return RunSnmp(TSnmpOperation::Get, args);
}

int RunSnmpNextCommand(const QStringList& args)
{
    return RunSnmp(TSnmpOperation::Next, args);
}

int RunSnmpBulkCommand(const QStringList& args)
{
    return RunSnmp(TSnmpOperation::Bulk, args);
}

int RunSnmpTableCommand(const QStringList& args)
{
    return RunSnmp(TSnmpOperation::Table, args);
}
