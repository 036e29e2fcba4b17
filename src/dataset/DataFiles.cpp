/*
 * Reads and writes dataset files in three forms: a container (magic bytes followed by a compressed
 * packet), a plain binary packet, or an XML packet. Loading goes from loadPacketFile to
 * readPacketBytes, which either decompresses the bytes after the magic or passes the whole file to
 * readPlainPacket; that function picks binary by its signature and otherwise XML. Saving builds
 * the complete bytes first and hands them to writeFileAtomically, which writes a temporary file
 * beside the target, syncs it and renames it over the target. currentRows and
 * withoutEarlierVersions turn the CHANGE_LOG triples into the visible rows, and keepInsertsInLog
 * rewrites the log to match them.
 */
#include "DataFiles.h"

#include "BinaryPacket.h"
#include "Errors.h"
#include "FolderWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <unordered_map>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every load and save error goes through here, so the message starts with the path in the
// platform's separators; it always throws.
[[noreturn]] void fileError(const QString &path, const QString &what)
{
    throw EFileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), what));
}

// Decides between binary and XML for bytes that are not a container; `format` may be null and is
// written only once the form is chosen.
packet::DataPacket readPlainPacket(QByteArrayView bytes, PacketFormat *format)
{
    if (hasBinaryPacketSignature(bytes)) {
        if (format)
            *format = PacketFormat::Binary;
        return readBinaryPacket(bytes);
    }
    QByteArrayView rest = bytes;
    // The BOM and surrounding whitespace are skipped only for the '<' test, and the XML reader
    // still gets the original bytes. For example, a BOM, a newline and then "<?xml" passes the
    // test.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    rest = rest.trimmed();
    // Bytes that have neither the binary signature nor a leading '<' are refused here instead of
    // being passed to the XML reader.
    if (!rest.startsWith('<'))
        throw EFileError(QStringLiteral("Το αρχείο δεν είναι αρχείο δεδομένων (ούτε συμπιεσμένο ούτε πακέτο δεδομένων)"));
    if (format)
        *format = PacketFormat::Xml;
    return readXmlPacket(bytes);
}

} // namespace

// Gives an empty string only for a value outside the three enumerators.
QString packetFormatName(PacketFormat format)
{
    switch (format) {
    case PacketFormat::Container: return QStringLiteral("container");
    case PacketFormat::Binary: return QStringLiteral("binary");
    case PacketFormat::Xml: return QStringLiteral("xml");
    }
    return {};
}

// Input shorter than the magic is an error even if it might have been a tiny XML packet. If the
// magic matches, the rest is decompressed; if it does not, the bytes go to readPlainPacket
// unchanged.
packet::DataPacket readPacketBytes(const QByteArray &fileBytes, PacketFormat *format)
{
    // The magic is read first, as a stream would: a shorter file is a read error.
    if (fileBytes.size() < kContainerMagicSize)
        throw EFileError(QStringLiteral("Σφάλμα ανάγνωσης: το αρχείο έχει %1 byte, λιγότερα από %2")
                             .arg(fileBytes.size()).arg(kContainerMagicSize));
    if (QByteArrayView(fileBytes).first(kContainerMagicSize) != QByteArrayView(kContainerMagic, kContainerMagicSize))
        return readPlainPacket(fileBytes, format);
    QByteArray packetBytes;
    // Only the bytes after the magic are decompressed; damage is reported by whatever
    // DecompressPacket raises.
    DecompressPacket(fileBytes.sliced(kContainerMagicSize), packetBytes);
    if (format)
        *format = PacketFormat::Container;
    // A container that decompresses to nothing counts as damaged rather than as an empty packet.
    if (packetBytes.isEmpty())
        throw EFileError(QStringLiteral("Σφάλμα: το συμπιεσμένο αρχείο δεν έχει δεδομένα"));
    // The decompressed bytes may hold binary or XML; the inner form goes into a local, so the
    // caller sees only Container.
    PacketFormat inner = PacketFormat::Binary;
    return readPlainPacket(packetBytes, &inner);
}

