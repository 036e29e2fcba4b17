// Dataset-file speed: the binary packet codec and the container against bare zlib on a ~10 MB
// packet (36,000 rows of 45 fields).
#include "BinaryPacket.h"
#include "CompressDataU.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

constexpr int kRows = 36000;

// Builds 45 fields: 15 integers; ten floating columns, of which those at 0, 3, 6 and 9 are
// currency; 16 strings sized 20 to 155 (20 + 9i); and four memos. Each row fills its values in
// that same order.
packet::DataPacket makePacket()
{
    using enum TFieldType;
    packet::DataPacket p;
    const auto add = [&](const QString &name, TFieldType type, int size = 0) {
        packet::Field f;
        f.name = name;
        f.type = type;
        f.size = size;
        p.fields.push_back(f);
    };
    for (int i = 0; i < 15; ++i)
        add(QStringLiteral("INT_%1").arg(i), ftInteger);
    for (int i = 0; i < 10; ++i)
        add(QStringLiteral("FLOAT_%1").arg(i), i % 3 ? ftFloat : ftCurrency);
    for (int i = 0; i < 16; ++i)
        add(QStringLiteral("TEXT_%1").arg(i), ftString, 20 + i * 9);
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("MEMO_%1").arg(i), ftMemo);

    static const QString words[] = {
        QStringLiteral(u"Σύριγγα"), QStringLiteral("10ml"), QStringLiteral(u"γάντια"), QStringLiteral("latex"),
        QStringLiteral(u"τεμ."), QStringLiteral("CE"), QStringLiteral(u"αποστειρωμένο"), QStringLiteral("No 7"),
        QStringLiteral(u"συσκευασία"), QStringLiteral("100"), QStringLiteral(u"Ελλάδα"), QStringLiteral("A-12")};
    QRandomGenerator random(7);
    p.rows.resize(kRows);
    for (int r = 0; r < kRows; ++r) {
        auto &values = p.rows[r].values;
        values.reserve(p.fields.size());
        for (int i = 0; i < 15; ++i)
            values.emplace_back(qint64(i < 3 ? r * (i + 1) : int(random.bounded(100000))));
        for (int i = 0; i < 10; ++i)
            values.emplace_back(double(random.bounded(1000000)) / 100.0);
        for (int i = 0; i < 16; ++i) {
            // An n of 0 leaves the cell null. Otherwise n words, each with a trailing space, are
            // joined, and the truncate drops the last space and clips to the field size: for
            // column 0 (size 20), words of 14 and 11 characters make 25, trimmed to 24 and then to
            // 20.
            const int n = int(random.bounded(3));
            if (n == 0) {
                values.emplace_back();
                continue;
            }
            QString text;
            for (int w = 0; w < n; ++w)
                text += words[random.bounded(12)] + u' ';
            text.truncate(std::min<qsizetype>(text.size() - 1, 20 + i * 9));
            values.emplace_back(text);
        }
        // Only the memo column equal to r % 10 gets text, so rows whose r % 10 is 0 to 3 carry one
        // memo and six rows in ten carry none.
        for (int i = 0; i < 4; ++i)
            values.emplace_back(r % 10 == i ? QVariant(QStringLiteral(u"Παρατηρήσεις για τη γραμμή %1: παράδοση εντός 30 ημερών.").arg(r))
                                            : QVariant());
    }
    return p;
}

// Function-local statics build the packet, its bytes and the compressed container once, on first
// use, and each benchmark reaches them outside its timed loop.
const packet::DataPacket &packetData()
{
    static const packet::DataPacket p = makePacket();
    return p;
}

const QByteArray &packetBytes()
{
    static const QByteArray bytes = writeBinaryPacket(packetData());
    return bytes;
}

const QByteArray &compressedBytes()
{
    static const QByteArray compressed = [] {
        QByteArray c;
        CompressPacket(packetBytes(), c, clFastest);
        return c;
    }();
    return compressed;
}

