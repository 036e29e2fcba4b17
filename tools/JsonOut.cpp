/*
 * JsonWriter appends JSON text to a QByteArray owned by the caller. It keeps one flag per open
 * container saying whether anything has been written yet, so separate() knows when a comma is
 * needed, and a key sets a flag so the value after it gets none. Callers must pair begin and end
 * calls and put a key before each value inside objects; the writer checks neither. jsonString
 * escapes the text and encodes UTF-8 itself, jsonDouble gives the shortest round-trip text, and
 * jsonFieldValue picks a value's JSON form by the kind of its field type, using these helpers.
 */
#include "JsonOut.h"

#include <QDateTime>

#include <charconv>
#include <cmath>

// This runs before every value, key or opening bracket. Straight after a key it writes nothing.
// Otherwise it writes a comma unless this is the first element, then any pending line break, so
// the break comes after the comma: rows give "[\n{…},\n{…}]".
void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out.append(',');
        m_first.back() = false;
    }
    if (m_break) {
        m_out.append('\n');
        m_break = false;
    }
}

void JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    // Separate() has already marked this container as a written element of the outer one. The new
    // flag belongs to its own contents, and the end call pops it.
    m_first.push_back(true);
}

void JsonWriter::endObject()
{
    m_out.append('}');
    m_first.pop_back();
}

void JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_first.push_back(true);
}

void JsonWriter::endArray()
{
    m_out.append(']');
    m_first.pop_back();
}

void JsonWriter::key(QStringView name)
{
    separate();
    m_out.append(jsonString(name)).append(':');
    // The value that follows must come straight after the colon. Without this flag, separate()
    // would see the key as a written element and put a comma there.
    m_afterKey = true;
}

void JsonWriter::string(QStringView text) { raw(jsonString(text)); }
void JsonWriter::number(qint64 value) { raw(QByteArray::number(value)); }
void JsonWriter::number(quint64 value) { raw(QByteArray::number(value)); }
void JsonWriter::number(double value) { raw(jsonDouble(value)); }
void JsonWriter::boolean(bool value) { raw(value ? "true" : "false"); }
void JsonWriter::null() { raw("null"); }

void JsonWriter::raw(QByteArrayView json)
{
    separate();
    m_out.append(json);
}

QByteArray jsonString(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out.append('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid surrogate pair becomes one code point and consumes two units. A high surrogate
        // at the end, or a lone low one, becomes U+FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;   // a lone surrogate has no UTF-8 form
        switch (c) {
        case '"': out.append("\\\""); continue;
        case '\\': out.append("\\\\"); continue;
        case '\n': out.append("\\n"); continue;
        case '\r': out.append("\\r"); continue;
        case '\t': out.append("\\t"); continue;
        case '\b': out.append("\\b"); continue;
        case '\f': out.append("\\f"); continue;
        default: break;
        }
        if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
            out.append(buf);
        } else if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6))).append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12))).append(char(0x80 | ((c >> 6) & 0x3F))).append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18))).append(char(0x80 | ((c >> 12) & 0x3F)))
                .append(char(0x80 | ((c >> 6) & 0x3F))).append(char(0x80 | (c & 0x3F)));
        }
    }
    out.append('"');
    return out;
}

QByteArray jsonDouble(double value)
{
    if (!std::isfinite(value))
        return "null";
    char buf[32];
    // to_chars with no format argument writes the shortest text that reads back as the same
    // double. 32 bytes hold any such text.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QByteArray(buf, r.ptr - buf);
}

namespace {

QByteArray dateText(QDate d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return buf;
}

QByteArray timeText(QTime t)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec());
    return buf;
}

QByteArray quoted(const QByteArray &ascii) { return '"' + ascii + '"'; }

} // namespace

// An invalid or null value, and the Composite kind, give null.
QByteArray jsonFieldValue(const QVariant &value, TFieldType type)
{
    if (!value.isValid() || value.isNull())
        return "null";
    switch (valueKind(type)) {
    case TValueKind::Integer: return QByteArray::number(value.toLongLong());
    case TValueKind::Unsigned: return QByteArray::number(value.toULongLong());
    case TValueKind::Boolean: return value.toBool() ? "true" : "false";
    case TValueKind::Float: return jsonDouble(value.toDouble());
    // Decimals stay a string so their digits never pass through a double.
    case TValueKind::Decimal: return jsonString(value.toString());
    case TValueKind::Date: {
        const QDate d = value.toDate();
        return d.isValid() ? quoted(dateText(d)) : QByteArray("null");
    }
    case TValueKind::Time: {
        const QTime t = value.toTime();
        return t.isValid() ? quoted(timeText(t)) : QByteArray("null");
    }
    case TValueKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // The date and time are joined with 'T', and no time zone is written.
        return dt.isValid() ? quoted(dateText(dt.date()) + 'T' + timeText(dt.time())) : QByteArray("null");
    }
    case TValueKind::Text: return jsonString(value.toString());
    case TValueKind::Bytes: return quoted(value.toByteArray().toBase64());
    case TValueKind::Composite: break;
    }
    return "null";
}
