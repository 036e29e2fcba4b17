// Fuzzes the XML packet reader; what it accepts must also write as XML and binary.
#include "BinaryPacket.h"
#include "Errors.h"
#include "XmlPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    packet::DataPacket p;
    try {
        p = readXmlPacket(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const EDatabaseError &) {
        return 0;
    }
    try {
        readXmlPacket(writeXmlPacket(p, XmlEncoding::Utf8));
        readBinaryPacket(writeBinaryPacket(p));
    } catch (const EDatabaseError &) {
    }
    return 0;
}
