#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

// The packet compressor of the dataset files: one zlib stream followed by the uncompressed
// length (4 bytes, little-endian). A dataset file is the 21-byte magic text followed by that.

enum TCompressionLevel { clNone, clFastest, clDefault, clMax };   // zlib 0, 1, -1 (6), 9

inline constexpr char kContainerMagic[] = "Orvel Compressed Data";
inline constexpr int kContainerMagicSize = sizeof(kContainerMagic) - 1;

// The zlib level of a compression level.
int zlibLevel(TCompressionLevel level);

// dest = zlib stream of source + its length; returns dest size in per cent of the source size.
// An empty source leaves dest empty and returns 0.
double CompressPacket(const QByteArray &source, QByteArray &dest, TCompressionLevel level);

// CompressPacket a piece at a time, for a packet that is never whole in memory: the pieces added
// in order give the bytes CompressPacket gives for them joined. Not for clNone, whose stored
// blocks depend on how the input arrives.
class TPacketCompressor {
public:
    explicit TPacketCompressor(TCompressionLevel level);
    ~TPacketCompressor();
    TPacketCompressor(const TPacketCompressor &) = delete;
    TPacketCompressor &operator=(const TPacketCompressor &) = delete;

    void Add(const char *data, qint64 size);
    // The compressed stream and its length; nothing may be added after.
    QByteArray Finish();

private:
    void run(int flush);
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    QByteArray m_out;
    qint64 m_produced = 0;
    qint64 m_length = 0;
};

// dest = the packet CompressPacket compressed; returns the source size in per cent of the
// uncompressed size. An empty source leaves dest empty and returns 0. Damaged data throws
// EFileError.
double DecompressPacket(const QByteArray &source, QByteArray &dest);

// A read-only stream over a buffer it does not own; writing does nothing and reports 0 bytes.
class TFreeStream {
public:
    enum Origin { soBeginning, soCurrent, soEnd };

    TFreeStream(const char *data, qint64 size) : m_data(data), m_size(data ? size : 0) {}
    explicit TFreeStream(const QByteArray &buffer) : TFreeStream(buffer.constData(), buffer.size()) {}

    qint64 read(void *buffer, qint64 count);
    qint64 write(const void *, qint64) { return 0; }
    qint64 seek(qint64 offset, Origin origin);
    qint64 position() const { return m_position; }
    qint64 size() const { return m_size; }
    const char *data() const { return m_data; }

private:
    const char *m_data;
    qint64 m_size;
    qint64 m_position = 0;
};
