// The XML packet writer: the platform's single-line layout, in code page 1253 or UTF-8.
#include "XmlPacket.h"

#include "Cp1253.h"
#include "Errors.h"
#include "PacketFormat.h"
#include "XmlPacketShared.h"

#include <QHash>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace packet;
using namespace packet::format;
using namespace xmlpacket;

namespace {

// ---------------------------------------------------------------------------------------------
// Writing

void appendEscapedByte(QByteArray &out, char c)
{
    // Markup characters become named entities and CR, LF, tab and backslash three-digit character
    // references; a NUL byte is dropped.
    switch (c) {
    case '<': out.append("&lt;"); break;
    case '>': out.append("&gt;"); break;
    case '&': out.append("&amp;"); break;
    case '"': out.append("&quot;"); break;
    case '\'': out.append("&apos;"); break;
    case '\r': out.append("&#013;"); break;
    case '\n': out.append("&#010;"); break;
    case '\t': out.append("&#009;"); break;
    case '\\': out.append("&#092;"); break;
    case '\0': break;
    default: out.append(c); break;
    }
}

// Copies each run of plain bytes with one append; bytes of 128 and above pass unchanged, so code
// page 1253 or UTF-8 bytes go out as they are.
void appendEscapedBytes(QByteArray &out, QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while (p < end) {
        const char *run = p;
        while (p < end) {
            const char c = *p;
            // This set must list every byte appendEscapedByte changes; a byte missing here would
            // be copied without its escape.
            if (c == '<' || c == '>' || c == '&' || c == '"' || c == '\'' || c == '\r' || c == '\n'
                || c == '\t' || c == '\\' || c == '\0')
                break;
            ++p;
        }
        out.append(run, p - run);
        if (p < end)
            appendEscapedByte(out, *p++);
    }
}

// ASCII with every character above 127 as a decimal character reference.
void appendEscapedUnicode(QByteArray &out, QStringView text)
{
    // Produces pure ASCII whatever the document encoding: characters under 128 go through the byte
    // escaper, and the rest become decimal references, so 'Ω' (U+03A9) is written "&#937;".
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 128) {
            appendEscapedByte(out, char(c));
            continue;
        }
        // A valid surrogate pair is combined into one reference; a lone surrogate is written as
        // its own number.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        char buf[16];
        std::snprintf(buf, sizeof buf, "&#%03u;", unsigned(c));
        out.append(buf);
    }
}

// YYYYMMDD, the layout parseDate reads back.
QByteArray dateText(QDate d)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    return buf;
}

// The last group is seconds × 1000 + milliseconds in five digits, so 7 s 45 ms is "07045", the
// five-digit form parseTime accepts.
QByteArray timeText(QTime t)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%05d", t.hour(), t.minute(), t.second() * 1000 + t.msec());
    return buf;
}

// Holds the output buffer and the chosen encoding; its members append to out in call order.
struct XmlWriter {
    QByteArray out;
    XmlEncoding encoding;

    // value is written as given, so callers must pass bytes already escaped.
    void attr(QByteArrayView name, QByteArrayView value)
    {
        out.append(' ').append(name).append("=\"").append(value).append('"');
    }
    // Always written as ASCII with character references, in either encoding.
    void textAttr(QByteArrayView name, QStringView value)
    {
        out.append(' ').append(name).append("=\"");
        appendEscapedUnicode(out, value);
        out.append('"');
    }

