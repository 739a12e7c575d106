// Fuzz target: arbitrary bytes as a received datagram, through TSNMPRec::DecodeBuf and a BerDecodeItem walk of the
// same bytes. Under address and undefined-behaviour sanitizers every read outside the buffer is a crash.
#include "BerCodec.h"
#include "SnmpClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray buffer(reinterpret_cast<const char*>(data), qsizetype(size));

    TSNMPRec rec;
    if (rec.DecodeBuf(buffer)) {
        for (int i = 0; i < rec.MIBCount(); ++i)
            (void)rec.MIBGet(rec.MIBByIndex(i)->OID);
        // Whatever was decoded encodes into a datagram that decodes again.
        if (!rec.DecodeBuf(rec.EncodeBuf()))
            __builtin_trap();
    }

    // The item decoder on its own, from every start position: it must stay inside the buffer and never move the
    // cursor backwards.
    for (qsizetype start = 0; start < buffer.size() && start < 64; ++start) {
        qsizetype cursor = start;
        for (;;) {
            const qsizetype before = cursor;
            int type = 0;
            (void)BerDecodeItem(buffer, cursor, type);
            if (cursor < before || cursor > buffer.size())
                __builtin_trap();
            if (cursor == before)
                break;
        }
    }
    qsizetype cursor = 0;
    (void)OidBerToText(buffer);
    while (cursor < buffer.size())
        (void)OidDecodeSubId(buffer, cursor);
    return 0;
}
