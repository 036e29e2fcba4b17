#pragma once

#include "DataPacket.h"
#include "RecordValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <span>
#include <vector>

// The binary form of a data packet (what the platform's client dataset saves by default).
// Reading keeps type words, attribute bits and properties as the bytes hold them, so writing the
// packet back gives the same bytes. Damaged input throws EFileError; a value that cannot be
// stored throws EDatabaseError naming the field.

packet::DataPacket readBinaryPacket(QByteArrayView bytes);
QByteArray writeBinaryPacket(const packet::DataPacket &packet);

// One row as the writer takes it: its state, the fields marked "not changed" (null: none), and
// its values (one per field; missing ones are null), as a packet's row or a record holds them.
struct TRowView {
    quint8 state = packet::rsUnchanged;
    const QBitArray *notChanged = nullptr;
    std::span<const TRecordValue> values;
};
// The same bytes for the fields and properties of `header` (its rows are not read) and rowCount
// rows that rowAt gives in order, one at a time: rows held elsewhere need no copy in a packet.
// With a sink the bytes go to it in pieces as they are made, and the result is empty.
QByteArray writeBinaryPacket(const packet::DataPacket &header, std::size_t rowCount,
                             const std::function<TRowView(std::size_t)> &rowAt,
                             const std::function<void(QByteArrayView)> &sink = {});

// True when `bytes` start with the binary packet signature.
bool hasBinaryPacketSignature(QByteArrayView bytes);
