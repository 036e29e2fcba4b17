// The compact record value. Text and bytes keep the reference that a QString or QByteArray holds
// on its buffer: the buffer's header and the length are kept, and the characters are found at
// the start of the buffer again. A string whose characters start elsewhere in its buffer (a
// front was cut off in place) is copied once to a buffer of its own.
#include "RecordValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <type_traits>

namespace {

using TextData = QTypedArrayData<char16_t>;
using BytesData = QTypedArrayData<char>;

// Where a buffer's characters begin, found from its header alone; only a string whose data pointer
// equals this is stored by header.
template <class Data>
auto *bufferStart(QArrayData *header)
{
    return Data::dataStart(header, alignof(typename Data::AlignmentDummy));
}

// A string over a buffer whose reference stays with the value: copying it takes a reference of
// its own, and it gives none back when it goes.
template <class String, class Char>
class TBorrowed {
    using Pointer = typename String::DataPointer;
    using Data = QTypedArrayData<Char>;

public:
    // Wraps the header without taking a reference, so the buffer's count is not raised.
    TBorrowed(QArrayData *header, qsizetype length)
        : m_string(Pointer(static_cast<Data *>(header), bufferStart<Data>(header), length))
    {
    }
    TBorrowed(const TBorrowed &) = delete;
    // Nulling the header before the string's destructor runs keeps the reference, which belongs to
    // the value, from being dropped.
    ~TBorrowed() { m_string.data_ptr().d = nullptr; }
    const String &get() const { return m_string; }

private:
    String m_string;
};

} // namespace

// Both words are zeroed first, so a return that sets no kind leaves a null value.
void TRecordValue::assign(const QVariant &value, QVariant *owner)
{
    m_word = 0;
    m_meta = 0;
    // The type and null mark are read in place: this runs for every value a table takes.
    const QVariant::Private &held = value.data_ptr();
    // A QVariant with no type (an invalid one) becomes the null kind.
    if (!held.typeInterface())
        return;
    if (!held.is_null) {
        switch (held.typeId()) {
        case QMetaType::Int:
            // An int is widened with its sign, and toVariant narrows it back to int.
            m_word = quint64(qint64(*static_cast<const int *>(value.constData())));
            set(Kind::Int);
            return;
        case QMetaType::LongLong:
            m_word = quint64(*static_cast<const qint64 *>(value.constData()));
            set(Kind::LongLong);
            return;
        case QMetaType::ULongLong:
            m_word = *static_cast<const quint64 *>(value.constData());
            set(Kind::ULongLong);
            return;
        case QMetaType::Double:
            // The double's bits are copied unchanged, so NaN payloads and -0 come back as they
            // were.
            std::memcpy(&m_word, value.constData(), sizeof(double));
            set(Kind::Double);
            return;
        case QMetaType::Bool:
            m_word = *static_cast<const bool *>(value.constData()) ? 1 : 0;
            set(Kind::Bool);
            return;
        case QMetaType::QDate:
            m_word = quint64(static_cast<const QDate *>(value.constData())->toJulianDay());
            set(Kind::Date);
            return;
        case QMetaType::QTime: {
            const QTime &time = *static_cast<const QTime *>(value.constData());
            // An invalid time is boxed so that toVariant gives back the same invalid QTime.
            if (!time.isValid())
                break;
            m_word = quint64(time.msecsSinceStartOfDay());
            set(Kind::Time);
            return;
        }
        case QMetaType::QDateTime: {
            const QDateTime &dt = *static_cast<const QDateTime *>(value.constData());
            // Only valid UTC values fit a millisecond count; any other spec is boxed to keep it.
            if (!dt.isValid() || dt.timeSpec() != Qt::UTC)
                break;
            m_word = quint64(dt.toMSecsSinceEpoch());
            set(Kind::UtcDateTime);
            return;
        }
        case QMetaType::QString:
            // With an owner, the string's reference is taken over outright; if takeText refuses
            // (no buffer, or data past its start), the text is shared instead.
            if (!owner || !takeText(*static_cast<QString *>(owner->data())))
                assignShared<QString, TextData>(*static_cast<const QString *>(value.constData()), Kind::Text, Kind::RawText);
            return;
        case QMetaType::QByteArray:
            assignShared<QByteArray, BytesData>(*static_cast<const QByteArray *>(value.constData()), Kind::Bytes,
                                                Kind::RawBytes);
            return;
        default:
            break;
        }
    }
    // A typed null and every other type keep their QVariant.
    m_word = quint64(quintptr(new QVariant(value)));
    set(Kind::Boxed);
}

