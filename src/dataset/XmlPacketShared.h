#pragma once

// What the XML packet reader and writer share: how a field's values are written as text, the
// field type names and the properties each side knows.

#include "DataPacket.h"

#include <QByteArray>
#include <QStringView>

namespace xmlpacket {

// How a field's values are written as text.
enum class XKind { Int, UInt, Bool, Float, Single, Bcd, Date, Time, DateTime, Text, WideText, TextBase64, Bytes };

XKind kindFor(quint32 tw, TFieldType type);
// The fieldtype attribute of a type word.
QByteArray fieldTypeText(quint32 tw);
// Property names the platform writes as attributes; any other property becomes a PARAM element.
bool isAttributeProperty(QStringView name);
// Type words the reader gives to the properties it knows.
quint32 knownPropertyTypeWord(QStringView name);

} // namespace xmlpacket
