#pragma once

#include "BinaryPacket.h"
#include "CompressDataU.h"
#include "DataPacket.h"
#include "XmlPacket.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Dataset files: the compressed container ("Orvel Compressed Data" + CompressPacket output) or a
// plain data packet, binary or XML. Reading accepts all three; every save is whole or nothing.

enum class PacketFormat { Container, Binary, Xml };

// "container", "binary" or "xml".
QString packetFormatName(PacketFormat format);

// The packet of a dataset file's bytes; `format` tells which form it was. EFileError when the
// bytes are none of the three forms or are damaged.
packet::DataPacket readPacketBytes(const QByteArray &fileBytes, PacketFormat *format = nullptr);
packet::DataPacket loadPacketFile(const QString &path, PacketFormat *format = nullptr);

// The bytes of a container file holding the packet; the second form takes the rows one at a time
// (see writeBinaryPacket).
QByteArray containerBytes(const packet::DataPacket &packet, TCompressionLevel level);
QByteArray containerBytes(const packet::DataPacket &header, std::size_t rowCount,
                          const std::function<TRowView(std::size_t)> &rowAt, TCompressionLevel level);

void savePacketFile(const QString &path, const packet::DataPacket &packet, TCompressionLevel level = clFastest);
void savePlainBinaryFile(const QString &path, const packet::DataPacket &packet);
void savePlainXmlFile(const QString &path, const packet::DataPacket &packet, XmlEncoding encoding = XmlEncoding::CodePage);

// Writes through a temporary file in the same folder renamed over the target; on any failure
// the previous file is left as it was. EFileError names the file.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// The rows a dataset shows after loading the packet: change log applied (no original, deleted or
// unused versions), in natural order (a modified version takes the place of the row it replaced),
// and a not-changed blob of a modified version filled from the version it replaced.
std::vector<packet::Row> currentRows(const packet::DataPacket &packet);

// The packet with its current rows only (no earlier versions of changed records, no deleted
// ones): a record inserted since the log began stays marked inserted, with its entry in the
// log; every other one is unchanged.
packet::DataPacket withoutEarlierVersions(const packet::DataPacket &data);
// The CHANGE_LOG property holding these triples (row, replaced row, kind).
packet::Property logProperty(const QList<qint64> &triples);
// The change log among `properties` replaced by one that names only the inserted rows (1-based
// row numbers); without inserted rows there is none.
void keepInsertsInLog(std::vector<packet::Property> &properties, const std::vector<std::size_t> &insertedRows);
