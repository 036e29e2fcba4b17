/*
 * Reads spreadsheet files (.xlsx, .ods, .csv) into TSheet grids of typed cells, and writes one
 * table of titled columns and rows as .xlsx or .csv. The .xlsx reader unpacks zip parts through
 * ZipReader and reads them in a fixed order with QXmlStreamReader: the workbook, its
 * relationships, the shared strings and the styles come first, because worksheet cells refer to
 * them. The .ods reader walks content.xml alone, and .csv text is decoded and then split by
 * ParseCsvText. Every reader stores cells through putCell and reports progress as a fraction
 * through the TSheetProgress callback. Both writers build the file under a temporary name beside
 * the target and rename it over the target, so a failure throws EFileError and leaves the target
 * untouched.
 */
#include "SheetFiles.h"

#include "Cp1253.h"
#include "Errors.h"

#include <unzip.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The largest sheet the spreadsheet programs make; anything beyond is a damaged or hostile file.
constexpr int kMaxRows = 1'048'576;
// Together with kMaxRows, this bounds every stored position: putCell drops cells beyond it, and
// columnFromReference returns -1 once a column's letters go past it.
constexpr int kMaxColumns = 16'384;
// Progress is told every so many rows; of an .xlsx written, the rows are this share of the work
// and the closing of the workbook, which packs the file, the rest.
constexpr std::size_t kRowsPerReport = 1024;
// In writeXlsx, a row's report is kRowsShare times its position: with 4096 rows the reports are 0,
// 0.2, 0.4 and 0.6, and the closing step is left the rest.
constexpr double kRowsShare = 0.8;
// A part of a zip larger than this when unpacked is refused rather than read.
constexpr qint64 kMaxPartSize = 512LL * 1024 * 1024;

// Always throws, so readers can call it where they would otherwise need a value, as at the end of
// ReadSheetFile. The file name is shown with native separators, ahead of the reason.
[[noreturn]] void notReadable(const QString &fileName, const QString &why)
{
    throw EFileError(u"Το αρχείο «%1» δεν διαβάζεται ως λογιστικό φύλλο: %2"_s.arg(QDir::toNativeSeparators(fileName), why));
}

// TSheet::Cell hands out a reference to this for any position outside the grid; as a
// namespace-level object it lives as long as the program, so that reference stays valid.
const TSheetCell kEmptyCell;

// Positions that are negative or beyond the limits are dropped without an error. Otherwise the
// rows grow to row + 1 and only that row grows to column + 1, so rows may differ in length. For
// example, putting a cell at (2, 5) on an empty sheet leaves rows 0 and 1 with no cells and row 2
// with six. A second put at the same place overwrites the first.
void putCell(TSheet &sheet, int row, int column, TSheetCell cell)
{
    if (row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns)
        return;
    if (sheet.rows.size() <= std::size_t(row))
        sheet.rows.resize(std::size_t(row) + 1);
    auto &cells = sheet.rows[std::size_t(row)];
    if (cells.size() <= std::size_t(column))
        cells.resize(std::size_t(column) + 1);
    cells[std::size_t(column)] = std::move(cell);
}

// --- .xlsx -------------------------------------------------------------------------------------

// A zip file open for reading (zlib's minizip, the zip library libxlsxwriter itself uses).
class ZipReader {
public:
    // unzOpen64 takes the file name in the local 8-bit encoding. A failed open throws, so m_zip is
    // valid for the object's whole life and the destructor closes it exactly once.
    explicit ZipReader(const QString &fileName) : m_fileName(fileName)
    {
        m_zip = unzOpen64(QFile::encodeName(fileName).constData());
        if (!m_zip)
            notReadable(fileName, u"δεν είναι αρχείο zip."_s);
    }
    ~ZipReader() { unzClose(m_zip); }
    // Copies are refused so that two objects never close the same zip handle.
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // The unpacked bytes of a part; nothing when the zip has no such part.
    std::optional<QByteArray> Part(const QString &name)
    {
        const QByteArray wanted = name.toUtf8();
        // Case sensitivity 2 asks minizip to match part names without regard to case. A part that
        // is not there is reported as nullopt rather than thrown, so callers decide whether it is
        // optional.
        if (unzLocateFile(m_zip, wanted.constData(), 2) != UNZ_OK)
            return std::nullopt;
        // The size written in the zip directory is checked before anything is unpacked, and it
        // also serves as the capacity reserved for the bytes.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            notReadable(m_fileName, u"το μέρος «%1» δεν διαβάζεται."_s.arg(name));
        if (qint64(info.uncompressed_size) > kMaxPartSize)
            notReadable(m_fileName, u"το μέρος «%1» είναι υπερβολικά μεγάλο."_s.arg(name));
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            notReadable(m_fileName, u"το μέρος «%1» δεν ανοίγει."_s.arg(name));
        QByteArray bytes;
        bytes.reserve(qsizetype(info.uncompressed_size));
        char buffer[65536];
        int n = 0;
        // unzReadCurrentFile returns the bytes read, 0 at the end and a negative number on error;
        // n keeps the last value so that an error is caught after the loop.
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            // The size in the directory may lie; the limit holds for what is actually unpacked.
            if (bytes.size() + n > kMaxPartSize) {
                // The current file is closed before throwing, so the zip is left without an open
                // part when the destructor runs.
                unzCloseCurrentFile(m_zip);
                notReadable(m_fileName, u"το μέρος «%1» είναι υπερβολικά μεγάλο."_s.arg(name));
            }
            bytes.append(buffer, n);
        }
        // The result of closing is checked as well as n, since minizip reports a checksum mismatch
        // of a fully read part only when it is closed.
        const int closed = unzCloseCurrentFile(m_zip);
        if (n < 0 || closed != UNZ_OK)
            notReadable(m_fileName, u"το μέρος «%1» είναι κατεστραμμένο."_s.arg(name));
        return bytes;
    }