void BM_WriteBinaryPacket(benchmark::State &state)
{
    const auto &p = packetData();
    for (auto _ : state)
        benchmark::DoNotOptimize(writeBinaryPacket(p));
    // Throughput in every benchmark is counted in uncompressed packet bytes, so the MB/s of saves,
    // loads and bare zlib compare directly.
    state.SetBytesProcessed(state.iterations() * packetBytes().size());
}

// The packets read are freed outside the timing: a load's cost is producing the packet.
void BM_ReadBinaryPacket(benchmark::State &state)
{
    const QByteArray &bytes = packetBytes();
    for (auto _ : state) {
        auto p = readBinaryPacket(bytes);
        benchmark::DoNotOptimize(p);
        state.PauseTiming();
        p = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ContainerSave_CompressPacket(benchmark::State &state)
{
    const QByteArray &bytes = packetBytes();
    // dest is reused across iterations; the ratio counter reads the size the last compression left
    // in it.
    QByteArray dest;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressPacket(bytes, dest, clFastest));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["packetMB"] = bytes.size() / 1e6;
    state.counters["ratio%"] = double(dest.size()) / bytes.size() * 100;
}

void BM_ContainerSave_Bare_compress2(benchmark::State &state)
{
    const QByteArray &bytes = packetBytes();
    // compressBound sizes the buffer for zlib's worst case, and level 1 is zlib's fastest level.
    QByteArray dest(qsizetype(compressBound(uLong(bytes.size()))), '\0');
    for (auto _ : state) {
        // compress2 replaces length with the number of bytes it wrote, so length is reset to the
        // buffer size on each pass.
        uLongf length = uLongf(dest.size());
        compress2(reinterpret_cast<Bytef *>(dest.data()), &length, reinterpret_cast<const Bytef *>(bytes.constData()),
                  uLong(bytes.size()), 1);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ContainerSave_WithPacketWrite(benchmark::State &state)
{
    const auto &p = packetData();
    QByteArray dest;
    // Unlike the save above, the packet is written from its fields and rows inside the timed loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressPacket(writeBinaryPacket(p), dest, clFastest));
    state.SetBytesProcessed(state.iterations() * packetBytes().size());
}

void BM_ContainerLoad_DecompressAndRead(benchmark::State &state)
{
    const QByteArray &compressed = compressedBytes();
    for (auto _ : state) {
        // A new buffer on each iteration, so every load starts from an empty one.
        QByteArray bytes;
        DecompressPacket(compressed, bytes);
        auto p = readBinaryPacket(bytes);
        benchmark::DoNotOptimize(p);
        state.PauseTiming();
        p = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * packetBytes().size());
}

void BM_ContainerLoad_DecompressOnly(benchmark::State &state)
{
    const QByteArray &compressed = compressedBytes();
    // Here bytes is kept across iterations, unlike in the full load.
    QByteArray bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecompressPacket(compressed, bytes));
    state.SetBytesProcessed(state.iterations() * packetBytes().size());
}

void BM_ContainerLoad_Bare_uncompress(benchmark::State &state)
{
    const QByteArray &compressed = compressedBytes();
    // Sized to the packet so uncompress has room for the whole output.
    QByteArray bytes(packetBytes().size(), '\0');
    for (auto _ : state) {
        uLongf length = uLongf(bytes.size());
        // The input passed to uncompress stops four bytes short of the container's end.
        uncompress(reinterpret_cast<Bytef *>(bytes.data()), &length, reinterpret_cast<const Bytef *>(compressed.constData()),
                   uLong(compressed.size() - 4));
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * packetBytes().size());
}

} // namespace

BENCHMARK(BM_WriteBinaryPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinaryPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerSave_CompressPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerSave_Bare_compress2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerSave_WithPacketWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerLoad_DecompressAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerLoad_DecompressOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerLoad_Bare_uncompress)->Unit(benchmark::kMillisecond);