// Reads the whole file into memory and then parses it; any EFileError from the parser is thrown
// again with the path in front.
packet::DataPacket loadPacketFile(const QString &path, PacketFormat *format)
{
    QFile file(path);
    // Checked before opening, so a missing path or a directory gets this message instead of the
    // open error.
    if (!QFileInfo(path).isFile())
        fileError(path, QStringLiteral("το αρχείο δεν υπάρχει"));
    if (!file.open(QIODevice::ReadOnly))
        fileError(path, QStringLiteral("το αρχείο δεν ανοίγει (%1)").arg(file.errorString()));
    const qint64 size = file.size();
    // Files larger than 0x7FFFFFFF bytes are refused before any reading.
    if (size > qint64(0x7FFFFFFF))
        fileError(path, QStringLiteral("το αρχείο είναι πολύ μεγάλο για αρχείο δεδομένων"));
    const QByteArray bytes = file.readAll();
    // A short read, for example from an I/O error or a file that shrank, shows up as a size
    // mismatch.
    if (bytes.size() != size)
        fileError(path, QStringLiteral("το αρχείο δεν διαβάζεται (%1)").arg(file.errorString()));
    file.close();
    // fileError never returns, so no value is needed after the catch.
    try {
        return readPacketBytes(bytes, format);
    } catch (const EFileError &e) {
        fileError(path, e.message());
    }
}

namespace {

// Prepends the magic; the reserve means the two appends need a single allocation.
QByteArray withMagic(const QByteArray &compressed)
{
    QByteArray bytes;
    bytes.reserve(kContainerMagicSize + compressed.size());
    bytes.append(kContainerMagic, kContainerMagicSize).append(compressed);
    return bytes;
}

QByteArray containerOf(const QByteArray &binary, TCompressionLevel level)
{
    QByteArray compressed;
    CompressPacket(binary, compressed, level);
    return withMagic(compressed);
}

} // namespace

// The whole packet is encoded to binary in memory and then compressed in one call.
QByteArray containerBytes(const packet::DataPacket &packet, TCompressionLevel level)
{
    return containerOf(writeBinaryPacket(packet), level);
}

// Rows come from rowAt for each index below rowCount instead of from a packet's row vector.
QByteArray containerBytes(const packet::DataPacket &header, std::size_t rowCount,
                          const std::function<TRowView(std::size_t)> &rowAt, TCompressionLevel level)
{
    // Level clNone has no compressor to stream into, so the encoded packet is built whole and
    // passed to CompressPacket.
    if (level == clNone)
        return containerOf(writeBinaryPacket(header, rowCount, rowAt), level);
    // Compressed as it is encoded: the whole packet is never in memory at once.
    TPacketCompressor compressor(level);
    // Each piece from the writer goes to the compressor in order; Finish returns the complete
    // compressed stream, and the magic is then put in front.
    writeBinaryPacket(header, rowCount, rowAt,
                      [&compressor](QByteArrayView piece) { compressor.Add(piece.data(), piece.size()); });
    return withMagic(compressor.Finish());
}

