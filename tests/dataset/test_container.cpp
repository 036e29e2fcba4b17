// The compressed container and dataset files: CompressPacket/DecompressPacket, the file layout,
// the fallback to plain packets, whole-or-nothing saves and the rows a dataset shows.
#include "BinaryPacket.h"
#include "CompressDataU.h"
#include "DataFiles.h"
#include "Errors.h"
#include "PacketFormat.h"
#include "PacketPrefetch.h"
#include "PacketTestUtil.h"
#include "Samples.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <mutex>
#include <thread>

using namespace packettest;
using namespace Qt::StringLiterals;
using packet::DataPacket;

namespace {

// Three rows test what a round trip must keep apart: the first has every value and a memo built up
// past 100 KB, the second has nulls after its ID, and the third has a null ID with empty strings
// and a zero price, so null and empty can be told apart.
DataPacket memoPacket()
{
    DataPacket p;
    p.fields = {field("ID", TFieldType::ftInteger), field("DESCR", TFieldType::ftString, 40),
                field("NOTES", TFieldType::ftMemo), field("PRICE", TFieldType::ftCurrency)};
    // The loop adds numbered lines until the memo holds at least 102400 characters, so it always
    // ends a little past that size.
    QString longMemo;
    for (int i = 0; longMemo.size() < 100 * 1024; ++i)
        longMemo += QStringLiteral(u"Γραμμή %1 του σημειώματος.\r\n").arg(i);
    p.rows = {packet::Row{0, packettest::values({qint64(1), QStringLiteral(u"Πρώτο"), longMemo, 12.5}), {}},
              packet::Row{0, packettest::values({qint64(2), QVariant(), QVariant(), QVariant()}), {}},
              packet::Row{0, packettest::values({QVariant(), QString(), QString(), 0.0}), {}}};
    return p;
}

// An empty source does not leave the old contents in dest: both directions clear it and return a
// ratio of 0.
TEST(CompressPacket, EmptySourceGivesEmptyDestAndZero)
{
    QByteArray dest("old");
    EXPECT_EQ(CompressPacket(QByteArray(), dest, clFastest), 0.0);
    EXPECT_TRUE(dest.isEmpty());
    dest = "old";
    EXPECT_EQ(DecompressPacket(QByteArray(), dest), 0.0);
    EXPECT_TRUE(dest.isEmpty());
}

// At each level the ratio is the compressed size over the source size times 100, so 500 bytes from
// 2000 gives 25. DecompressPacket reports the same figure. The output is a zlib stream followed by
// the source length in four little-endian bytes.
TEST(CompressPacket, AllLevelsRoundTrip)
{
    const QByteArray source = writeBinaryPacket(memoPacket());
    const struct {
        TCompressionLevel level;
        // clNone and clFastest are expected to give the same second header byte, so the level
        // cannot be told from the header alone.
        unsigned char headerByte;   // second zlib header byte
    } cases[] = {{clNone, 0x01}, {clFastest, 0x01}, {clDefault, 0x9C}, {clMax, 0xDA}};
    for (const auto &c : cases) {
        QByteArray compressed;
        const double ratio = CompressPacket(source, compressed, c.level);
        EXPECT_DOUBLE_EQ(ratio, double(compressed.size()) / source.size() * 100);
        EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x78);
        EXPECT_EQ(static_cast<unsigned char>(compressed[1]), c.headerByte);
        EXPECT_EQ(qFromLittleEndian<quint32>(compressed.constData() + compressed.size() - 4), quint32(source.size()));
        QByteArray back;
        EXPECT_DOUBLE_EQ(DecompressPacket(compressed, back), double(compressed.size()) / source.size() * 100);
        EXPECT_TRUE(back == source);
        // At clNone the data is stored without deflating, and the block framing and trailing
        // length make the output larger than the source.
        if (c.level == clNone) {
            EXPECT_GT(compressed.size(), source.size());
        }
    }
}

