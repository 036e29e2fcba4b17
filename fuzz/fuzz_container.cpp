// Fuzzes dataset-file reading: the container, and the plain packets it falls back to.
#include "CompressDataU.h"
#include "DataFiles.h"
#include "Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        readPacketBytes(bytes);
    } catch (const EDatabaseError &) {
    }
    try {
        QByteArray packet;
        DecompressPacket(bytes, packet);
    } catch (const EDatabaseError &) {
    }
    return 0;
}