private:
    QString m_fileName;
    unzFile m_zip = nullptr;
};

// Reports, every so many elements of an XML part, how far into the part the reader is, as a point
// of the stretch [from, to] of the whole reading.
class TPartProgress {
public:
    // The part's size is taken as at least 1, so an empty part never divides by zero. Only a
    // reference to the callback is kept, so the callback must outlive this object.
    TPartProgress(const TSheetProgress &progress, const QByteArray &part, double from, double to)
        : m_progress(progress), m_size(double(std::max<qsizetype>(part.size(), 1))), m_from(from), m_to(to)
    {
    }
    // Every 2048th call reports from + (to − from) × offset / size. For a part of 1,000,000 bytes
    // read into [0, 0.4], an offset of 250,000 gives 0.1. The offset counts characters, not bytes,
    // so the share is approximate and is clamped at 1.
    void element(const QXmlStreamReader &xml)
    {
        if (m_progress && ++m_count % kElementsPerReport == 0)
            m_progress(m_from + (m_to - m_from) * std::min(1.0, double(xml.characterOffset()) / m_size));
    }

private:
    static constexpr int kElementsPerReport = 2048;
    const TSheetProgress &m_progress;
    double m_size;
    double m_from, m_to;
    int m_count = 0;
};

// The reading loops end at atEnd, which is also reached on an error; without this check a
// truncated or broken part would pass as a shorter one.
void checkXml(const QXmlStreamReader &xml, const QString &fileName, const QString &part)
{
    if (xml.hasError())
        notReadable(fileName, u"το μέρος «%1» είναι κατεστραμμένο (%2)."_s.arg(part, xml.errorString()));
}

// An attribute by its local name. The reader hands out its attributes by value: take them once.
QString attribute(const QXmlStreamAttributes &attributes, QStringView localName)
{
    // Only the local name is compared, so a prefixed and an unprefixed attribute of the same name
    // both match and the first one wins. A missing attribute gives an empty string, which callers'
    // toInt turns into 0.
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == localName)
            return a.value().toString();
    return {};
}
// Every call fetches the attributes again; the cell loop takes them once and uses the first
// overload instead.
QString attribute(const QXmlStreamReader &xml, QStringView localName)
{
    return attribute(xml.attributes(), localName);
}