    // Turns a property value into attribute text by its QVariant type: integer lists
    // space-separated as the reader expects, booleans TRUE/FALSE, byte arrays as escaped text for
    // string types and base64 otherwise.
    QByteArray propertyValueText(const Property &p)
    {
        const QVariant &v = p.value;
        const quint32 tw = propertyTypeWord(p);
        // An integer list has no case in the switch below, so it is checked first.
        if (v.metaType() == QMetaType::fromType<QList<qint64>>()) {
            QByteArray text;
            for (qint64 n : v.value<QList<qint64>>()) {
                if (!text.isEmpty())
                    text.append(' ');
                text.append(QByteArray::number(n));
            }
            return text;
        }
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            return v.toBool() ? "TRUE" : "FALSE";
        case QMetaType::Double:
            return xmlFloatText(v.toDouble());
        case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Short:
            return QByteArray::number(v.toLongLong());
        case QMetaType::ULongLong: case QMetaType::UInt: case QMetaType::UShort:
            return QByteArray::number(v.toULongLong());
        case QMetaType::QByteArray:
            if (baseOf(tw) == btString || baseOf(tw) == btWideString) {
                QByteArray text;
                appendEscapedBytes(text, v.toByteArray());
                return text;
            }
            return v.toByteArray().toBase64();
        default: {
            QByteArray text;
            appendEscapedUnicode(text, v.toString());
            return text;
        }
        }
    }

    // Writes one self-closing PARAM; Type is left out for plain string properties.
    void paramElement(const Property &p)
    {
        out.append("<PARAM");
        textAttr("Name", p.name);
        attr("Value", propertyValueText(p));
        const quint32 tw = propertyTypeWord(p);
        if (baseOf(tw) != btString)
            attr("Type", fieldTypeText(tw));
        if (tw & twRoundTrip)
            attr("Roundtrip", "True");
        out.append("/>");
    }

    // Attributes for the known properties; returns the others for PARAM elements.
    std::vector<const Property *> propertyAttributes(const std::vector<Property> &properties)
    {
        // Attribute properties are appended directly to the open tag; the others are collected for
        // PARAM children.
        std::vector<const Property *> params;
        for (const auto &p : properties) {
            // FIELDNAME is never written here, since the real name already goes out as the
            // fieldname attribute.
            if (p.name.compare(u"FIELDNAME", Qt::CaseInsensitive) == 0)
                continue;   // the XML carries the full name itself
            if (isAttributeProperty(p.name)) {
                out.append(' ').append(p.name.toLatin1()).append("=\"").append(propertyValueText(p)).append('"');
            } else {
                params.push_back(&p);
            }
        }
        return params;
    }

    // Writes the properties of an open element (FIELD or PARAMS) and closes it: the known ones as
    // attributes, the others as PARAM children.
    void closeWithProperties(const char *tag, const std::vector<Property> &properties)
    {
        // Must run while the element's start tag is still open, because attribute properties are
        // appended before '>' or "/>".
        const auto params = propertyAttributes(properties);
        if (params.empty()) {
            out.append("/>");
            return;
        }
        out.append('>');
        for (const Property *p : params)
            paramElement(*p);
        out.append("</").append(tag).append('>');
    }

    // In either encoding the text must be expressible in code page 1253, so both forms accept the
    // same characters.
    void text(QStringView value, const QString &fieldName)
    {
        if (encoding == XmlEncoding::CodePage) {
            QByteArray bytes;
            if (!appendCp1253(value, bytes))
                throwNotCp1253(fieldName);
            appendEscapedBytes(out, bytes);
        } else {
            if (!isCp1253Encodable(value))
                throwNotCp1253(fieldName);
            appendEscapedBytes(out, value.toUtf8());
        }
    }

    void value(XKind kind, const QVariant &v, const Field &field)
    {
        switch (kind) {
        case XKind::Int: out.append(QByteArray::number(v.toLongLong())); return;
        case XKind::UInt: out.append(QByteArray::number(v.toULongLong())); return;
        case XKind::Bool: out.append(v.toBool() ? "TRUE" : "FALSE"); return;
        case XKind::Float: out.append(xmlFloatText(v.toDouble(), 16)); return;
        case XKind::Single: out.append(xmlFloatText(double(v.toFloat()), 8)); return;
        case XKind::Bcd: {
            Decimal d;
            if (!parseDecimal(v.toString(), d))
                throw EDatabaseError(QStringLiteral("Πεδίο '%1': '%2' δεν είναι δεκαδικός αριθμός").arg(field.name, v.toString()));
            // When the field has decimals or a size, the value is rescaled to field.decimals
            // places before formatting.
            if (field.decimals > 0 || field.size > 0)
                rescaleDecimal(d, std::max(field.decimals, 0));
            out.append(formatDecimal(d).toLatin1());
            return;
        }
        case XKind::Date: out.append(dateText(v.toDate())); return;
        case XKind::Time: out.append(timeText(v.toTime())); return;
        case XKind::DateTime: {
            const QDateTime dt = v.toDateTime();
            out.append(dateText(dt.date()));
            // The time is omitted at midnight; the reader then supplies 00:00.
            if (dt.time().msecsSinceStartOfDay() != 0)
                out.append('T').append(timeText(dt.time()));
            return;
        }
        case XKind::Text: text(v.toString(), field.name); return;
        // Wide text is written as character references, so it stays ASCII even in a code-page
        // document.
        case XKind::WideText: appendEscapedUnicode(out, v.toString()); return;
        case XKind::TextBase64: {
            QByteArray bytes;
            if (!appendCp1253(v.toString(), bytes))
                throwNotCp1253(field.name);
            out.append(bytes.toBase64());
            return;
        }
        case XKind::Bytes: out.append(v.toByteArray().toBase64()); return;
        }
    }
};

bool isRenamedChar(char16_t c)
{
    return c == u' ' || c == u'(' || c == u')' || c == u'#' || c == u'*' || c == u'!' || c == u'$'
        || c == u'%' || c == u'?';
}