// A saved file is the 21-character magic text, one zlib stream and a four-byte little-endian
// packet length. The stream is inflated by hand to check that it ends exactly where the length
// begins.
TEST(Container, FileLayout)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cdsProsforesD"));
    const DataPacket p = memoPacket();
    savePacketFile(path, p, clFastest);
    const QByteArray file = readAll(path);
    const QByteArray packetBytes = writeBinaryPacket(p);
    ASSERT_GT(file.size(), 27);
    EXPECT_TRUE(file.startsWith(QByteArray("Orvel Compressed Data\x78\x01")));
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + file.size() - 4), quint32(packetBytes.size()));
    // File length = N + 25, N being exactly one zlib stream.
    const QByteArray stream = file.mid(21, file.size() - 25);
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    // The buffer is exactly the packet's size and Z_FINISH must reach Z_STREAM_END. With total_in
    // equal to the slice size, this shows there are no spare bytes on either side of the stream.
    QByteArray out(packetBytes.size(), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.total_in, uLong(stream.size()));
    inflateEnd(&z);
    EXPECT_TRUE(out == packetBytes);

    // Starting from Xml proves that loadPacketFile writes the format it found.
    PacketFormat format = PacketFormat::Xml;
    const DataPacket read = loadPacketFile(path, &format);
    EXPECT_EQ(format, PacketFormat::Container);
    expectSameTable(read, p);   // nulls, empty strings and the 100 KB memo survive
}

// Files without the magic are identified by their content. A plain binary save is byte for byte
// what writeBinaryPacket returns.
TEST(Container, PlainPacketsLoadThroughTheFallback)
{
    QTemporaryDir dir;
    const DataPacket p = memoPacket();
    const QString binary = dir.filePath(QStringLiteral("binary")), xml = dir.filePath(QStringLiteral("xml"));
    savePlainBinaryFile(binary, p);
    savePlainXmlFile(xml, p);
    // Preset to Container, so each later value proves the loader set it.
    PacketFormat format = PacketFormat::Container;
    expectSameTable(loadPacketFile(binary, &format), p);
    EXPECT_EQ(format, PacketFormat::Binary);
    expectSameTable(loadPacketFile(xml, &format), p);
    EXPECT_EQ(format, PacketFormat::Xml);
    EXPECT_TRUE(readAll(binary) == writeBinaryPacket(p));
}

// The magic is compared with its exact letter case. Any other spelling is read as a plain packet,
// and compressed bytes placed after it fail with EFileError.
TEST(Container, MagicDifferingInLetterCaseIsAPlainPacket)
{
    QByteArray compressed;
    CompressPacket(writeBinaryPacket(memoPacket()), compressed, clFastest);
    for (const QByteArray &magic : {QByteArray("orvel compressed data"), QByteArray("ORVEL COMPRESSED DATA"),
                                    QByteArray("Orvel Compressed data")}) {
        EXPECT_THROW(readPacketBytes(magic + compressed), EFileError) << magic.toStdString();
    }
    // With a plain packet after the lower-case text the fallback reads it as XML.
    const QByteArray xml = "  <?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                           "<FIELD attrname=\"orvel\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA>"
                           "<ROWDATA><ROW orvel=\"1\"/></ROWDATA></DATAPACKET>";
    PacketFormat format = PacketFormat::Container;
    EXPECT_EQ(readPacketBytes(xml, &format).rows.size(), 1u);
    EXPECT_EQ(format, PacketFormat::Xml);
}

// Each sample packet is decoded and then put in a container. Its decompressed bytes must equal the
// sample's, so the binary writer reproduces these packets exactly.
TEST(Container, SamplesRoundTripThroughTheContainer)
{
    const QStringList names = sampleNames(QStringLiteral("cds"));
    LYSSOR_REQUIRE_SAMPLES(!names.isEmpty(), samplesDir().toStdString(),
                           "the container round trip of the genuine sample packets");
    for (const QString &name : names) {
        const QByteArray bytes = sample(name, QStringLiteral("cds"));
        const QByteArray container = containerBytes(readBinaryPacket(bytes), clFastest);
        QByteArray back;
        // Dropping only the magic leaves the stream with its trailing length, which is the form
        // CompressPacket produces and DecompressPacket reads.
        DecompressPacket(container.sliced(kContainerMagicSize), back);
        EXPECT_TRUE(back == bytes) << name.toStdString();
    }
}

