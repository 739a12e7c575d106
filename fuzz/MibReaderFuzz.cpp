// Feeds arbitrary bytes to the MIB reader as a module read onto a model that holds the basic MIB set. Anything
// but parse problems or the reader's own raised errors (a crash, a sanitizer report, a hang) is a finding.
#include "ToolsMIBReader.h"

#include <cstddef>
#include <cstdint>

namespace {

const TMibNodes& BasicModel()
{
    static const TMibNodes* model = [] {
        auto* nodes = new TMibNodes;
        TMibReader reader;
        for (const QString& name : BasicMibFileNames())
            reader.LoadMibFile(QStringLiteral(AVEZURO_MIBS_DIR "/") + name, *nodes);
        return nodes;
    }();
    return *model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMibNodes nodes;
    nodes.Assign(BasicModel());
    TMibReader reader;
    try {
        reader.LoadMibText(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)),
                           QStringLiteral("fuzz"), nodes);
    } catch (const Exception&) {
        // the reader's raised errors end a load by design
    }
    // A second module on the same model exercises the reader's kept name index.
    try {
        reader.LoadMibText(
            QStringLiteral("AFTER-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { mib-2 999 }\nEND"),
            QStringLiteral("after"), nodes);
    } catch (const Exception&) {
    }
    return 0;
}