// The steps are: create a uniquely named temporary file, write it, fsync it, close it and rename
// it over the target. Every failure after the file is created removes the temporary file before
// throwing.
void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    // Written beside the target and renamed over it: the rename replaces a link of that name
    // itself, never the file it points to, and a failure leaves the previous file as it was.
    const auto failed = [&](const QString &what, int error) {
        // Throws with the step's text and the system's text for the error number; it never
        // returns.
        fileError(path, u"%1: %2"_s.arg(what, SystemErrorText(error)));
    };
    // A real directory at the path is refused up front with EISDIR; a symlink, even one to a
    // directory, passes and is replaced as a link by the rename.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        failed(u"το αρχείο δεν γράφεται"_s, EISDIR);
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    int fd = -1;
    // Up to 100 random names are tried. O_EXCL fails on an existing name (EEXIST) and the loop
    // tries again; any other error stops at once. For target /d/a.dat a name is "/d/.a.dat.tmp"
    // followed by a base-36 random number.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = QFile::encodeName(info.absolutePath() + u"/."_s + info.fileName() + u".tmp"_s
                                      + QString::number(QRandomGenerator::global()->generate(), 36));
        // O_NOFOLLOW refuses a link at the temporary name. Mode 0666 is masked by the umask, so
        // the new file gets default permissions, not those of the file it replaces.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // errno is from the last open attempt; after 100 collisions it is EEXIST.
    if (fd < 0)
        failed(u"το αρχείο δεν δημιουργείται"_s, errno);
    // Closes and removes the temporary file, then throws; the target has not been touched.
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        failed(u"το αρχείο δεν γράφεται"_s, error);
    };
    // A nonzero result from WriteAllBytes is taken as the error number.
    if (const int error = WriteAllBytes(fd, bytes))
        abandon(error);
    // Flushed before the rename, so the name never points at contents that are not yet on disk.
    if (::fsync(fd) != 0)
        abandon(errno);
    // close can report a delayed write error; the descriptor is released either way, so only the
    // unlink remains.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failed(u"το αρχείο δεν γράφεται"_s, error);
    }
    // Within one folder the rename replaces the target in one step; on failure the old file stays
    // and the temporary file is removed.
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failed(u"το αρχείο δεν γράφεται"_s, error);
    }
}

// Saves as a container at the given compression level.
void savePacketFile(const QString &path, const packet::DataPacket &packet, TCompressionLevel level)
{
    writeFileAtomically(path, containerBytes(packet, level));
}

// Saves the binary packet with no magic and no compression.
void savePlainBinaryFile(const QString &path, const packet::DataPacket &packet)
{
    writeFileAtomically(path, writeBinaryPacket(packet));
}

void savePlainXmlFile(const QString &path, const packet::DataPacket &packet, XmlEncoding encoding)
{
    writeFileAtomically(path, writeXmlPacket(packet, encoding));
}

