/*
 * Packs a whole buffer, or a series of pieces, into one zlib-format deflate stream followed by a
 * 4-byte little-endian count of the uncompressed bytes, and unpacks that form again.
 * CompressPacket and TPacketCompressor use the same deflate settings and the same output-growing
 * loop, so both write that layout. DecompressPacket reads the count from the last 4 bytes first
 * and uses it to bound and size its output. zlib failures are raised as EFileError through
 * zlibError, and too large an input as EDatabaseError.
 */
#include "CompressDataU.h"

#include "Errors.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// zlib takes at most 4 GB per call; feed it in smaller slices.
constexpr qint64 kSlice = qint64(1) << 30;
// Deflate never expands data more than about 1032:1; a recorded length beyond that is a lie.
constexpr qint64 kMaxInflateRatio = 1040;

// Uses the message zlib left in the stream; when there is none, it falls back to zlib's generic
// text for the return code.
[[noreturn]] void zlibError(const char *what, int code, const z_stream &stream)
{
    QString detail = QString::fromLatin1(stream.msg ? stream.msg : zError(code));
    throw EFileError(QStringLiteral("Σφάλμα: %1 (%2)").arg(QString::fromUtf8(what), detail));
}

} // namespace

int zlibLevel(TCompressionLevel level)
{
    switch (level) {
    case clNone: return 0;
    case clFastest: return 1;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: return 9;
    }
    // Reached only for a value outside the four enumerators, which then compresses at level 1.
    return 1;
}

qint64 TFreeStream::read(void *buffer, qint64 count)
{
    // Copies at most what lies between the position and the end. A negative count, or a position
    // already past the end, gives 0. With size 10, position 8 and count 5, 2 bytes are copied.
    const qint64 n = std::clamp<qint64>(m_size - m_position, 0, std::max<qint64>(count, 0));
    if (n > 0)
        std::memcpy(buffer, m_data + m_position, size_t(n));
    m_position += n;
    return n;
}

qint64 TFreeStream::seek(qint64 offset, Origin origin)
{
    const qint64 base = origin == soBeginning ? 0 : origin == soCurrent ? m_position : m_size;
    // The position is kept at 0 or above but may pass the end, where reads then return 0.
    m_position = std::max<qint64>(0, base + offset);
    return m_position;
}

double CompressPacket(const QByteArray &source, QByteArray &dest, TCompressionLevel level)
{
    dest.clear();
    if (source.isEmpty())
        return 0;
    TFreeStream in(source);
    const qint64 length = in.size();
    // The trailer holds the length in 32 bits, so a larger source could not be recorded.
    if (length > 0xFFFFFFFFll)
        throw EDatabaseError(QStringLiteral("Σφάλμα: πακέτο δεδομένων %1 byte είναι πολύ μεγάλο για συμπίεση").arg(length));

    z_stream z{};
    // Window bits 15 select the zlib wrapper, with its header and Adler-32 check, rather than raw
    // deflate or gzip.
    if (int rc = deflateInit2(&z, zlibLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY); rc != Z_OK)
        zlibError("η συμπίεση δεν ξεκινά", rc, z);
    QByteArray out;
    // Starts from the deflate bound of the first slice, capped at one slice, plus 4 bytes kept for
    // the length trailer.
    out.resize(qsizetype(std::min<quint64>(deflateBound(&z, uLong(std::min<qint64>(length, kSlice))), quint64(kSlice))) + 4);
    qint64 produced = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // zlib's avail_in is 32 bits wide, so the source is handed over one slice at a time, each
        // only after zlib has taken the one before.
        if (z.avail_in == 0 && in.position() < length) {
            const qint64 slice = std::min(length - in.position(), kSlice);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data() + in.position()));
            z.avail_in = uInt(slice);
            in.seek(slice, TFreeStream::soCurrent);
        }
        if (produced == out.size())
            out.resize(out.size() + std::max<qsizetype>(out.size() / 2, 64 * 1024));
        z.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        z.avail_out = uInt(std::min<qint64>(out.size() - produced, kSlice));
        const uInt before = z.avail_out;
        // Z_FINISH is asked for only once the last slice has been handed over; finishing earlier
        // would end the stream before all the input was read.
        rc = deflate(&z, in.position() < length ? Z_NO_FLUSH : Z_FINISH);
        produced += before - z.avail_out;
        // Z_BUF_ERROR only means no progress was possible on this call, such as a full output,
        // which the next pass enlarges.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            deflateEnd(&z);
            zlibError("η συμπίεση απέτυχε", rc, z);
        }
    }
    deflateEnd(&z);
    out.resize(qsizetype(produced + 4));
    qToLittleEndian(quint32(length), out.data() + produced);
    dest = std::move(out);
    // The result counts the trailer: 1000 bytes that compress to 296 give a 300-byte dest and
    // 30.0.
    return double(dest.size()) / double(length) * 100.0;
}

struct TPacketCompressor::Stream {
    z_stream z{};
};

TPacketCompressor::TPacketCompressor(TCompressionLevel level) : m_stream(std::make_unique<Stream>())
{
    if (int rc = deflateInit2(&m_stream->z, zlibLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY); rc != Z_OK)
        zlibError("η συμπίεση δεν ξεκινά", rc, m_stream->z);
    m_out.resize(64 * 1024);
}

TPacketCompressor::~TPacketCompressor()
{
    deflateEnd(&m_stream->z);
}