// Four kinds of save are refused here: a value the encoding cannot hold, a folder as the target, a
// missing parent folder and a read-only folder. After each one the earlier file keeps its bytes,
// and no temporary file is left beside it.
TEST(Container, SaveIsWholeOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cdsSupplier"));
    savePacketFile(path, memoPacket(), clFastest);
    const QByteArray before = readAll(path);

    DataPacket refused = memoPacket();
    // The 40-character string field gets Cyrillic text, which both the container save and the
    // plain binary save refuse with EDatabaseError.
    refused.rows[0].values[1] = QStringLiteral(u"Привет");
    EXPECT_THROW(savePacketFile(path, refused, clFastest), EDatabaseError);
    EXPECT_THROW(savePlainBinaryFile(path, refused), EDatabaseError);

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    EXPECT_THROW(savePacketFile(dir.filePath(QStringLiteral("folder")), memoPacket(), clFastest), EFileError);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    EXPECT_THROW(savePacketFile(dir.filePath(QStringLiteral("missing/cdsSupplier")), memoPacket(), clFastest), EFileError);

    // Root is not stopped by permission bits, so the read-only case only holds for other users.
    if (geteuid() != 0) {
        // A read-only folder refuses the temporary file; the old file stays.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_THROW(savePacketFile(path, DataPacket(memoPacket()), clMax), EFileError);
        // Write permission is restored so the folder can be listed below and removed with the
        // temporary directory.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_TRUE(readAll(path) == before);
    // Only the original file remains, which shows that none of the failed saves left a temporary
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cdsSupplier")});
}

// The EFileError for a missing file must name the file in its message.
TEST(DataFiles, MissingFileNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cdsNothing"));
    try {
        loadPacketFile(path);
        FAIL();
    } catch (const EFileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cdsNothing")));
    }
}

// Seven rows in assorted states and a CHANGE_LOG property. Applying the log must leave three
// current rows: row 5 in row 1's place, row 2, and inserted row 4. The other rows are hidden: row
// 6 is marked inserted and deleted, and row 7 is unused.
TEST(DataFiles, CurrentRowsApplyTheChangeLog)
{
    DataPacket p;
    p.fields = {field("ID", TFieldType::ftInteger), field("NOTE", TFieldType::ftMemo), field("N", TFieldType::ftInteger)};
    QBitArray blobSame(3);
    blobSame.setBit(1);
    QBitArray numberSame(3);
    numberSame.setBit(2);
    p.rows = {
        packet::Row{packet::rsOriginal, packettest::values({qint64(1), QStringLiteral("one"), qint64(10)}), {}},        // 1: replaced by 3
        packet::Row{0, packettest::values({qint64(2), QStringLiteral("two"), qint64(20)}), {}},                          // 2
        packet::Row{packet::rsModified | packet::rsOriginal, packettest::values({qint64(11), QVariant(), qint64(11)}), blobSame},   // 3: replaced by 5
        packet::Row{packet::rsInserted, packettest::values({qint64(4), QStringLiteral("four"), QVariant()}), numberSame}, // 4
        packet::Row{packet::rsModified, packettest::values({qint64(12), QVariant(), qint64(12)}), blobSame},             // 5
        packet::Row{packet::rsInserted | packet::rsDeleted, packettest::values({qint64(6), QVariant(), QVariant()}), {}}, // 6
        packet::Row{packet::rsUnused, packettest::values({qint64(7), QVariant(), QVariant()}), {}},                       // 7
    };
    p.properties = {{QStringLiteral("CHANGE_LOG"), packet::format::twUInt32Array,
                     QVariant::fromValue(QList<qint64>{3, 1, 8, 4, 0, 4, 5, 3, 8, 6, 0, 4, 6, 0, 2})}};
    // The packet goes through the binary writer and reader first, so the log and the not-changed
    // bits are checked as they come back from encoding.
    const auto rows = currentRows(readBinaryPacket(writeBinaryPacket(p)));
    ASSERT_EQ(rows.size(), 3u);
    // Row 5 has the NOTE bit set in its not-changed mask, so its memo falls back through row 3 to
    // the "one" of row 1.
    EXPECT_EQ(rows[0].values[0].toVariant().toLongLong(), 12);   // the edited row keeps the first row's place
    EXPECT_EQ(rows[0].values[1].toVariant().toString(), QStringLiteral("one"));
    EXPECT_EQ(rows[1].values[0].toVariant().toLongLong(), 2);
    EXPECT_EQ(rows[2].values[0].toVariant().toLongLong(), 4);
    // On a number field the same mark does not take an older value: there is none for an insert,
    // so it reads as null.
    EXPECT_FALSE(rows[2].values[2].isValid());        // not changed on a non-blob reads as null
    for (const auto &r : rows)
        EXPECT_TRUE(r.notChanged.isEmpty());
}

// TFreeStream reads over a buffer it never changes. read returns what it actually got, so seeking
// to 2 before the end at position 8 gives 2 bytes, a write returns 0, and a read at the end gives
// 0.
TEST(TFreeStream, ReadsSeeksAndIgnoresWrites)
{
    const QByteArray buffer("0123456789");
    TFreeStream s(buffer);
    char out[4] = {};
    EXPECT_EQ(s.read(out, 4), 4);
    EXPECT_EQ(QByteArray(out, 4), QByteArray("0123"));
    EXPECT_EQ(s.seek(-2, TFreeStream::soEnd), 8);
    EXPECT_EQ(s.read(out, 4), 2);
    EXPECT_EQ(s.write("xx", 2), 0);
    EXPECT_EQ(buffer, QByteArray("0123456789"));
    EXPECT_EQ(s.read(out, 4), 0);
}

} // namespace