// Characters XML cannot carry are written "_xHHHH_" in a spreadsheet's strings (a literal "_x"
// as "_x005F_x").
QString decodeEscapes(QString text)
{
    // Most strings hold no escape and are returned as they are, without running the expression.
    if (!text.contains(u"_x"))
        return text;
    // Compiled once. Text between matches is copied unchanged and each match becomes one UTF-16
    // unit: "a_x0041_b" becomes "aAb", and "_x005F_x" becomes "_" followed by the leftover "x",
    // which gives a literal "_x".
    static const QRegularExpression escape(u"_x([0-9A-Fa-f]{4})_"_s);
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// Text of a shared or inline string: every <t> except those of phonetic runs.
QString readStringItem(QXmlStreamReader &xml)
{
    // Called with the reader on the start of an <si> or <is> element; it reads up to the end
    // element of that same name and leaves the reader there. The <t> texts of rich-text runs are
    // joined in order. The counter lets <t> elements inside <rPh>, at any depth, be skipped.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += decodeEscapes(xml.readElementText());
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// Whether a number format shows a date: a date or time letter outside quotes, escapes and colours.
bool isDateFormatCode(const QString &code)
{
    // A quote toggles a literal, and a backslash, underscore or star skips the character after it.
    // Bracketed parts such as colours or conditions are ignored, and only the first section
    // counts. For example, "dd/mm/yyyy" is a date, "[Red]0.00" is not because the d sits inside
    // brackets, "0 \"days\"" is not, and "0.00;d" stops at the semicolon and is not a date.
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0) {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's')
                return true;
            if (l == u';')
                break;   // the format of positive numbers decides
        }
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    // These ids are used for an xf's number format when styles.xml declares no numFmt of that id;
    // the function treats exactly these ranges as dates.
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// An invalid QDateTime is returned for non-finite, negative or too-large serials, and callers test
// isValid. From serial 61 up the base is 30 December 1899, so 61 is 1 March 1900. Below 61 the
// base is 31 December 1899, so 1 is 1 January 1900, 59 is 28 February and 60 also lands on 1
// March. The fraction becomes milliseconds: 0.5 adds 43,200,000, which is 12:00.
QDateTime serialDate(double serial, bool base1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return {};
    // Day 60 of the 1900 system is a 29 February that never was; days before it are one off.
    QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    if (!base1904 && serial < 61)
        base = QDate(1899, 12, 31);
    const double whole = std::floor(serial);
    const qint64 ms = std::llround((serial - whole) * 86'400'000.0);
    return QDateTime(base.addDays(qint64(whole)), QTime(0, 0)).addMSecs(ms);
}

// The leading letters are read as base 26 with A = 1, in either case: "AB12" gives 1 × 26 + 2 =
// 28, so column 27 and row 11 (both from 0). With no letters the result is -1. When the letters
// exceed kMaxColumns, -1 is returned and *row is left as it was. A missing or bad number sets the
// row to -1.
int columnFromReference(QStringView ref, int *row)
{
    int column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (column > kMaxColumns)
            return -1;
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (row)
        *row = ok ? r - 1 : -1;
    return column - 1;
}

// The two ends are put in order, so "B3:A1" gives columns 0–1 (x) and rows 0–2 (y). A reference
// without exactly one colon, or with any bad end, gives a default QRect, which fails isValid.
QRect rangeFromReference(const QString &ref)
{
    const QStringList ends = ref.split(u':');
    if (ends.size() != 2)
        return {};
    int r1 = -1, r2 = -1;
    const int c1 = columnFromReference(ends[0], &r1), c2 = columnFromReference(ends[1], &r2);
    if (c1 < 0 || c2 < 0 || r1 < 0 || r2 < 0)
        return {};
    return QRect(QPoint(std::min(c1, c2), std::min(r1, r2)), QPoint(std::max(c1, c2), std::max(r1, r2)));
}

// Relationship targets are relative to xl/ unless they start with a slash: "worksheets/sheet1.xml"
// becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet2.xml" drops its slash. cleanPath
// resolves "..".
QString partPath(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(u"xl/"_s + target);
}

// The workbook and every listed sheet must exist, or the read throws. Relationships, shared
// strings and styles may be missing: then the default sheet names apply, type-s cells throw, and
// no cell counts as a date. Progress spends 0–0.4 on the shared strings and splits 0.4–1 equally
// among the sheets.
std::vector<TSheet> readXlsx(const QString &fileName, const TSheetProgress &progress)
{
    ZipReader zip(fileName);

    // Sheets in workbook order, and whether dates count from 1904.
    struct SheetRef { QString name, id; };
    std::vector<SheetRef> sheetRefs;
    bool base1904 = false;
    {
        const auto part = zip.Part(u"xl/workbook.xml"_s);
        if (!part)
            notReadable(fileName, u"λείπει το βιβλίο εργασίας (xl/workbook.xml)."_s);
        QXmlStreamReader xml(*part);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QString v = attribute(xml, u"date1904");
                base1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                // Only the prefixed id, the relationship id, is taken, because the unprefixed
                // sheetId attribute has a different meaning and would not match the relationship
                // keys.
                QString id;
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == u"id" && !a.prefix().isEmpty())
                        id = a.value().toString();
                sheetRefs.push_back({attribute(xml, u"name"), id});
            }
        }
        checkXml(xml, fileName, u"xl/workbook.xml"_s);
    }
    QHash<QString, QString> targets;
    {
        if (const auto part = zip.Part(u"xl/_rels/workbook.xml.rels"_s)) {
            QXmlStreamReader xml(*part);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"Relationship")
                    targets.insert(attribute(xml, u"Id"), attribute(xml, u"Target"));
            }
            checkXml(xml, fileName, u"xl/_rels/workbook.xml.rels"_s);
        }
    }
    std::vector<QString> shared;
    {
        if (const auto part = zip.Part(u"xl/sharedStrings.xml"_s)) {
            QXmlStreamReader xml(*part);
            TPartProgress read(progress, *part, 0, 0.4);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"si") {
                    shared.push_back(readStringItem(xml));
                    read.element(xml);
                }
            }
            checkXml(xml, fileName, u"xl/sharedStrings.xml"_s);
        }
    }
    // There is one entry per xf inside cellXfs, in order, so a cell's s index picks its entry.
    // Each xf is judged against the numFmts read so far, so a custom format counts only when its
    // numFmt comes earlier in the part. The xfs under cellStyleXfs are skipped by the inCellXfs
    // flag.
    std::vector<bool> dateStyle;   // per cell format (the s attribute)
    {
        if (const auto part = zip.Part(u"xl/styles.xml"_s)) {
            QHash<int, bool> customDate;
            QXmlStreamReader xml(*part);
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement()) {
                    if (xml.name() == u"numFmt")
                        customDate.insert(attribute(xml, u"numFmtId").toInt(), isDateFormatCode(attribute(xml, u"formatCode")));
                    else if (xml.name() == u"cellXfs")
                        inCellXfs = true;
                    else if (inCellXfs && xml.name() == u"xf") {
                        const int id = attribute(xml, u"numFmtId").toInt();
                        dateStyle.push_back(customDate.contains(id) ? customDate.value(id) : isBuiltInDateFormat(id));
                    }
                } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                    inCellXfs = false;
                }
            }
            checkXml(xml, fileName, u"xl/styles.xml"_s);
        }
    }

    std::vector<TSheet> sheets;
    for (const SheetRef &ref : sheetRefs) {
        // When the relationship is missing, the sheet's position names the part: the third listed
        // sheet falls back to xl/worksheets/sheet3.xml.
        const QString path = partPath(targets.value(ref.id, u"worksheets/sheet%1.xml"_s.arg(sheets.size() + 1)));
        const auto part = zip.Part(path);
        if (!part)
            notReadable(fileName, u"λείπει το φύλλο «%1»."_s.arg(ref.name));
        TSheet sheet;
        sheet.title = ref.name;
        QXmlStreamReader xml(*part);
        // sheetRefs cannot be empty inside this loop. With three sheets each gets 0.2, so the
        // second one reports within [0.6, 0.8].
        const double share = 0.6 / double(sheetRefs.size());
        TPartProgress read(progress, *part, 0.4 + share * double(sheets.size()), 0.4 + share * double(sheets.size() + 1));
        // Rows and cells without an r attribute continue from the previous one: row starts at -1
        // so that such a first row is 0, and column restarts at -1 on every row.
        int row = -1, column = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"row") {
                bool ok = false;
                const int r = attribute(xml, u"r").toInt(&ok);
                row = ok ? r - 1 : row + 1;
                column = -1;
            } else if (xml.name() == u"c") {
                read.element(xml);
                int r = row;
                const QXmlStreamAttributes attributes = xml.attributes();
                const QString at = attribute(attributes, u"r");
                // A cell's own reference also sets its row. A bad reference gives column -1: that
                // cell is dropped by putCell and the next unreferenced cell goes to column 0.
                const int c = at.isEmpty() ? column + 1 : columnFromReference(at, &r);
                column = c;
                const QString type = attribute(attributes, u"t");
                const int style = attribute(attributes, u"s").toInt();
                QString value;
                bool hasValue = false;
                QString inlineText;
                bool hasInline = false;
                // The reader moves on to this cell's </c>. The formula <f> and any other child are
                // skipped whole, so only the cached value <v> or the inline string is kept.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement()) {
                        if (xml.name() == u"v") {
                            value = xml.readElementText();
                            hasValue = true;
                        } else if (xml.name() == u"is") {
                            inlineText = readStringItem(xml);
                            hasInline = true;
                        } else {
                            xml.skipCurrentElement();
                        }
                    } else if (xml.isEndElement() && xml.name() == u"c") {
                        break;
                    }
                }
                // A cell with no <v> (only styled) stays empty. Type s indexes the shared strings
                // and throws when the index is out of range, naming the cell. Types str and e are
                // text, b is true only for "1", and d is an ISO date kept as text when it does not
                // parse. Any other type is a number, which becomes a date when its style is a date
                // style and the serial is in range.
                TSheetCell cell;
                if (type == u"inlineStr") {
                    if (hasInline)
                        cell = TSheetCell::Text(inlineText);
                } else if (!hasValue) {
                } else if (type == u"s") {
                    const qsizetype index = value.trimmed().toLongLong();
                    if (index < 0 || std::size_t(index) >= shared.size())
                        notReadable(fileName, u"το κελί %1 του φύλλου «%2» δείχνει κείμενο που δεν υπάρχει."_s.arg(at, ref.name));
                    cell = TSheetCell::Text(shared[std::size_t(index)]);
                } else if (type == u"str" || type == u"e") {
                    cell = TSheetCell::Text(decodeEscapes(value));
                } else if (type == u"b") {
                    cell.kind = TSheetCell::Kind::Boolean;
                    cell.number = value.trimmed() == u"1" ? 1 : 0;
                } else if (type == u"d") {
                    const QDateTime d = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
                    // Rebuilding from the date and time drops any offset written in the value,
                    // which keeps the same naive local time as serial dates.
                    cell = d.isValid() ? TSheetCell::Date(QDateTime(d.date(), d.time())) : TSheetCell::Text(value);
                } else {
                    bool ok = false;
                    const double number = value.trimmed().toDouble(&ok);
                    if (!ok)
                        cell = TSheetCell::Text(value);
                    else if (style >= 0 && std::size_t(style) < dateStyle.size() && dateStyle[std::size_t(style)]
                             && serialDate(number, base1904).isValid())
                        cell = TSheetCell::Date(serialDate(number, base1904));
                    else
                        cell = TSheetCell::Number(number);
                }
                // Empty cells are not stored, so cells that carry only formatting do not lengthen
                // the rows.
                if (cell.kind != TSheetCell::Kind::Empty)
                    putCell(sheet, r, c, std::move(cell));
            } else if (xml.name() == u"mergeCell") {
                // Merged ranges are only collected here; TSheet::SpreadMerges copies their values
                // later, on request.
                const QRect range = rangeFromReference(attribute(xml, u"ref"));
                if (range.isValid())
                    sheet.merges.push_back(range);
            }
        }
        checkXml(xml, fileName, path);
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// --- .ods --------------------------------------------------------------------------------------

