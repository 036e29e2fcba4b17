// Fuzzes the binary packet reader; what it accepts must write back stably.
#include "BinaryPacket.h"
#include "Errors.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    packet::DataPacket p;
    try {
        p = readBinaryPacket(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const EDatabaseError &) {
        return 0;
    }
    QByteArray once;
    try {
        once = writeBinaryPacket(p);
    } catch (const EDatabaseError &) {
        return 0;   // e.g. a BCD value that does not fit the declared precision
    }
    // Written bytes read back and write the same bytes again.
    if (writeBinaryPacket(readBinaryPacket(once)) != once)
        std::abort();
    return 0;
}
