// avezuro-cli: dispatches the subcommands.
#include "CliCommands.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>

// Bytes go to stdout unchanged. Only PrintOut and PrintErr encode text as UTF-8.
void WriteOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void PrintOut(const QString& text)
{
    WriteOut(text.toUtf8());
}

void PrintErr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

namespace {

struct TCommand {
    const char* Name;
    const char* Usage;
    std::function<int(const QStringList&)> Run;
};

// The table is built once, and its order is the order of the usage listing.
const std::vector<TCommand>& Commands()
{
    static const std::vector<TCommand> commands = {
        {"mib", "mib [--sort] [--dump] FILE...", RunMibCommand},
        {"get", "get HOST OID [-p PORT] [-c COMMUNITY]", RunSnmpGetCommand},
        {"next", "next HOST OID [-p PORT] [-c COMMUNITY]", RunSnmpNextCommand},
        {"bulk", "bulk HOST OID [-p PORT] [-c COMMUNITY]", RunSnmpBulkCommand},
        {"table", "table HOST OID [-p PORT] [-c COMMUNITY]", RunSnmpTableCommand},
        {"secret", "secret encrypt|decrypt TEXT", RunSecretCommand},
    };
    return commands;
}

int Usage()
{
    PrintErr(QStringLiteral("usage: avezuro-cli COMMAND [ARGUMENTS]\n"));
    for (const TCommand& c : Commands())
        PrintErr(QStringLiteral("  %1\n").arg(QString::fromLatin1(c.Usage)));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The program name is dropped here. The first remaining argument names the command, and the
    // rest go to it.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage();
    const QString name = args.takeFirst();
    // Names match exactly and case-sensitively, and the first match runs.
    for (const TCommand& c : Commands())
        if (name == QLatin1String(c.Name))
            return c.Run(args);
    // An unknown command prints its name, then the full usage, and returns 2.
    PrintErr(QStringLiteral("avezuro-cli: unknown command %1\n").arg(name));
    return Usage();
}