const QString kOdsTable = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0"_s;
const QString kOdsOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0"_s;
const QString kOdsText = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0"_s;

// A missing, zero, negative or non-numeric count gives 1; number-columns-repeated="3" gives 3.
int repeatCount(const QXmlStreamReader &xml, const QString &name)
{
    bool ok = false;
    const int n = xml.attributes().value(kOdsTable, name).toInt(&ok);
    return ok && n > 0 ? n : 1;
}

// The text of a paragraph with its spaces, tabs and line breaks.
void readOdsText(QXmlStreamReader &xml, QString &out)
{
    // Called on the start of an element; it appends that element's text and returns at its end
    // element. Nested elements such as spans recurse and return at their own ends. text:s adds c
    // spaces (one when c is absent, at most 1000), tabs and line breaks become their characters,
    // and annotations are left out.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            out += xml.text();
        } else if (xml.isStartElement()) {
            if (xml.namespaceUri() == kOdsText && xml.name() == u"s") {
                bool ok = false;
                const int n = xml.attributes().value(kOdsText, u"c"_s).toInt(&ok);
                out += QString(ok && n > 0 ? std::min(n, 1000) : 1, u' ');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == kOdsText && xml.name() == u"tab") {
                out += u'\t';
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == kOdsText && xml.name() == u"line-break") {
                out += u'\n';
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == kOdsOffice && xml.name() == u"annotation") {
                xml.skipCurrentElement();
            } else {
                readOdsText(xml, out);
            }
        } else if (xml.isEndElement()) {
            return;
        }
    }
}