// Moves the string's reference into the value and leaves the string null; only a string whose
// characters begin its buffer qualifies, as the value keeps no offset.
bool TRecordValue::takeText(QString &text)
{
    QString::DataPointer &data = text.data_ptr();
    if (!data.d || data.ptr != bufferStart<TextData>(data.d))
        return false;
    m_word = quint64(quintptr(data.d));
    set(Kind::Text, data.size);
    data.d = nullptr;
    data.ptr = nullptr;
    data.size = 0;
    return true;
}

// The const_cast reaches the data pointer; the only change made through it is to the header's
// reference count.
template <class String, class Data>
void TRecordValue::assignShared(const String &string, Kind shared, Kind raw)
{
    typename String::DataPointer &data = const_cast<String &>(string).data_ptr();
    QArrayData *header = data.d_ptr();
    // No header means raw or static data: only the pointer is kept, with no count, so those
    // characters must outlive the value.
    if (!header) {
        m_word = quint64(quintptr(data.data()));
        set(raw, data.size);
    } else if (data.data() != bufferStart<Data>(header)) {
        // The copy owns a fresh buffer; after the nested call the temporary drops its own
        // reference, leaving the one the value took.
        if constexpr (std::is_same_v<String, QString>)
            assignShared<String, Data>(QString(reinterpret_cast<const QChar *>(data.data()), data.size), shared, raw);
        else
            assignShared<String, Data>(QByteArray(data.data(), data.size), shared, raw);
    } else {
        // The value holds one counted reference of its own, given back in releaseShared.
        header->ref();
        m_word = quint64(quintptr(header));
        set(shared, data.size);
    }
}

TRecordValue TRecordValue::fromDouble(double value) noexcept
{
    quint64 word = 0;
    // The bits are stored as is, matching what assign does with a Double QVariant.
    std::memcpy(&word, &value, sizeof value);
    return TRecordValue(word, Kind::Double);
}

TRecordValue TRecordValue::fromText(QString &&text)
{
    TRecordValue v;
    // Falls back to sharing with a counted reference when the string's reference cannot be handed
    // over.
    if (!v.takeText(text))
        v.assignShared<QString, TextData>(text, Kind::Text, Kind::RawText);
    return v;
}

TRecordValue TRecordValue::fromText(const QString &text)
{
    TRecordValue v;
    v.assignShared<QString, TextData>(text, Kind::Text, Kind::RawText);
    return v;
}

TRecordValue TRecordValue::fromBytes(const QByteArray &bytes)
{
    TRecordValue v;
    v.assignShared<QByteArray, BytesData>(bytes, Kind::Bytes, Kind::RawBytes);
    return v;
}

void TRecordValue::copyFrom(const TRecordValue &other)
{
    m_word = other.m_word;
    m_meta = other.m_meta;
    // Text and Bytes share the buffer with one more reference and Boxed gets a QVariant of its
    // own; RawText and RawBytes copy just the pointer, as they own nothing.
    switch (kind()) {
    case Kind::Text: case Kind::Bytes:
        reinterpret_cast<QArrayData *>(quintptr(m_word))->ref();
        break;
    case Kind::Boxed:
        m_word = quint64(quintptr(new QVariant(*reinterpret_cast<const QVariant *>(quintptr(other.m_word)))));
        break;
    default:
        break;
    }
}

