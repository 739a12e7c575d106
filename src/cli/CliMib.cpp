// avezuro-cli mib: reads MIB files into one model, as a batch, and reports problems, figures and the nodes.
#include "CliCommands.h"
#include "ToolsMIBReader.h"

#include <QElapsedTimer>
#include <QHash>

namespace {

// Fields and messages on one line: CR, LF and TAB written as \r, \n and \t.
QString Escape(const QString& field)
{
    // For example, the field "a<TAB>b" is written as the five characters a\tb.
    QString out = field;
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return out;
}

// Deleted nodes are skipped. Each line holds nine tab-separated fields, with the node type and
// data type written as integers.
void Dump(const TMibNodes& nodes)
{
    QString out;
    for (int i = 0; i < nodes.Count(); ++i) {
        const TMibNode* n = nodes.Nodes(i);
        if (n->Deleted)
            continue;
        const QStringList fields = {n->OID,
                                    n->Name,
                                    n->ModuleName,
                                    QString::number(int(n->NodeType)),
                                    QString::number(int(n->DataType)),
                                    n->Syntax,
                                    n->Access,
                                    n->Status,
                                    n->MIBName};
        for (qsizetype f = 0; f < fields.size(); ++f) {
            if (f)
                out += QLatin1Char('\t');
            out += Escape(fields[f]);
        }
        out += QLatin1Char('\n');
        // The buffer is flushed once it passes 65,536 characters, which bounds memory on large
        // models. The final partial chunk is printed after the loop.
        if (out.size() > 1 << 16) {
            PrintOut(out);
            out.clear();
        }
    }
    PrintOut(out);
}

} // namespace

// Flags may appear anywhere, and every other argument is a file. The result is 2 for a usage error
// or for any file whose load raised, and 0 otherwise. Parse errors alone do not change the exit
// code.
int RunMibCommand(const QStringList& args)
{
    bool sort = false;
    bool dump = false;
    QStringList files;
    for (const QString& a : args) {
        if (a == QLatin1String("--sort"))
            sort = true;
        else if (a == QLatin1String("--dump"))
            dump = true;
        else
            files.append(a);
    }
    if (files.isEmpty()) {
        PrintErr(QStringLiteral("usage: avezuro-cli mib [--sort] [--dump] FILE...\n"));
        return 2;
    }
    // The figure counts only the sort and the loads, never the printing of errors or the dump.
    QElapsedTimer timer;
    timer.start();
    qint64 nanoseconds = 0;
    QHash<QString, QString> texts;
    // The sort keeps the text of each file it read in texts, so those files are not read twice.
    if (sort)
        files = SortMibFilesByImports(files, &texts);
    nanoseconds += timer.nsecsElapsed();

    TMibReader reader;
    TMibNodes nodes;
    bool raised = false;
    for (const QString& file : files) {
        // The error count before this file marks where its own parse errors start, so only new
        // ones are printed.
        const qsizetype reported = reader.ParseErrors.size();
        timer.start();
        try {
            // The sort has read the file already; read again what it could not read, for the error.
            const auto text = texts.constFind(file);
            if (text != texts.cend())
                reader.LoadMibText(*text, file, nodes);
            else
                reader.LoadMibFile(file, nodes);
        } catch (const Exception& e) {
            // When a load raises, its parse errors are printed first and then the exception
            // message, and the loop moves on to the next file.
            nanoseconds += timer.nsecsElapsed();
            for (qsizetype i = reported; i < reader.ParseErrors.size(); ++i)
                PrintErr(Escape(reader.ParseErrors[i]) + QLatin1Char('\n'));
            PrintErr(QStringLiteral("%1: %2\n").arg(file, Escape(e.Message())));
            raised = true;
            continue;
        }
        nanoseconds += timer.nsecsElapsed();
        for (qsizetype i = reported; i < reader.ParseErrors.size(); ++i)
            PrintErr(Escape(reader.ParseErrors[i]) + QLatin1Char('\n'));
    }
    if (dump)
        Dump(nodes);

    int modules = 0;
    for (int i = 0; i < nodes.Modules.Count(); ++i)
        modules += nodes.Modules.Items(i)->Deleted ? 0 : 1;
    int live = 0;
    for (int i = 0; i < nodes.Count(); ++i)
        live += nodes.Nodes(i)->Deleted ? 0 : 1;
    PrintErr(QStringLiteral("modules %1, nodes %2, parse errors %3, milliseconds %4\n")
                 .arg(modules)
                 .arg(live)
                 .arg(reader.ParseErrors.size())
                 .arg(nanoseconds / 1000000));
    return raised ? 2 : 0;
}