// Builds `replaced` from the modify entries of the log, gives each visible row the place of the
// first version in its chain, and orders the rows by that place. It then resolves the not-changed
// values of each row.
std::vector<packet::Row> currentRows(const packet::DataPacket &p)
{
    const std::size_t count = p.rows.size();
    // replaced[i] = the version row i replaced (0-based), from the modify entries of the log.
    std::vector<std::size_t> replaced(count, SIZE_MAX);
    const std::vector<std::uint32_t> log = p.changeLog();
    // The log is read in triples, and an incomplete trailing triple is ignored. Numbers are
    // 1-based, so the entry (2,1,ckModify) sets replaced[1]=0. Entries out of range, pointing at
    // themselves or of another kind are skipped, and a later entry for the same row overrides an
    // earlier one.
    for (std::size_t i = 0; i + 2 < log.size(); i += 3) {
        const std::uint32_t row = log[i], old = log[i + 1], kind = log[i + 2];
        if (kind == packet::ckModify && row >= 1 && row <= count && old >= 1 && old <= count && row != old)
            replaced[row - 1] = old - 1;
    }
    // The first version of a row's chain gives its place; a chain never runs longer than the rows.
    const auto root = [&](std::size_t i) {
        // The step cap stops a cyclic log from looping forever; in a cycle the walk ends wherever
        // the cap is reached.
        for (std::size_t steps = 0; replaced[i] != SIZE_MAX && steps < count; ++steps)
            i = replaced[i];
        return i;
    };

    std::vector<std::pair<std::size_t, std::size_t>> visible;   // (place, row)
    // Example: row 1 is original, row 2 is modified and replaced row 1, row 3 is inserted. Then
    // visible is (0,1),(2,2), so row 2 takes row 1's place ahead of row 3.
    for (std::size_t i = 0; i < count; ++i)
        if (!(p.rows[i].state & (packet::rsOriginal | packet::rsDeleted | packet::rsUnused)))
            visible.emplace_back(root(i), i);
    // The pairs sort by place and then by row index, so versions that share a root keep their file
    // order.
    std::stable_sort(visible.begin(), visible.end());

    std::vector<packet::Row> rows;
    rows.reserve(visible.size());
    for (const auto &[place, i] : visible) {
        packet::Row row = p.rows[i];
        // The values are padded or cut so there is exactly one slot per field.
        row.values.resize(p.fields.size());
        // Only bits that exist in both the bitset and the field list are looked at.
        for (qsizetype f = 0; f < row.notChanged.size() && f < qsizetype(p.fields.size()); ++f) {
            if (!row.notChanged.testBit(f))
                continue;
            // A not-changed value reads as null unless the row is a modified version and the field
            // is a blob.
            row.values[f] = TRecordValue();
            if (!(row.state & packet::rsModified) || !isBlobType(p.fields[f].type))
                continue;
            // Follow the chain back to the version that holds the value.
            std::size_t from = replaced[i];
            // Walks back along the chain to the first older version whose bit for f is clear or
            // missing, and copies its value if it has one. If no such version is found within
            // count steps, the value stays null.
            for (std::size_t steps = 0; from != SIZE_MAX && steps < count; ++steps) {
                const packet::Row &older = p.rows[from];
                if (f >= older.notChanged.size() || !older.notChanged.testBit(f)) {
                    if (std::size_t(f) < older.values.size())
                        row.values[f] = older.values[f];
                    break;
                }
                from = replaced[from];
            }
        }
        // The values are resolved now, so the bits are dropped.
        row.notChanged.clear();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The type word is set explicitly instead of being left at 0 for the writer to choose.
packet::Property logProperty(const QList<qint64> &triples)
{
    packet::Property changeLog;
    changeLog.name = u"CHANGE_LOG"_s;
    changeLog.typeWord = 0x00820004;
    changeLog.value = QVariant::fromValue(triples);
    return changeLog;
}

// Builds the triple (row, 0, ckInsert) for each inserted row; rows {2,5} give 2,0,4,5,0,4. Only
// the first property named CHANGE_LOG, in any case, is replaced or erased. If there is none,
// nothing is added.
void keepInsertsInLog(std::vector<packet::Property> &properties, const std::vector<std::size_t> &insertedRows)
{
    QList<qint64> log;
    log.reserve(qsizetype(insertedRows.size() * 3));
    for (const std::size_t row : insertedRows)
        log << qint64(row) << 0 << packet::ckInsert;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it->name.compare(u"CHANGE_LOG"_s, Qt::CaseInsensitive) != 0)
            continue;
        // erase invalidates `it`; the break right after it keeps the loop from using it.
        if (log.isEmpty())
            properties.erase(it);
        else
            it->value = QVariant::fromValue(log);
        break;
    }
}

// Copies fields and properties and takes the resolved rows. The numbers in `inserted` are 1-based
// positions in the new row order, which is the order the rebuilt log refers to.
packet::DataPacket withoutEarlierVersions(const packet::DataPacket &data)
{
    packet::DataPacket p;
    p.fields = data.fields;
    p.properties = data.properties;
    p.rows = currentRows(data);
    std::vector<std::size_t> inserted;
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        packet::Row &row = p.rows[i];
        // A row with the inserted bit becomes plain inserted even if other bits were set; every
        // other row becomes unchanged.
        row.state = row.state & packet::rsInserted ? packet::rsInserted : packet::rsUnchanged;
        if (row.state == packet::rsInserted)
            inserted.push_back(i + 1);
    }
    keepInsertsInLog(p.properties, inserted);
    return p;
}