// The name under which the values appear in the rows, and whether the real name must be given.
QString attrNameFor(const QString &name, int index, bool *needsFieldName)
{
    *needsFieldName = false;
    // Any character above 127 replaces the whole name with "xF" plus the field index, such as
    // "xF3" for field 3, and the real name must then be written.
    for (QChar c : name) {
        if (c.unicode() > 127) {
            *needsFieldName = true;
            return QStringLiteral("xF%1").arg(index);
        }
    }
    QString attr = name;
    // Characters in isRenamedChar become '_' and need the real name; '/' also becomes '_' without
    // setting the flag.
    for (QChar &c : attr) {
        if (isRenamedChar(c.unicode())) {
            c = u'_';
            *needsFieldName = true;
        } else if (c == u'/') {
            c = u'_';   // the platform drops the real name here
        }
    }
    return attr;
}

} // namespace

// Writes the declaration, the FIELD metadata, PARAMS, then one self-closing ROW per row, all on
// one line.
QByteArray writeXmlPacket(const DataPacket &packet, XmlEncoding encoding)
{
    XmlWriter w;
    w.encoding = encoding;
    // Estimates 24 bytes per cell and 16 per row on top of a 4096-byte base, to avoid repeated
    // reallocation.
    w.out.reserve(4096 + qsizetype(packet.rows.size()) * qsizetype(packet.fields.size() * 24 + 16));
    w.out.append(encoding == XmlEncoding::Utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                              : "<?xml version=\"1.0\" standalone=\"yes\"?>");
    w.out.append("  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");

    std::vector<QByteArray> attrNames;
    std::vector<XKind> kinds;
    attrNames.reserve(packet.fields.size());
    kinds.reserve(packet.fields.size());
    for (std::size_t i = 0; i < packet.fields.size(); ++i) {
        const Field &field = packet.fields[i];
        const Descriptor d = describeField(field);
        // Composite fields are refused before anything of them is written.
        if (isCompositeTypeWord(d.typeWord))
            throw EDatabaseError(QStringLiteral("Το πεδίο '%1' είναι σύνθετο και δεν αποθηκεύεται").arg(field.name));
        bool needsFieldName = false;
        const QString attrName = attrNameFor(field.name, int(i), &needsFieldName);
        QByteArray attrBytes;
        appendEscapedUnicode(attrBytes, attrName);
        // Names and kinds are worked out once here and indexed by field position in the row loop.
        attrNames.push_back(attrBytes);
        kinds.push_back(kindFor(d.typeWord, field.type));

        w.out.append("<FIELD");
        if (needsFieldName)
            w.textAttr("fieldname", field.name);
        w.attr("attrname", attrBytes);
        w.attr("fieldtype", fieldTypeText(d.typeWord));
        if (d.attributes & faReadOnly)
            w.attr("readonly", "true");
        if (d.attributes & faRequired)
            w.attr("required", "true");
        if (d.attributes & faHidden)
            w.attr("hidden", "true");
        if (d.attributes & faLink)
            w.attr("linkfield", "true");
        w.closeWithProperties("FIELD", d.properties);
    }
    w.out.append("</FIELDS><PARAMS");
    // PARAMS is always written, self-closing when the packet has no PARAM properties.
    w.closeWithProperties("PARAMS", packet.properties);
    w.out.append("</METADATA><ROWDATA>");
    for (const Row &row : packet.rows) {
        w.out.append("<ROW");
        // A zero state is omitted.
        if (row.state != 0)
            w.attr("RowState", QByteArray::number(row.state));
        // Values beyond the field count are ignored, and a shorter row simply ends early.
        for (std::size_t f = 0; f < packet.fields.size() && f < row.values.size(); ++f) {
            // Null values are left out, so the reader keeps an empty value for them.
            if (row.values[f].isNull())
                continue;
            const QVariant v = row.values[f].toVariant();
            // A blob marked not-changed is left out, and the reader marks it again when the row
            // state is modified.
            if (qsizetype(f) < row.notChanged.size() && row.notChanged.testBit(qsizetype(f)))
                continue;
            const XKind kind = kinds[f];
            // Invalid dates and times are left out instead of being written as text the reader
            // would reject.
            if ((kind == XKind::Date && !v.toDate().isValid()) || (kind == XKind::Time && !v.toTime().isValid())
                || (kind == XKind::DateTime && !v.toDateTime().isValid()))
                continue;
            w.out.append(' ').append(attrNames[f]).append("=\"");
            w.value(kind, v, packet.fields[f]);
            w.out.append('"');
        }
        w.out.append("/>");
    }
    w.out.append("</ROWDATA></DATAPACKET>");
    return w.out;
}