void TRecordValue::releaseShared() noexcept
{
    // Reached only for kinds from Text on; the raw kinds fall to default and release nothing.
    auto *header = reinterpret_cast<QArrayData *>(quintptr(m_word));
    switch (kind()) {
    case Kind::Text:
        // Handing the reference back to a string lets the string free the buffer as it would.
        QString(QString::DataPointer(static_cast<TextData *>(header), bufferStart<TextData>(header), length()));
        break;
    case Kind::Bytes:
        QByteArray(QByteArray::DataPointer(static_cast<BytesData *>(header), bufferStart<BytesData>(header), length()));
        break;
    case Kind::Boxed:
        delete reinterpret_cast<QVariant *>(quintptr(m_word));
        break;
    default:
        break;
    }
    // Clearing the kind makes the value null, so a second release does nothing; m_word keeps a
    // stale pointer that the null kind never reads.
    m_meta = 0;
}

// Any non-text kind, boxed strings included, gives an empty view.
QStringView TRecordValue::textView() const noexcept
{
    switch (kind()) {
    case Kind::RawText:
        return QStringView(reinterpret_cast<const char16_t *>(quintptr(m_word)), length());
    case Kind::Text:
        return QStringView(bufferStart<TextData>(reinterpret_cast<QArrayData *>(quintptr(m_word))), length());
    default:
        return {};
    }
}

int TRecordValue::typeId() const
{
    switch (kind()) {
    case Kind::Null: return QMetaType::UnknownType;
    case Kind::Int: return QMetaType::Int;
    case Kind::LongLong: return QMetaType::LongLong;
    case Kind::ULongLong: return QMetaType::ULongLong;
    case Kind::Double: return QMetaType::Double;
    case Kind::Bool: return QMetaType::Bool;
    case Kind::Date: return QMetaType::QDate;
    case Kind::Time: return QMetaType::QTime;
    case Kind::UtcDateTime: return QMetaType::QDateTime;
    case Kind::Text: case Kind::RawText: return QMetaType::QString;
    case Kind::Bytes: case Kind::RawBytes: return QMetaType::QByteArray;
    case Kind::Boxed: return reinterpret_cast<const QVariant *>(quintptr(m_word))->typeId();
    }
    return QMetaType::UnknownType;
}

QVariant TRecordValue::toVariant() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Int:
        return QVariant(int(qint64(m_word)));
    case Kind::LongLong:
        return QVariant(qint64(m_word));
    case Kind::ULongLong:
        return QVariant(m_word);
    case Kind::Double: {
        double d;
        std::memcpy(&d, &m_word, sizeof d);
        return QVariant(d);
    }
    case Kind::Bool:
        return QVariant(m_word != 0);
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(qint64(m_word)));
    case Kind::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(int(m_word)));
    case Kind::UtcDateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(qint64(m_word), Qt::UTC));
    // A text or bytes value takes one reference of its own, no more.
    case Kind::Text:
        return QVariant(TBorrowed<QString, char16_t>(reinterpret_cast<QArrayData *>(quintptr(m_word)), length()).get());
    case Kind::RawText:
        // Raw text comes back as raw data again, still pointing at the same characters.
        return QVariant(QString::fromRawData(reinterpret_cast<const QChar *>(quintptr(m_word)), length()));
    case Kind::Bytes:
        return QVariant(TBorrowed<QByteArray, char>(reinterpret_cast<QArrayData *>(quintptr(m_word)), length()).get());
    case Kind::RawBytes:
        return QVariant(QByteArray::fromRawData(reinterpret_cast<const char *>(quintptr(m_word)), length()));
    case Kind::Boxed:
        return *reinterpret_cast<const QVariant *>(quintptr(m_word));
    }
    return {};
}

bool operator==(const TRecordValue &a, const TRecordValue &b)
{
    using Kind = TRecordValue::Kind;
    // Text compares by characters whether shared or raw, so a Text equals a RawText of the same
    // content.
    if (a.isText() && b.isText())
        return a.textView() == b.textView();
    if (a.kind() == b.kind()) {
        switch (a.kind()) {
        case Kind::Null:
            return true;
        // Same-kind scalars compare by stored word; Double is left out because equal numbers can
        // differ in bits (0 and -0) and equal bits can be unequal (NaN).
        case Kind::Int: case Kind::LongLong: case Kind::ULongLong: case Kind::Bool: case Kind::Date:
        case Kind::Time: case Kind::UtcDateTime:
            return a.m_word == b.m_word;
        default:
            break;
        }
    }
    // Every other pair is compared as QVariants.
    return a.toVariant() == b.toVariant();
}
