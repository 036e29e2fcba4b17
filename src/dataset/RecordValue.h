#pragma once

// One stored value of a record, in 16 bytes where a QVariant takes 32. A table of a million
// records holds millions of them, so the common kinds are held in place: null, integers, double,
// bool, date, time, a UTC date and time, and text and bytes by a counted reference to the same
// buffer the QString or QByteArray had. Anything else is held in a QVariant of its own.
//
// A value gives back exactly what it took: toVariant() has the same type and the same value as
// the QVariant it was made from, a text still shares its buffer.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>

class TRecordValue {
public:
    TRecordValue() noexcept = default;
    explicit TRecordValue(const QVariant &value) { assign(value, nullptr); }
    TRecordValue(const TRecordValue &other) { copyFrom(other); }
    TRecordValue(TRecordValue &&other) noexcept : m_word(other.m_word), m_meta(other.m_meta) { other.m_meta = 0; }
    ~TRecordValue() { release(); }

    TRecordValue &operator=(const TRecordValue &other)
    {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    TRecordValue &operator=(TRecordValue &&other) noexcept
    {
        if (this != &other) {
            release();
            m_word = other.m_word;
            m_meta = other.m_meta;
            other.m_meta = 0;
        }
        return *this;
    }
    TRecordValue &operator=(const QVariant &value)
    {
        release();
        assign(value, nullptr);
        return *this;
    }
    // Takes over the reference that `value` holds on a text, leaving `value` a null text.
    TRecordValue &operator=(QVariant &&value)
    {
        release();
        assign(value, &value);
        return *this;
    }

    // Values of the common kinds made without a QVariant, as the packet readers deliver them.
    static TRecordValue fromLongLong(qint64 value) noexcept { return TRecordValue(quint64(value), Kind::LongLong); }
    static TRecordValue fromBool(bool value) noexcept { return TRecordValue(value ? 1 : 0, Kind::Bool); }
    static TRecordValue fromDouble(double value) noexcept;
    // A text or bytes sharing the string's buffer; a string given as an rvalue hands over its reference.
    static TRecordValue fromText(QString &&text);
    static TRecordValue fromText(const QString &text);
    static TRecordValue fromBytes(const QByteArray &bytes);

    // As QVariant::isNull: a null QString is text, not null.
    bool isNull() const noexcept
    {
        return kind() == Kind::Null || (kind() == Kind::Boxed && reinterpret_cast<const QVariant *>(quintptr(m_word))->isNull());
    }
    // As QVariant::isValid: false for the null value only.
    bool isValid() const noexcept { return kind() != Kind::Null; }
    // The QMetaType id toVariant() would have.
    int typeId() const;
    QVariant toVariant() const;
    // The text of a text value without a copy; isText() tells whether there is one.
    bool isText() const noexcept { return kind() == Kind::Text || kind() == Kind::RawText; }
    QStringView textView() const noexcept;

    // The number of an integer value (a QVariant's Int or LongLong); false for every other kind.
    bool integer(qint64 &out) const noexcept
    {
        if (kind() != Kind::Int && kind() != Kind::LongLong)
            return false;
        out = qint64(m_word);
        return true;
    }

    // As QVariant's == on the two values.
    friend bool operator==(const TRecordValue &a, const TRecordValue &b);
    friend bool operator!=(const TRecordValue &a, const TRecordValue &b) { return !(a == b); }

private:
    enum class Kind : quint8 {
        Null, Int, LongLong, ULongLong, Double, Bool, Date, Time, UtcDateTime,
        Text, RawText, Bytes, RawBytes, Boxed
    };
    TRecordValue(quint64 word, Kind kind) noexcept : m_word(word) { set(kind); }
    Kind kind() const noexcept { return Kind(m_meta & 0xFF); }
    qsizetype length() const noexcept { return qsizetype(m_meta >> 8); }
    void set(Kind kind, qsizetype length = 0) noexcept { m_meta = quint64(kind) | (quint64(length) << 8); }

    // With an owner (`value` itself), a text is taken over with the reference the owner held.
    void assign(const QVariant &value, QVariant *owner);
    bool takeText(QString &text);
    // A QString or QByteArray by its buffer, copied first when it does not start the buffer.
    template <class String, class Data>
    void assignShared(const String &string, Kind shared, Kind raw);
    void copyFrom(const TRecordValue &other);
    void release() noexcept
    {
        if (kind() >= Kind::Text)
            releaseShared();
    }
    void releaseShared() noexcept;

    quint64 m_word = 0;   // the value, or the buffer's header, raw data or boxed QVariant
    quint64 m_meta = 0;   // the kind in the low byte, the length of text and bytes above it
};

static_assert(sizeof(TRecordValue) == 16);