// Float, percentage and currency take office:value, and dates take the date-time or the plain
// date. The paragraph text is used only when no typed value was taken, so a number's formatted
// display text is ignored, while strings and bad numbers keep their text. Several paragraphs are
// joined with line breaks. The reader ends on the cell's end element.
TSheetCell readOdsCell(QXmlStreamReader &xml)
{
    const QXmlStreamAttributes a = xml.attributes();
    const QStringView type = a.value(kOdsOffice, u"value-type"_s);
    TSheetCell cell;
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double n = a.value(kOdsOffice, u"value"_s).toDouble(&ok);
        if (ok)
            cell = TSheetCell::Number(n);
    } else if (type == u"date") {
        const QString v = a.value(kOdsOffice, u"date-value"_s).toString();
        QDateTime d = QDateTime::fromString(v, Qt::ISODateWithMs);
        if (!d.isValid())
            d = QDateTime(QDate::fromString(v, Qt::ISODate), QTime(0, 0));
        if (d.isValid())
            cell = TSheetCell::Date(QDateTime(d.date(), d.time()));
    } else if (type == u"boolean") {
        cell.kind = TSheetCell::Kind::Boolean;
        cell.number = a.value(kOdsOffice, u"boolean-value"_s) == u"true" ? 1 : 0;
    }
    QString text;
    bool paragraphs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.namespaceUri() == kOdsText && xml.name() == u"p") {
                if (paragraphs)
                    text += u'\n';
                paragraphs = true;
                readOdsText(xml, text);
            } else {
                xml.skipCurrentElement();
            }
        } else if (xml.isEndElement()) {
            break;
        }
    }
    if (cell.kind == TSheetCell::Kind::Empty && paragraphs)
        cell = TSheetCell::Text(text);
    return cell;
}

// content.xml holds every sheet, and its progress spans the whole [0, 1]. Only rows of depth-1
// tables are stored. The sheets vector grows only when a top-level table starts, and sheet is
// retaken right after, so it points into the current vector.
std::vector<TSheet> readOds(const QString &fileName, const TSheetProgress &progress)
{
    ZipReader zip(fileName);
    const auto part = zip.Part(u"content.xml"_s);
    if (!part)
        notReadable(fileName, u"λείπει το περιεχόμενο (content.xml)."_s);
    std::vector<TSheet> sheets;
    QXmlStreamReader xml(*part);
    TPartProgress read(progress, *part, 0, 1);
    TSheet *sheet = nullptr;
    int row = 0;
    int depth = 0;   // nested tables (sub-tables) are not sheets
    while (!xml.atEnd()) {
        xml.readNext();
        // A table's end is handled before the start-element filter, so depth drops back and rows
        // after a sub-table still go to their sheet.
        if (xml.isEndElement() && xml.namespaceUri() == kOdsTable && xml.name() == u"table") {
            if (--depth == 0)
                sheet = nullptr;
            continue;
        }
        if (!xml.isStartElement() || xml.namespaceUri() != kOdsTable)
            continue;
        if (xml.name() == u"table") {
            if (depth++ == 0) {
                sheets.emplace_back();
                sheet = &sheets.back();
                sheet->title = xml.attributes().value(kOdsTable, u"name"_s).toString();
                row = 0;
            }
        } else if (xml.name() == u"table-row" && sheet && depth == 1) {
            read.element(xml);
            // A repeated row is stored once per repetition, but only when it has content. A long
            // empty repetition at the end of a sheet only moves row on, clamped at kMaxRows.
            const int rows = repeatCount(xml, u"number-rows-repeated"_s);
            std::vector<std::pair<int, TSheetCell>> cells;
            int column = 0;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"table-row")
                    break;
                if (!xml.isStartElement())
                    continue;
                // Covered cells (those hidden under a span) are still read so that their content
                // is consumed, but they are stored empty; they still move the column on, keeping
                // later cells in place.
                const bool covered = xml.name() == u"covered-table-cell";
                if (!covered && xml.name() != u"table-cell") {
                    xml.skipCurrentElement();
                    continue;
                }
                const int repeat = repeatCount(xml, u"number-columns-repeated"_s);
                const int spanColumns = repeatCount(xml, u"number-columns-spanned"_s);
                const int spanRows = repeatCount(xml, u"number-rows-spanned"_s);
                TSheetCell cell = readOdsCell(xml);
                if (covered)
                    cell = {};
                // The rectangle is (x = column, y = row, width, height): a cell at column 1, row 4
                // spanning 2 columns and 3 rows covers columns 1–2 and rows 4–6.
                if (!covered && (spanColumns > 1 || spanRows > 1) && row < kMaxRows && column < kMaxColumns)
                    sheet->merges.push_back(QRect(column, row, std::min(spanColumns, kMaxColumns), std::min(spanRows, kMaxRows)));
                if (cell.kind != TSheetCell::Kind::Empty)
                    for (int i = 0; i < repeat && column + i < kMaxColumns; ++i)
                        cells.emplace_back(column + i, cell);
                // Empty cells move the column on too, by their repeat count; the count is added in
                // 64 bits and clamped, so a huge count cannot overflow.
                column = int(std::min<qint64>(qint64(column) + repeat, kMaxColumns));
            }
            if (!cells.empty())
                for (int i = 0; i < rows && row + i < kMaxRows; ++i)
                    for (const auto &[c, cell] : cells)
                        putCell(*sheet, row + i, c, cell);
            row = int(std::min<qint64>(qint64(row) + rows, kMaxRows));
        }
    }
    checkXml(xml, fileName, u"content.xml"_s);
    return sheets;
}

// --- .csv --------------------------------------------------------------------------------------

// The separator that splits the first lines into the most fields (quotes respected): a decimal
// comma here and there does not outweigh the separators of every line.
QChar guessSeparator(QStringView text)
{
    int semicolons = 0, commas = 0, tabs = 0, lines = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\n' && ++lines >= 20)
            break;
        else if (c == u';')
            ++semicolons;
        else if (c == u',')
            ++commas;
        else if (c == u'\t')
            ++tabs;
    }
    if (tabs > semicolons && tabs > commas)
        return u'\t';
    return commas > semicolons ? u',' : u';';
}