// Files decoded ahead on a second thread come back as loading them here would: the same packets,
// the same errors, each where it is taken; a file taken again or not in the list is read anew.
TEST(PacketPrefetch, GivesEachFileItsPacketOrItsErrorWhereTaken)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"cdsGood"_s), missing = dir.filePath(u"cdsMissing"_s),
                  damaged = dir.filePath(u"cdsDamaged"_s), other = dir.filePath(u"cdsOther"_s);
    savePacketFile(good, memoPacket());
    savePacketFile(other, memoPacket());
    const DataPacket packet = loadPacketFile(good);
    // With the magic in front, the text is treated as a container and fails to inflate.
    ASSERT_TRUE(writeFile(damaged, QByteArray(kContainerMagic, kContainerMagicSize) + "not deflated"));
    {
        // Errors are not thrown here at construction. Each file's error comes out of the Take for
        // that file.
        TPacketPrefetch ahead({good, missing, damaged});
        EXPECT_TRUE(ahead.Take(good) == packet);
        EXPECT_THROW(ahead.Take(missing), EFileError);
        EXPECT_THROW(ahead.Take(damaged), EFileError);
        EXPECT_TRUE(ahead.Take(good) == packet);    // taken again: read anew
        EXPECT_TRUE(ahead.Take(other) == packet);   // not in the list
    }
    // Given up before its files are taken, it stops and waits for its thread.
    TPacketPrefetch unused({good, good, good});
}

// What is handed back is freed on the second thread, all of it by the end; without a second
// thread, at once.
TEST(PacketPrefetch, FreesWhatIsDiscardedOnItsThread)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(u"cdsGood"_s);
    savePacketFile(good, memoPacket());
    // Deleters run on the prefetch thread while the test thread also frees objects, so the list of
    // thread ids is only changed under the mutex.
    std::vector<std::thread::id> freedOn;
    std::mutex freeing;
    const auto tracked = [&] {
        return std::shared_ptr<void>(new int, [&](void *p) {
            delete static_cast<int *>(p);
            const std::scoped_lock lock(freeing);
            freedOn.push_back(std::this_thread::get_id());
        });
    };
    {
        TPacketPrefetch ahead({good, good});
        ahead.Take(good);
        for (int i = 0; i < 50; ++i)
            ahead.Discard(tracked());
    }
    // All 50 objects are freed once the prefetcher's scope has closed, and none of them on the
    // test thread.
    ASSERT_EQ(freedOn.size(), 50u);
    for (const std::thread::id id : freedOn)
        EXPECT_NE(id, std::this_thread::get_id());
    // With an empty list of files there is no second thread, so the deleter runs at once on the
    // caller's thread.
    TPacketPrefetch none({});
    none.Discard(tracked());
    ASSERT_EQ(freedOn.size(), 51u);
    EXPECT_EQ(freedOn.back(), std::this_thread::get_id());
}
