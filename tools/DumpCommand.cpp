// lyssor-tool dump: the fields and rows of a dataset file as the dataset shows them after
// loading (change log applied, natural order, no filter).
#include "Commands.h"
#include "JsonOut.h"

#include "DataFiles.h"

#include <QDateTime>

namespace tool {

namespace {

// Invalid and null values show as "(null)" and blobs only by size. Text has its line breaks
// escaped so each value keeps to one line. Other kinds reuse their JSON text.
QString displayValue(const QVariant &value, TFieldType type)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    switch (valueKind(type)) {
    case TValueKind::Bytes:
        return QStringLiteral("(%1 bytes)").arg(value.toByteArray().size());
    case TValueKind::Text: {
        QString text = value.toString();
        // CRLF is replaced first so it becomes a single "\n" escape, for example "a\r\nb" gives
        // "a\nb". Lone LF and CR are escaped afterwards.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n")).replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
        return text;
    }
    default:
        break;
    }
    // Dates and numbers read best as their JSON text, without the quotes.
    QByteArray json = jsonFieldValue(value, type);
    // Only quoted JSON loses its first and last character, for example "\"2.50\"" gives 2.50.
    // Numbers, booleans and null come through unchanged.
    if (json.startsWith('"'))
        json = json.mid(1, json.size() - 2);
    return QString::fromUtf8(json);
}

// The writer emits the format and the field list, then the rows. Each row starts on its own line
// and is an object keyed by field name.
QByteArray jsonDump(const packet::DataPacket &packet, const std::vector<packet::Row> &rows, PacketFormat format)
{
    QByteArray out;
    JsonWriter json(out);
    json.beginObject();
    json.key(u"format");
    json.string(packetFormatName(format));
    json.key(u"fields");
    json.beginArray();
    for (const auto &f : packet.fields) {
        json.beginObject();
        json.key(u"name");
        json.string(f.name);
        json.key(u"type");
        json.string(fieldTypeName(f.type));
        json.key(u"size");
        json.number(qint64(f.size));
        json.endObject();
    }
    json.endArray();
    json.key(u"rows");
    json.beginArray();
    for (const auto &row : rows) {
        json.breakBeforeNext();
        json.beginObject();
        for (std::size_t i = 0; i < packet.fields.size(); ++i) {
            json.key(packet.fields[i].name);
            // A row holding fewer values than there are fields gets null for the missing ones.
            json.raw(jsonFieldValue(i < row.values.size() ? row.values[i].toVariant() : QVariant(), packet.fields[i].type));
        }
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.newline();
    return out;
}

QByteArray textDump(const packet::DataPacket &packet, const std::vector<packet::Row> &rows, PacketFormat format)
{
    QString out;
    out += QStringLiteral("Format: %1\nFields: %2\n").arg(packetFormatName(format)).arg(packet.fields.size());
    // The width is the longest field name, and never less than 4. A negative width in arg()
    // left-aligns the names.
    qsizetype nameWidth = 4;
    for (const auto &f : packet.fields)
        nameWidth = std::max(nameWidth, f.name.size());
    for (std::size_t i = 0; i < packet.fields.size(); ++i) {
        const auto &f = packet.fields[i];
        // The number is right-aligned in 3 columns. The name and type names are padded on the
        // right so the columns line up.
        out += QStringLiteral("  %1  %2  %3  %4\n")
                   .arg(i + 1, 3)
                   .arg(f.name, -int(nameWidth))
                   .arg(fieldTypeName(f.type), -16)
                   .arg(f.size);
    }
    out += QStringLiteral("Rows: %1\n").arg(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += QStringLiteral("[%1]\n").arg(r + 1);
        for (std::size_t i = 0; i < packet.fields.size(); ++i)
            out += QStringLiteral("  %1 = %2\n")
                       .arg(packet.fields[i].name, -int(nameWidth))
                       .arg(displayValue(i < rows[r].values.size() ? rows[r].values[i].toVariant() : QVariant(), packet.fields[i].type));
    }
    return out.toUtf8();
}

} // namespace

// One file is accepted, with --json anywhere on the line. A second file or an unknown option is a
// usage error.
int dumpCommand(const QStringList &args)
{
    QString path;
    bool asJson = false;
    for (const QString &arg : args) {
        if (arg == u"--json")
            asJson = true;
        else if (arg.startsWith(u"--"))
            throw UsageError(QStringLiteral("άγνωστη επιλογή %1").arg(arg));
        else if (path.isEmpty())
            path = arg;
        else
            throw UsageError(QStringLiteral("ένα αρχείο μόνο"));
    }
    if (path.isEmpty())
        throw UsageError(QStringLiteral("δεν δόθηκε αρχείο"));
    PacketFormat format = PacketFormat::Binary;
    // loadPacketFile reports the form it found through the pointer, and both dumps print that
    // form.
    const packet::DataPacket packet = loadPacketFile(path, &format);
    const std::vector<packet::Row> rows = currentRows(packet);
    printOut(asJson ? jsonDump(packet, rows, format) : textDump(packet, rows, format));
    return kExitOk;
}

} // namespace tool