// A midnight time is shown as the date alone; otherwise seconds are shown and milliseconds
// dropped.
QString dateText(const QDateTime &value)
{
    if (value.time() == QTime(0, 0))
        return value.date().toString(u"dd/MM/yyyy"_s);
    return value.toString(u"dd/MM/yyyy HH:mm:ss"_s);
}

// Numbers use GreekNumberText, with a decimal comma, which is why the CSV writer separates with
// ';'.
QString cellText(const TSheetCell &cell)
{
    switch (cell.kind) {
    case TSheetCell::Kind::Empty:
        return {};
    case TSheetCell::Kind::Text:
        return cell.text;
    case TSheetCell::Kind::Number:
        return GreekNumberText(cell.number);
    case TSheetCell::Kind::Date:
        return dateText(cell.date);
    case TSheetCell::Kind::Boolean:
        return cell.number != 0 ? u"TRUE"_s : u"FALSE"_s;
    }
    return {};
}

// A field is quoted when it holds ';', a quote, CR or LF, or starts or ends with white space, and
// inner quotes are doubled: ` a"b` becomes `" a""b"`. Commas need no quotes since ';' is the
// separator.
QString csvField(const QString &text)
{
    const bool quote = text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')
        || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString q = text;
    q.replace(u"\""_s, u"\"\""_s);
    return u'"' + q + u'"';
}

// Moves a finished file over the target: the target is never cut short before the new file is whole.
void replaceFile(const QString &temporary, const QString &target)
{
    // A temporary file is private; the sheet is as readable as any document the user saves.
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        throw EFileError(u"Δεν ήταν δυνατό να γραφτεί το αρχείο «%1»."_s.arg(QDir::toNativeSeparators(target)));
    }
}

// The whole text is built in memory: a header of titles, then one line per row, ';'-separated and
// ended with CRLF. Cells beyond the columns are dropped, and missing cells give empty fields.
// Progress runs from 0 and is reported every 1024 rows. The UTF-8 byte order mark is written
// first; DecodeCsvText recognises it when reading back.
void writeCsv(const QString &fileName, const std::vector<TSheetColumn> &columns,
              const std::vector<std::vector<TSheetCell>> &rows, const TSheetProgress &progress)
{
    QString text;
    text.reserve(qsizetype(rows.size()) * 200 + 1000);
    QStringList titles;
    for (const TSheetColumn &c : columns)
        titles << csvField(c.title);
    text += titles.join(u';') + u"\r\n"_s;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<TSheetCell> &row = rows[r];
        if (progress && r % kRowsPerReport == 0)
            progress(double(r) / double(rows.size()));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0)
                text += u';';
            if (c < row.size())
                text += csvField(cellText(row[c]));
        }
        text += u"\r\n"_s;
    }
    // Auto-removal is off so that the file survives close() and can be renamed over the target.
    QTemporaryFile file(fileName + u".XXXXXX"_s);
    file.setAutoRemove(false);
    const QByteArray bytes = "\xEF\xBB\xBF" + text.toUtf8();
    // Writing counts only when every byte went out and the flush succeeded; otherwise the partial
    // temporary file is removed.
    const bool written = file.open() && file.write(bytes) == bytes.size() && file.flush();
    const QString temporary = file.fileName();
    file.close();
    if (!written) {
        QFile::remove(temporary);
        throw EFileError(u"Δεν ήταν δυνατό να γραφτεί το αρχείο «%1»."_s.arg(QDir::toNativeSeparators(fileName)));
    }
    replaceFile(temporary, fileName);
}

// --- .xlsx writing -----------------------------------------------------------------------------

// A workbook left open by an error is closed, and the file its closing writes goes with the
// reserved temporary name: nothing is left beside the target.
struct WorkbookCloser {
    lxw_workbook *workbook;
    QString temporary;
    ~WorkbookCloser()
    {
        if (workbook)
            workbook_close(workbook);
        QFile::remove(temporary);
    }
};

QString safeSheetName(QString title)
{
    static const QString forbidden = u"[]:*?/\\"_s;
    for (QChar &c : title)
        if (forbidden.contains(c))
            c = u'_';
    title = title.left(31);
    return title.isEmpty() ? u"Φύλλο1"_s : title;
}