// Feeds whatever Add left in avail_in and grows m_out as CompressPacket does. With Z_NO_FLUSH it
// returns once zlib has taken all the input; with Z_FINISH it returns once the stream has ended.
void TPacketCompressor::run(int flush)
{
    z_stream &z = m_stream->z;
    int rc = Z_OK;
    // Until the input is taken (or, finishing, until the stream ends).
    while (flush == Z_FINISH ? rc != Z_STREAM_END : z.avail_in > 0) {
        if (m_produced == m_out.size())
            m_out.resize(m_out.size() + std::max<qsizetype>(m_out.size() / 2, 64 * 1024));
        z.next_out = reinterpret_cast<Bytef *>(m_out.data() + m_produced);
        z.avail_out = uInt(std::min<qint64>(m_out.size() - m_produced, kSlice));
        const uInt before = z.avail_out;
        rc = deflate(&z, flush);
        m_produced += before - z.avail_out;
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            zlibError("η συμπίεση απέτυχε", rc, z);
    }
}

void TPacketCompressor::Add(const char *data, qint64 size)
{
    z_stream &z = m_stream->z;
    while (size > 0) {
        const qint64 slice = std::min(size, kSlice);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = uInt(slice);
        run(Z_NO_FLUSH);
        data += slice;
        size -= slice;
        m_length += slice;
    }
    // Checked after the whole piece is taken, since m_length is the running total over every Add
    // call.
    if (m_length > 0xFFFFFFFFll)
        throw EDatabaseError(QStringLiteral("Σφάλμα: πακέτο δεδομένων %1 byte είναι πολύ μεγάλο για συμπίεση").arg(m_length));
}

QByteArray TPacketCompressor::Finish()
{
    run(Z_FINISH);
    m_out.resize(qsizetype(m_produced + 4));
    qToLittleEndian(quint32(m_length), m_out.data() + m_produced);
    return std::move(m_out);
}

double DecompressPacket(const QByteArray &source, QByteArray &dest)
{
    dest.clear();
    if (source.isEmpty())
        return 0;
    TFreeStream in(source);
    // Anything shorter than the 4-byte trailer plus a 2-byte zlib header cannot be a packet.
    if (in.size() < 4 + 2)
        throw EFileError(QStringLiteral("Σφάλμα: τα συμπιεσμένα δεδομένα είναι πολύ λίγα (%1 byte)").arg(in.size()));
    quint32 recorded = 0;
    in.seek(-4, TFreeStream::soEnd);
    in.read(&recorded, 4);
    const qint64 length = qFromLittleEndian(recorded);
    if (length == 0)
        throw EFileError(QStringLiteral("Σφάλμα: τα συμπιεσμένα δεδομένα δηλώνουν μήκος 0"));
    // The ratio uses the whole source, trailer included.
    const double ratio = double(in.size()) / double(length) * 100.0;
    // A 100-byte source may declare at most 104000 bytes; anything more is refused before any
    // output is reserved.
    if (length > in.size() * kMaxInflateRatio)
        throw EFileError(QStringLiteral("Σφάλμα: τα συμπιεσμένα δεδομένα δηλώνουν %1 byte, περισσότερα από όσα χωρούν σε %2 byte")
                             .arg(length).arg(in.size()));

    z_stream z{};
    if (int rc = inflateInit2(&z, 15); rc != Z_OK)
        zlibError("η αποσυμπίεση δεν ξεκινά", rc, z);
    // The output grows as inflate produces it: a lying length costs no more than the real data.
    QByteArray out;
    // Starts at four times the source or 64 KiB, whichever is larger, but never beyond the
    // declared length; the loop doubles it under the same cap.
    out.resize(qsizetype(std::min<qint64>(length, std::max<qint64>(64 * 1024, in.size() * 4))));
    qint64 produced = 0;
    qint64 consumed = 0;
    const qint64 inputSize = in.size();
    while (produced < length) {
        if (produced == out.size())
            out.resize(qsizetype(std::min<qint64>(length, out.size() * 2)));
        if (z.avail_in == 0) {
            const qint64 slice = std::min(inputSize - consumed, kSlice);
            // Running out of input before the declared length has been produced means the data is
            // cut short.
            if (slice == 0) {
                inflateEnd(&z);
                throw EFileError(QStringLiteral("Σφάλμα: τα συμπιεσμένα δεδομένα τελειώνουν πρόωρα (%1 από %2 byte)").arg(produced).arg(length));
            }
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data() + consumed));
            z.avail_in = uInt(slice);
            consumed += slice;
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        z.avail_out = uInt(std::min<qint64>(out.size() - produced, kSlice));
        const uInt before = z.avail_out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += before - z.avail_out;
        // The stream ended with fewer bytes than the trailer declared, so the trailer and the data
        // disagree.
        if (rc == Z_STREAM_END && produced < length) {
            inflateEnd(&z);
            throw EFileError(QStringLiteral("Σφάλμα: τα συμπιεσμένα δεδομένα έχουν %1 byte, ενώ το δηλωμένο μήκος είναι %2")
                                 .arg(produced).arg(length));
        }
        // Z_BUF_ERROR with no input left only means inflate needs more, which the next pass
        // supplies or reports as truncation.
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_in == 0)) {
            inflateEnd(&z);
            zlibError("τα συμπιεσμένα δεδομένα είναι κατεστραμμένα", rc, z);
        }
    }
    inflateEnd(&z);
    out.resize(qsizetype(length));
    dest = std::move(out);
    return ratio;
}
