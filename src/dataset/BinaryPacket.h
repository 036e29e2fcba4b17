#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QByteArrayView>

// The binary form of a data packet (what the platform's client dataset saves by default).
// Reading keeps type words, attribute bits and properties as the bytes hold them, so writing the
// packet back gives the same bytes. Damaged input throws EFileError; a value that cannot be
// stored throws EDatabaseError naming the field.

packet::DataPacket readBinaryPacket(QByteArrayView bytes);
QByteArray writeBinaryPacket(const packet::DataPacket &packet);

// True when `bytes` start with the binary packet signature.
bool hasBinaryPacketSignature(QByteArrayView bytes);