// The reserving QTemporaryFile is closed at the end of its block but kept, so the name is unique
// and libxlsxwriter can overwrite it by name. In constant-memory mode libxlsxwriter writes each
// row out as it goes, so cells must arrive by ascending row: the header first, then rows 1, 2 and
// so on.
void writeXlsx(const QString &fileName, const QString &sheetTitle, const std::vector<TSheetColumn> &columns,
               const std::vector<std::vector<TSheetCell>> &rows, const TSheetProgress &progress)
{
    // libxlsxwriter writes by name; give it a fresh name beside the target, then move it over.
    QString temporary;
    {
        QTemporaryFile reserve(fileName + u".XXXXXX"_s);
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw EFileError(u"Δεν ήταν δυνατό να γραφτεί το αρχείο «%1»."_s.arg(QDir::toNativeSeparators(fileName)));
        temporary = reserve.fileName();
    }
    WorkbookCloser book{nullptr, temporary};
    const auto fail = [&](const QString &why) {
        throw EFileError(u"Δεν ήταν δυνατό να γραφτεί το αρχείο «%1»: %2"_s.arg(QDir::toNativeSeparators(fileName), why));
    };

    // Widths in characters, from the longest text of each column.
    std::vector<int> widths(columns.size(), 8);
    for (std::size_t c = 0; c < columns.size(); ++c)
        widths[c] = std::max<int>(widths[c], int(columns[c].title.size()) + 4);
    for (const auto &row : rows)
        for (std::size_t c = 0; c < row.size() && c < columns.size(); ++c) {
            const TSheetCell &cell = row[c];
            const int length = cell.kind == TSheetCell::Kind::Date ? 11
                : cell.kind == TSheetCell::Kind::Text              ? int(std::min<qsizetype>(cell.text.size(), 200))
                                                                   : int(GreekNumberText(cell.number).size());
            widths[c] = std::max(widths[c], length + 2);
        }

    const QByteArray path = QFile::encodeName(temporary);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book.workbook = workbook_new_opt(path.constData(), &options);
    if (!book.workbook)
        fail(u"δεν δημιουργείται το βιβλίο εργασίας."_s);
    const QByteArray name = safeSheetName(sheetTitle).toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book.workbook, name.constData());

    lxw_format *title = workbook_add_format(book.workbook);
    format_set_bold(title);
    format_set_text_wrap(title);
    format_set_align(title, LXW_ALIGN_VERTICAL_TOP);
    format_set_bg_color(title, 0xDDE4EE);
    format_set_border(title, LXW_BORDER_THIN);
    // Read-only formats get a grey background and keep the default lock, while editable ones are
    // unlocked; the date ones show dd/mm/yyyy. The column's format comes from the column's date
    // flag, a written cell's from its own kind.
    lxw_format *formats[2][2];   // [read-only][date]
    for (int readOnly = 0; readOnly < 2; ++readOnly)
        for (int date = 0; date < 2; ++date) {
            lxw_format *f = workbook_add_format(book.workbook);
            if (readOnly)
                format_set_bg_color(f, 0xE7E6E6);
            else
                format_set_unlocked(f);
            if (date)
                format_set_num_format(f, "dd/mm/yyyy");
            formats[readOnly][date] = f;
        }

    for (std::size_t c = 0; c < columns.size(); ++c) {
        const lxw_col_t col = lxw_col_t(c);
        worksheet_set_column(sheet, col, col, std::min(widths[c], 60), formats[columns[c].readOnly][columns[c].date]);
        const QByteArray t = columns[c].title.toUtf8();
        worksheet_write_string(sheet, 0, col, t.constData(), title);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (progress && r % kRowsPerReport == 0)
            progress(kRowsShare * double(r) / double(rows.size()));
        const lxw_row_t row = lxw_row_t(r + 1);
        for (std::size_t c = 0; c < rows[r].size() && c < columns.size(); ++c) {
            const TSheetCell &cell = rows[r][c];
            const lxw_col_t col = lxw_col_t(c);
            // The date format follows the cell's kind, so a date cell in a column not flagged as
            // dates still shows as a date.
            lxw_format *f = formats[columns[c].readOnly][cell.kind == TSheetCell::Kind::Date ? 1 : 0];
            lxw_error error = LXW_NO_ERROR;
            switch (cell.kind) {
            case TSheetCell::Kind::Empty:
                break;
            case TSheetCell::Kind::Text: {
                // An empty text is not written, so the cell stays blank instead of holding an
                // empty string.
                if (cell.text.isEmpty())
                    break;
                const QByteArray utf8 = cell.text.toUtf8();
                error = worksheet_write_string(sheet, row, col, utf8.constData(), f);
                break;
            }
            case TSheetCell::Kind::Number:
                error = worksheet_write_number(sheet, row, col, cell.number, f);
                break;
            case TSheetCell::Kind::Boolean:
                error = worksheet_write_boolean(sheet, row, col, cell.number != 0, f);
                break;
            case TSheetCell::Kind::Date: {
                const QDate d = cell.date.date();
                const QTime t = cell.date.time();
                // Milliseconds ride as a fraction of the seconds: 12 s 500 ms gives 12.5.
                lxw_datetime when{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
                error = worksheet_write_datetime(sheet, row, col, &when, f);
                break;
            }
            }
            if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                fail(u"το κείμενο της γραμμής %1, στήλη «%2», είναι μεγαλύτερο από όσο χωράει ένα κελί (32.767 χαρακτήρες)."_s
                         .arg(r + 2)
                         .arg(columns[c].title));
            if (error != LXW_NO_ERROR)
                fail(QString::fromUtf8(lxw_strerror(error)));
        }
    }
    // The header row and the first column stay in view. The filter spans header row 0 down to row
    // rows.size(), the last data row, so with no rows it covers the header alone.
    worksheet_freeze_panes(sheet, 1, 1);
    if (!columns.empty())
        worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), lxw_col_t(columns.size() - 1));
    // Closing writes the packed file; the pointer is set to null at once so that WorkbookCloser
    // does not close it again, even when this fails.
    const lxw_error closed = workbook_close(book.workbook);
    book.workbook = nullptr;
    if (closed != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(closed)));
    replaceFile(temporary, fileName);
    book.temporary.clear();
}

} // namespace

// Negative or out-of-range positions, and short rows, give the shared empty cell instead of
// growing the grid.
const TSheetCell &TSheet::Cell(int row, int column) const
{
    if (row < 0 || column < 0 || std::size_t(row) >= rows.size())
        return kEmptyCell;
    const auto &cells = rows[std::size_t(row)];
    return std::size_t(column) < cells.size() ? cells[std::size_t(column)] : kEmptyCell;
}

