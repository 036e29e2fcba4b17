#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QByteArrayView>

// The XML form of a data packet. The writer produces the platform's single-line layout; the
// reader is a small byte-wise scanner, because a code-page document holds raw code page 1253
// bytes that no UTF-8 XML parser accepts. Damaged input throws EFileError.

enum class XmlEncoding {
    CodePage,   // no encoding declaration, text values as raw code page 1253 bytes
    Utf8        // encoding="UTF-8", text values in UTF-8
};

packet::DataPacket readXmlPacket(QByteArrayView bytes);
QByteArray writeXmlPacket(const packet::DataPacket &packet, XmlEncoding encoding = XmlEncoding::CodePage);

// The value text of a double (digits = 16) or a single (digits = 8): significant digits computed
// in extended precision, %g layout, '.' as decimal separator.
QByteArray xmlFloatText(double value, int digits = 16);