// Each merge whose top row is at firstRow or below gets its top-left value copied into every other
// cell it covers. Merges that start above firstRow are left alone, as are merges whose top-left
// cell is empty. The value is copied because putCell may reallocate the rows and would invalidate
// a reference. For example, A2:A4 holding "x" in A2 fills A3 and A4.
void TSheet::SpreadMerges(int firstRow)
{
    for (const QRect &range : merges) {
        if (range.top() < firstRow)
            continue;
        const TSheetCell value = Cell(range.top(), range.left());
        if (value.kind == TSheetCell::Kind::Empty)
            continue;
        // A range as tall as the whole sheet is a formatting habit, not data.
        const int bottom = std::min(range.bottom(), int(rows.size()) - 1);
        for (int r = range.top(); r <= bottom; ++r)
            for (int c = range.left(); c <= range.right() && c < kMaxColumns; ++c)
                if (r != range.top() || c != range.left())
                    putCell(*this, r, c, value);
    }
}

// The suffix is compared without case, so "list.XLSX" counts. These are the readable suffixes;
// WriteSheetFile writes only .xlsx and .csv.
bool IsSheetFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == u"xlsx" || suffix == u"ods" || suffix == u"csv";
}

// A UTF-8 or UTF-16 byte order mark decides the encoding and is dropped. Without one, the bytes
// are decoded as strict UTF-8, and any invalid sequence, such as a lone byte above 0x7F, sends the
// whole text to decodeCp1253 instead.
QString DecodeCsvText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeCp1253(bytes);
}

// Every cell produced is text; nothing is parsed as a number. A leading "sep=" line gives the
// separator from its fifth character and is skipped; without a line break, nothing is left to
// parse. A quote opens only at the very start of a field. Inside quotes "" is a quote and any
// other quote closes, after which characters join the same field. For example, `a;"b;c";` gives a,
// "b;c" and an empty cell.
TSheet ParseCsvText(const QString &input, const TSheetProgress &progress)
{
    TSheet sheet;
    QStringView text(input);
    // Excel's own hint of the separator.
    QChar separator;
    if (text.startsWith(u"sep=") && text.size() >= 5) {
        separator = text[4];
        qsizetype end = text.indexOf(u'\n');
        text = end < 0 ? QStringView() : text.mid(end + 1);
    } else {
        separator = guessSeparator(text);
    }
    std::vector<TSheetCell> row;
    QString field;
    bool quoted = false, wasQuoted = false, any = false;
    // An unquoted empty field is an empty cell, while a quoted "" is a text cell, so the two stay
    // told apart.
    const auto endField = [&] {
        if (!field.isEmpty() || wasQuoted)
            row.push_back(TSheetCell::Text(field));
        else
            row.emplace_back();
        field.clear();
        wasQuoted = false;
    };
    // A row of only empty cells is stored as an empty vector, so blank lines keep their place in
    // the row count.
    const auto endRow = [&] {
        endField();
        const bool blank = std::all_of(row.begin(), row.end(), [](const TSheetCell &c) { return c.kind == TSheetCell::Kind::Empty; });
        sheet.rows.push_back(blank ? std::vector<TSheetCell>{} : std::move(row));
        row.clear();
        any = false;
    };
    const auto rowEnded = [&](qsizetype at) {
        endRow();
        if (progress && sheet.rows.size() % kRowsPerReport == 0)
            progress(double(at) / double(text.size()));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        any = true;
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // A CR followed by LF ends only one row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            rowEnded(i);
        } else {
            field += c;
        }
    }
    // The last row is ended only when something follows the last line break, or a quote is still
    // open: "a\n" gives one row, not two, and "a" also gives one.
    if (any || quoted || !field.isEmpty() || !row.empty())
        endRow();
    return sheet;
}

// The suffix decides the format regardless of case, and anything that is not an existing file
// throws first. A .csv is read whole and becomes one sheet named after the file's complete base
// name; any other suffix throws through notReadable.
std::vector<TSheet> ReadSheetFile(const QString &fileName, const TSheetProgress &progress)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw EFileError(u"Το αρχείο «%1» δεν υπάρχει."_s.arg(QDir::toNativeSeparators(fileName)));
    const QString suffix = info.suffix().toLower();
    if (suffix == u"xlsx")
        return readXlsx(fileName, progress);
    if (suffix == u"ods")
        return readOds(fileName, progress);
    if (suffix == u"csv") {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(u"Δεν ήταν δυνατό να ανοιχτεί το αρχείο «%1»."_s.arg(QDir::toNativeSeparators(fileName)));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EFileError(u"Σφάλμα κατά την ανάγνωση του αρχείου «%1»."_s.arg(QDir::toNativeSeparators(fileName)));
        TSheet sheet = ParseCsvText(DecodeCsvText(bytes), progress);
        sheet.title = info.completeBaseName();
        return {std::move(sheet)};
    }
    notReadable(fileName, u"διαβάζονται μόνο αρχεία .xlsx, .ods και .csv."_s);
}

// The sheet title is used only for .xlsx; a .csv has no sheet name.
void WriteSheetFile(const QString &fileName, const QString &sheetTitle, const std::vector<TSheetColumn> &columns,
                    const std::vector<std::vector<TSheetCell>> &rows, const TSheetProgress &progress)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xlsx")
        writeXlsx(fileName, sheetTitle, columns, rows, progress);
    else if (suffix == u"csv")
        writeCsv(fileName, columns, rows, progress);
    else
        throw EFileError(u"Το αρχείο «%1» πρέπει να τελειώνει σε .xlsx ή .csv."_s.arg(QDir::toNativeSeparators(fileName)));
}

// The shortest digits that read back as the same value, in fixed notation and without group
// separators, with the decimal point turned into a comma: 1234.5 gives "1234,5" and 0.1 gives
// "0,1".
QString GreekNumberText(double value)
{
    QString text = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    text.replace(u'.', u',');
    return text;
}
