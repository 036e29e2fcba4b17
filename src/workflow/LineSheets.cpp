/*
 * Moves the offer's lines out to a spreadsheet and takes edited values back in. ExportLines writes
 * each display row of cdsProsforesD under the columns of LineSheetColumns. Import runs in two
 * steps. PlanLineImport reads the file, finds the sheet by its key column title, converts each
 * cell, keeps only values that differ from the offer, and tries those changes on a trial copy so
 * the offer's rules can refuse them. ApplyLineImport then sets them on the real lines only when
 * the plan has no problems, putting the lines back if anything fails. ExportLinesToSheet and
 * ImportLinesFromSheet wrap these in file dialogs, progress and preview.
 */
#include "LineSheets.h"

#include "BriefData.h"
#include "Cp1253.h"
#include "DataPacket.h"
#include "Errors.h"
#include "FieldTypes.h"
#include "SheetFiles.h"
#include "UiPort.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The line key. Lines are found by it both when planning and when applying, and its column is the
// first of LineSheetColumns.
const QString kKeyField = u"RECSN"_s;

// How far down a sheet its title row may stand (a heading or two above it is common).
constexpr int kTitleRowsSearched = 20;

// The loops over rows report their progress every so many rows.
constexpr int kRowsPerStep = 256;

bool isTextField(const TField *field)
{
    return valueKind(field->DataType()) == TValueKind::Text;
}
bool isDateField(const TField *field)
{
    const TValueKind kind = valueKind(field->DataType());
    return kind == TValueKind::Date || kind == TValueKind::DateTime;
}
bool isWholeField(const TField *field)
{
    const TValueKind kind = valueKind(field->DataType());
    return kind == TValueKind::Integer || kind == TValueKind::Unsigned;
}

// Cuts any fraction. It is given only whole numbers below 1e15, so 12.0 is written as "12".
QString wholeText(double value)
{
    return QString::number(qint64(value));
}

// A stored value as a sheet cell: numbers stay numbers, dates dates.
TSheetCell cellOf(const TField *field, const QVariant &value)
{
    // Null or invalid values, invalid dates and empty text all become empty cells, so a blank
    // stays blank after a round trip. A non-text value that does not convert to a number is
    // written as its text.
    if (value.isNull() || !value.isValid())
        return {};
    if (isDateField(field)) {
        const QDateTime d = value.toDateTime();
        return d.isValid() ? TSheetCell::Date(d) : TSheetCell{};
    }
    if (!isTextField(field)) {
        bool ok = false;
        const double n = value.toDouble(&ok);
        return ok ? TSheetCell::Number(n) : TSheetCell::Text(value.toString());
    }
    const QString text = value.toString();
    return text.isEmpty() ? TSheetCell{} : TSheetCell::Text(text);
}

// A number written as text: a comma or a point before the decimals, no thousands separators.
std::optional<double> numberFromText(QString text)
{
    // Spaces and no-break spaces are removed first, so "1 234,5" reads as 1234.5, while "1.234,5"
    // fails the pattern and gives no number.
    text = text.trimmed();
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    static const QRegularExpression number(u"^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"_s);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // A value too big for a double, such as 1e999, is refused here rather than kept as infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A date written as text: day, month and year with '/', '.' or '-' between them (a two-digit year
// from 1950 to 2049, as the grid reads it), or the ISO form.
std::optional<QDateTime> dateFromText(const QString &input)
{
    const QString text = input.trimmed();
    static const QRegularExpression dmy(u"^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"_s);
    static const QRegularExpression iso(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T\\s](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"_s);
    int day = 0, month = 0, year = 0;
    QRegularExpressionMatch m = dmy.match(text);
    if (m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
        // A two-digit year: 49 becomes 2049, 50 becomes 1950.
        if (m.captured(3).size() == 2)
            year += year < 50 ? 2000 : 1900;
    } else if (m = iso.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // QDate rejects a day that does not exist, as in 31/02. An absent seconds group reads as 0.
    const QDate date(year, month, day);
    const QTime time = m.captured(4).isEmpty() ? QTime(0, 0)
                                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// The text a user sees for a cell, used in problem messages and when a number is written into a
// text field.
QString shownText(const TSheetCell &cell)
{
    switch (cell.kind) {
    case TSheetCell::Kind::Text:
        return cell.text;
    case TSheetCell::Kind::Number:
        return GreekNumberText(cell.number);
    case TSheetCell::Kind::Date:
        return cell.date.time() == QTime(0, 0) ? cell.date.date().toString(u"dd/MM/yyyy"_s)
                                               : cell.date.toString(u"dd/MM/yyyy HH:mm:ss"_s);
    case TSheetCell::Kind::Boolean:
        return cell.number != 0 ? u"TRUE"_s : u"FALSE"_s;
    case TSheetCell::Kind::Empty:
        break;
    }
    return {};
}

// The value a cell gives a field, or the reason it gives none.
struct Converted {
    QVariant value;
    QString problem;
};

Converted convertCell(const TField *field, const TSheetCell &cell)
{
    // An empty cell gives a null value with no problem, so clearing a cell clears the field.
    if (cell.IsEmpty())
        return {};
    const QString shown = shownText(cell);
    if (isDateField(field)) {
        // Naive, as the dataset keeps its dates.
        const auto naive = [](const QDateTime &d) { return QVariant(QDateTime(d.date(), d.time(), Qt::UTC)); };
        if (cell.kind == TSheetCell::Kind::Date)
            return {naive(cell.date), {}};
        if (cell.kind == TSheetCell::Kind::Text)
            if (const auto d = dateFromText(cell.text))
                return {naive(*d), {}};
        return {{}, u"Το «%1» δεν είναι ημερομηνία (ηη/μμ/εεεε)."_s.arg(shown.trimmed())};
    }
    if (!isTextField(field)) {
        // A boolean cell leaves number empty and so is reported as not a number.
        std::optional<double> number;
        if (cell.kind == TSheetCell::Kind::Number)
            number = cell.number;
        else if (cell.kind == TSheetCell::Kind::Text)
            number = numberFromText(cell.text);
        else if (cell.kind == TSheetCell::Kind::Date)
            return {{}, u"Το «%1» είναι ημερομηνία, όχι αριθμός."_s.arg(shown)};
        if (!number)
            return {{}, u"Το «%1» δεν είναι αριθμός."_s.arg(shown.trimmed())};
        if (isWholeField(field)) {
            if (*number != std::floor(*number))
                return {{}, u"Το «%1» δεν είναι ακέραιος αριθμός."_s.arg(shown.trimmed())};
            // Whole-number fields take only the signed 32-bit range, so 3000000000 is refused.
            if (*number < -2147483648.0 || *number > 2147483647.0)
                return {{}, u"Ο αριθμός «%1» είναι εκτός ορίων."_s.arg(shown.trimmed())};
            return {QVariant(qint64(*number)), {}};
        }
        return {QVariant(*number), {}};
    }
    // A whole number below 1e15 in a text column is written without decimals, 12 as "12". Any
    // other number takes its shown form, for example 12.5 through GreekNumberText.
    QString text = cell.kind == TSheetCell::Kind::Number && cell.number == std::floor(cell.number)
            && std::fabs(cell.number) < 1e15
        ? wholeText(cell.number)
        : shown;
    // Only ftString fields have a length limit here, and a size of 0 means no limit.
    if (field->DataType() == TFieldType::ftString && field->Size() > 0 && text.size() > field->Size())
        return {{}, u"Το κείμενο έχει %1 χαρακτήρες, ενώ η στήλη δέχεται έως %2."_s.arg(text.size()).arg(field->Size())};
    // The message names the first character that code page 1253 cannot hold.
    if (!isCp1253Encodable(text)) {
        QString odd;
        for (const QChar c : text)
            if (!isCp1253Encodable(QStringView(&c, 1))) {
                odd = c;
                break;
            }
        return {{}, u"Το κείμενο έχει χαρακτήρα που δεν αποθηκεύεται στα αρχεία της προσφοράς («%1»)."_s.arg(odd)};
    }
    return {QVariant(text), {}};
}

// Whether a value read differs from the stored one as the spreadsheet can tell: numbers to the
// fifteen digits a spreadsheet keeps, dates to the second, text exactly but for line ends; an empty
// text is no text.
bool sameValue(const TField *field, const QVariant &stored, const QVariant &read)
{
    // Null, invalid and empty-string values all count as blank. Two blanks are the same; one blank
    // and one value differ.
    const auto blank = [](const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); };
    if (blank(stored) || blank(read))
        return blank(stored) && blank(read);
    if (isDateField(field)) {
        const QDateTime a = stored.toDateTime(), b = read.toDateTime();
        // Dates must match exactly and times within a second: 10:00:00.400 and 10:00:00.900 are
        // the same.
        return a.date() == b.date() && std::abs(a.time().msecsTo(b.time())) < 1000;
    }
    if (!isTextField(field)) {
        const double a = stored.toDouble(), b = read.toDouble();
        // Example: a stored 0.30000000000000004 and a read 0.3 print the same at 15 digits, so no
        // change is recorded.
        return a == b || QString::number(a, 'g', 15) == QString::number(b, 'g', 15);
    }
    // Spreadsheet programs keep a line break as LF alone; a memo typed here may have CR LF.
    QString a = stored.toString(), b = read.toString();
    if (a == b)
        return true;
    a.replace(u"\r\n"_s, u"\n"_s);
    b.replace(u"\r\n"_s, u"\n"_s);
    return a == b;
}

// simplified() trims and collapses inner runs of whitespace, so a title with a doubled space or a
// line break inside still matches.
QString normalTitle(const QString &title)
{
    return title.simplified();
}

// The same assignment as a grid cell's: a lookup column stores the key of the value chosen.
void assignLikeGrid(TovClient &lines, TField *field, const QVariant &value)
{
    // For a lookup column, the value is looked up in LookupDataSet by LookupResultField, and the
    // key found is set on the field named by KeyFields. An empty value or a missing lookup dataset
    // clears that key instead.
    if (field->FieldKind() != TFieldKind::fkLookup) {
        field->SetAsVariant(value);
        return;
    }
    TField *key = lines.FieldByName(field->KeyFields);
    if (value.isNull() || value.toString().isEmpty() || !field->LookupDataSet) {
        key->Clear();
        return;
    }
    key->SetAsVariant(field->LookupDataSet->Lookup(field->LookupResultField, value, field->LookupKeyFields));
}

// Display rows of the lines by key, rebuilt when a renumbered line has moved.
class LineFinder {
public:
    explicit LineFinder(TovClient &lines) : m_lines(lines), m_key(lines.FieldByName(kKeyField)) { rebuild(); }

    int Row(qint64 key)
    {
        const auto it = m_rows.constFind(key);
        if (it != m_rows.constEnd() && keyAt(*it) == key)
            return *it;
        rebuild();
        return m_rows.value(key, -1);
    }
    const QHash<qint64, int> &Rows() const { return m_rows; }
    std::optional<qint64> keyAt(int row)
    {
        const QVariant v = m_lines.DisplayValue(row, m_key);
        if (v.isNull() || !v.isValid())
            return std::nullopt;
        return v.toLongLong();
    }

private:
    void rebuild()
    {
        m_rows.clear();
        const int count = m_lines.DisplayRowCount();
        m_rows.reserve(count);
        for (int row = 0; row < count; ++row)
            if (const auto key = keyAt(row))
                m_rows.insert(*key, row);
    }

    TovClient &m_lines;
    TField *m_key;
    QHash<qint64, int> m_rows;
};

// Sets the values of a plan, line by line. With problems given, a refusal becomes a problem and the
// line is left as it was; without, the refusal is raised.
void setValues(TovClient &lines, const TLineImport &plan, std::vector<TSheetProblem> *problems,
               const TRowsDone &progress = {})
{
    // A key that is not found raises EDatabaseError even when problems is given. Every value of a
    // line is tried before deciding: one refusal cancels the whole line, so none of its values
    // stay. A refused Post is recorded at the row of the line's first value, under the key column
    // title.
    LineFinder finder(lines);
    int done = 0;
    for (const TLineImport::Change &change : plan.changes) {
        // Progress is reported every 256 changes, counted over lines changed, not over values.
        if (progress && ++done % kRowsPerStep == 0)
            progress(done, int(plan.changes.size()));
        const int row = finder.Row(change.key);
        if (row < 0)
            throw EDatabaseError(u"Η γραμμή με κλειδί %1 δεν βρέθηκε."_s.arg(change.key));
        lines.MoveToDisplayRow(row);
        lines.Edit();
        bool refused = false;
        for (const TLineImport::Value &v : change.values) {
            try {
                assignLikeGrid(lines, lines.FieldByName(v.field), v.value);
            } catch (const EDatabaseError &e) {
                if (!problems)
                    throw;
                problems->push_back({v.row, v.column, e.message()});
                refused = true;
            }
        }
        try {
            if (refused)
                lines.Cancel();
            else
                lines.Post();
        } catch (const EDatabaseError &e) {
            if (!problems)
                throw;
            problems->push_back({change.values.front().row, LineKeyTitle(), e.message()});
            lines.Cancel();
        }
    }
}

// The lines a plan changes, as they stand, in a packet without history: the copy the plan is
// tried on (a copy of the whole dataset would carry every version its change log keeps).
packet::DataPacket changedLines(TovClient &lines, const TLineImport &plan)
{
    // Only stored fields go in, described as the dataset describes them; a decimal field's size is
    // its Precision.
    packet::DataPacket p;
    std::vector<const TField *> stored;
    for (int i = 0; i < lines.FieldCount(); ++i) {
        const TField *f = lines.Fields(i);
        if (!f->IsStored())
            continue;
        stored.push_back(f);
        packet::Field pf;
        pf.name = f->FieldName();
        pf.type = f->DataType();
        pf.size = valueKind(f->DataType()) == TValueKind::Decimal ? f->Precision : f->Size();
        pf.decimals = f->Decimals;
        pf.attributes = f->PacketAttributes;
        pf.properties = f->PacketProperties;
        pf.typeWord = f->PacketTypeWord;
        p.fields.push_back(std::move(pf));
    }
    LineFinder finder(lines);
    p.rows.reserve(plan.changes.size());
    // Rows follow the plan's order, one per change, each holding its stored values as they are
    // displayed now.
    for (const TLineImport::Change &change : plan.changes) {
        const int row = finder.Row(change.key);
        packet::Row r;
        r.values.reserve(stored.size());
        for (const TField *f : stored)
            r.values.emplace_back(lines.DisplayValue(row, f));
        p.rows.push_back(std::move(r));
    }
    return p;
}

// The stored values of the lines a plan changes, to put back should the apply fail half-way.
struct SavedLine {
    qint64 key;
    std::vector<QVariant> values;
};

// Values are kept by field position, with a null placeholder for fields that are not stored, so
// restoreLines can index them by the same position.
std::vector<SavedLine> saveLines(TovClient &lines, const TLineImport &plan)
{
    std::vector<SavedLine> saved;
    saved.reserve(plan.changes.size());
    LineFinder finder(lines);
    for (const TLineImport::Change &change : plan.changes) {
        const int row = finder.Row(change.key);
        SavedLine line{change.key, {}};
        for (int i = 0; i < lines.FieldCount(); ++i)
            line.values.push_back(lines.Fields(i)->IsStored() ? lines.DisplayValue(row, lines.Fields(i)) : QVariant());
        saved.push_back(std::move(line));
    }
    return saved;
}

// Every stored field that is not read-only, in field order, so that a value a change rule computes
// is set again after its inputs.
void restoreLines(TovClient &lines, const std::vector<SavedLine> &saved)
{
    // A line left in edit by the failed setValues is cancelled before the cursor moves. Lines
    // whose key is no longer found are skipped, and only values that differ from the saved ones
    // are set.
    if (lines.State() != TDataSetState::dsBrowse)
        lines.Cancel();
    LineFinder finder(lines);
    for (const SavedLine &line : saved) {
        const int row = finder.Row(line.key);
        if (row < 0)
            continue;
        lines.MoveToDisplayRow(row);
        lines.Edit();
        for (int i = 0; i < lines.FieldCount(); ++i) {
            TField *f = lines.Fields(i);
            if (f->IsStored() && !f->ReadOnly() && !(f->AsVariant() == line.values[std::size_t(i)]))
                f->SetAsVariant(line.values[std::size_t(i)]);
        }
        lines.Post();
    }
}

QByteArray jsonString(const QString &text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')).toLatin1();
            else
                out += QString(c).toUtf8();
        }
    }
    return out + '"';
}

// The form is chosen by n == 1 alone, and n fills its %1, so plural(0, ...) takes the many form.
QString plural(int n, const QString &one, const QString &many)
{
    return (n == 1 ? one : many).arg(n);
}

} // namespace

// The third member of each entry marks a column the import never writes. The key must stay first,
// because LineKeyTitle and the import's key detection both take the front entry.
const std::vector<TLineSheetColumn> &LineSheetColumns()
{
    // The offer grid's columns, titles and order; the tender's own fields are read-only whatever
    // the grid lets one type, as the offer refuses them.
    static const std::vector<TLineSheetColumn> columns{
        {kKeyField, u"Κλειδί γραμμής"_s, true},
        {u"codeaa"_s, u"Α/A Γ.Π."_s, true},
        {u"supplcodeaa"_s, u"Α/Α προμηθ."_s, false},
        {u"EIDOS_CODIKOS_PROM"_s, u"Κωδικός είδους Γ.Π."_s, true},
        {u"DESCEIDOSPROMOF"_s, u"Περιγραφή είδους Γ.Π."_s, true},
        {u"lkpMM"_s, u"Μον. μέτρησης Γ.Π."_s, true},
        {u"EIDOS_CODIKOS_SUPPLIER"_s, u"Κωδ. είδους προμηθ."_s, false},
        {u"DESCEIDOSSUPPL"_s, u"Περιγραφή είδους προμηθευτή"_s, false},
        {u"EIDOS_POSOTHTA"_s, u"Ποσότητα"_s, true},
        {u"MIN_PARAGELIA"_s, u"Ελάχ. παραγγελία"_s, true},
        {u"SUPPL_MONADA_METRHSHS"_s, u"Μον. μέτρ. προμηθ."_s, false},
        {u"RELATION_MONADA_PROM"_s, u"Σχέση με μ.μ. διαγ."_s, false},
        {u"SUPPL_POSOTHTA"_s, u"Ποσότ. προμηθ."_s, false},
        {u"SUPPL_POSOT_SAMEMM"_s, u"Ποσότ. προμ. στην ίδια μον."_s, true},
        {u"EIDOS_PRICE_PROM"_s, u"Τιμή μον. προμηθ."_s, false},
        {u"EIDOS_PRICE"_s, u"Τιμή μον. Γ.Π."_s, true},
        {u"EIDOS_HAS_FPA"_s, u"Φ.Π.Α."_s, false},
        {u"EIDOS_KRATHSEIS"_s, u"Κρατήσεις"_s, false},
        {u"FACTORY_1"_s, u"Εργοστάσιο α."_s, false},
        {u"FACTORY_2"_s, u"Εργοστάσιο β."_s, false},
        {u"FACTORY_3"_s, u"Εργοστάσιο γ."_s, false},
        {u"DATE_LHXHS"_s, u"Ημερ. λήξης"_s, false},
        {u"DATE_PARASK"_s, u"Ημερ. κατασκευής"_s, false},
        {u"EKAPTY_CODE"_s, u"Κωδ. ΕΚΑΠΤΥ"_s, false},
        {u"SUPPL_OBESRV_PRICE"_s, u"Τιμή Παρατ."_s, false},
        {u"SUPPL_OBSERV_CODE"_s, u"Κωδ. Παρατ."_s, false},
        {u"PROM_TEXNIKH"_s, u"Τεχνικές προδιαγραφές Προμηθευτή"_s, false},
    };
    return columns;
}

QString LineKeyTitle()
{
    return LineSheetColumns().front().title;
}

int ExportLines(TDmBrief &brief, const QString &fileName, const TRowsDone &progress)
{
    // The lines must be active. Each display row becomes one sheet row, with its cells in
    // LineSheetColumns order.
    TovClient &lines = *brief.cdsProsforesD;
    if (!lines.Active())
        throw EDatabaseError(u"Δεν υπάρχει προσφορά για εξαγωγή: διαβάστε πρώτα μια προκήρυξη ή μια αποθηκευμένη προσφορά."_s);
    lines.CheckBrowseMode();
    std::vector<TSheetColumn> columns;
    std::vector<TField *> fields;
    for (const TLineSheetColumn &c : LineSheetColumns()) {
        TField *field = lines.FieldByName(c.field);
        fields.push_back(field);
        columns.push_back({c.title, c.readOnly, isDateField(field)});
    }
    // Progress counts each line twice: taken from the offer, then written to the file.
    const int count = lines.DisplayRowCount();
    std::vector<std::vector<TSheetCell>> rows(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        // Example: with 1000 lines, taking row 768 reports 768 of 2000, and the file half written
        // reports 1500 of 2000.
        if (progress && row % kRowsPerStep == 0)
            progress(row, 2 * count);
        auto &cells = rows[std::size_t(row)];
        cells.reserve(fields.size());
        for (TField *field : fields)
            cells.push_back(cellOf(field, lines.DisplayValue(row, field)));
    }
    TSheetProgress written;
    if (progress)
        written = [&](double done) { progress(count + int(done * count), 2 * count); };
    WriteSheetFile(fileName, u"Γραμμές προσφοράς"_s, columns, rows, written);
    return count;
}

TLineImport PlanLineImport(TDmBrief &brief, TdmPromLookup &lookups, const QString &fileName,
                           const TRowsDone &progress)
{
    TovClient &lines = *brief.cdsProsforesD;
    if (!lines.Active())
        throw EDatabaseError(u"Δεν υπάρχει προσφορά: διαβάστε πρώτα μια προκήρυξη ή μια αποθηκευμένη προσφορά."_s);
    lines.CheckBrowseMode();

    TLineImport plan;
    TLineImportReport &report = plan.report;
    report.fileName = fileName;
    const auto problem = [&report](int row, const QString &column, const QString &message) {
        report.problems.push_back({row, column, message});
    };

    // Of the progress, reading the file is the first half; going through its rows and trying the
    // changes on a copy of the lines share the second.
    TSheetProgress read;
    // Reading the file maps to 0 to 1000 of 2000.
    if (progress)
        read = [&progress](double done) { progress(int(done * 1000), 2000); };
    std::vector<TSheet> sheets = ReadSheetFile(fileName, read);
    TSheet *sheet = nullptr;
    int titleRow = -1;
    // The first sheet with a cell titled like the key column among its first twenty rows is used,
    // and that row becomes its title row.
    for (TSheet &s : sheets) {
        for (int r = 0; r < int(s.rows.size()) && r < kTitleRowsSearched && titleRow < 0; ++r)
            for (const TSheetCell &cell : s.rows[std::size_t(r)])
                if (cell.kind == TSheetCell::Kind::Text && normalTitle(cell.text) == LineKeyTitle())
                    titleRow = r;
        if (titleRow >= 0) {
            sheet = &s;
            break;
        }
    }
    // Without such a sheet, the one problem is reported at row 1 and the plan has no changes.
    if (!sheet) {
        problem(1, LineKeyTitle(), u"Κανένα φύλλο του αρχείου δεν έχει στήλη «%1»."_s.arg(LineKeyTitle()));
        return plan;
    }

    // Columns by title, in whatever order the user left them; titles of our own that appear twice
    // would leave it open which one counts.
    struct Column {
        int at;
        const TLineSheetColumn *def;
        TField *field;
    };
    std::vector<Column> columns;
    int keyAt = -1;
    const auto &titles = sheet->rows[std::size_t(titleRow)];
    // A title seen twice is a problem for the key column and for editable columns; a repeated
    // read-only title is passed over. Read-only columns other than the key are never read, so
    // values typed there are ignored.
    for (int c = 0; c < int(titles.size()); ++c) {
        if (titles[std::size_t(c)].kind != TSheetCell::Kind::Text)
            continue;
        const QString title = normalTitle(titles[std::size_t(c)].text);
        for (const TLineSheetColumn &def : LineSheetColumns()) {
            if (def.title != title)
                continue;
            const bool twice = std::any_of(columns.begin(), columns.end(), [&](const Column &k) { return k.def == &def; })
                || (&def == &LineSheetColumns().front() && keyAt >= 0);
            if (twice && (!def.readOnly || &def == &LineSheetColumns().front())) {
                problem(titleRow + 1, def.title, u"Η στήλη «%1» υπάρχει δύο φορές στο φύλλο «%2»."_s.arg(def.title, sheet->title));
                continue;
            }
            if (&def == &LineSheetColumns().front())
                keyAt = c;
            else if (!def.readOnly && !twice)
                columns.push_back({c, &def, lines.FieldByName(def.field)});
        }
    }
    // Any title problem ends the plan before the rows are read.
    if (!report.problems.empty())
        return plan;
    sheet->SpreadMerges(titleRow + 1);

    LineFinder finder(lines);
    QHash<qint64, int> seen;   // key -> spreadsheet row
    // Rows are reported 1-based, as the spreadsheet numbers them: with the title in row 0, the
    // first row below it is reported as row 2.
    for (int r = titleRow + 1; r < int(sheet->rows.size()); ++r) {
        if (progress && r % kRowsPerStep == 0)
            progress(1000 + int(qint64(r) * 500 / qint64(sheet->rows.size())), 2000);
        const auto &cells = sheet->rows[std::size_t(r)];
        // Rows with nothing in them are skipped without a problem and are not counted.
        if (std::all_of(cells.begin(), cells.end(), [](const TSheetCell &c) { return c.IsEmpty(); }))
            continue;
        const int rowNo = r + 1;
        const TSheetCell &keyCell = sheet->Cell(r, keyAt);
        if (keyCell.IsEmpty()) {
            problem(rowNo, LineKeyTitle(), u"Η γραμμή του φύλλου δεν έχει κλειδί."_s);
            continue;
        }
        std::optional<double> keyNumber = keyCell.kind == TSheetCell::Kind::Number ? std::optional<double>(keyCell.number)
            : keyCell.kind == TSheetCell::Kind::Text                                ? numberFromText(keyCell.text)
                                                                                    : std::nullopt;
        // The 9e15 limit keeps the key below 2^53, where every whole number is exact in a double
        // and converts to qint64 unchanged. A key of 12.5 or "abc" is a problem.
        if (!keyNumber || *keyNumber != std::floor(*keyNumber) || std::fabs(*keyNumber) > 9e15) {
            problem(rowNo, LineKeyTitle(), u"Το κλειδί «%1» δεν είναι κλειδί γραμμής."_s.arg(shownText(keyCell).trimmed()));
            continue;
        }
        const qint64 key = qint64(*keyNumber);
        // lines counts every row with a well-formed key, duplicates and unknown keys included.
        ++report.lines;
        if (const auto it = seen.constFind(key); it != seen.constEnd()) {
            problem(rowNo, LineKeyTitle(), u"Το κλειδί %1 υπάρχει ήδη στη γραμμή %2 του φύλλου."_s.arg(key).arg(*it));
            continue;
        }
        seen.insert(key, rowNo);
        // The cache is used as it is, since nothing moves the lines while planning.
        const int line = finder.Rows().value(key, -1);
        if (line < 0) {
            problem(rowNo, LineKeyTitle(), u"Καμία γραμμή της προσφοράς δεν έχει το κλειδί %1."_s.arg(key));
            continue;
        }
        TLineImport::Change change{key, {}};
        // A conversion problem is recorded and the other columns of the row are still read. Values
        // equal to the offer's, as sameValue judges them, make no change.
        for (const Column &column : columns) {
            const Converted read = convertCell(column.field, sheet->Cell(r, column.at));
            if (!read.problem.isEmpty()) {
                problem(rowNo, column.def->title, read.problem);
                continue;
            }
            if (!sameValue(column.field, lines.DisplayValue(line, column.field), read.value))
                change.values.push_back({column.def->field, read.value, rowNo, column.def->title});
        }
        if (!change.values.empty()) {
            ++report.changed;
            report.fields += int(change.values.size());
            plan.changes.push_back(std::move(change));
        }
    }

    // The rules have the last word: every change is tried on a copy of the lines.
    if (report.problems.empty() && !plan.changes.empty()) {
        TDmBrief trial(lookups);
        trial.cdsProsforesD->SetData(changedLines(lines, plan));
        TControlsGuard quiet(*trial.cdsProsforesD);
        TRowsDone tried;
        if (progress) {
            progress(1500, 2000);
            tried = [&progress](int done, int total) { progress(1500 + int(qint64(done) * 500 / total), 2000); };
        }
        setValues(*trial.cdsProsforesD, plan, &report.problems, tried);
    }
    // stable_sort keeps the problems of one row in the order they were found.
    std::stable_sort(report.problems.begin(), report.problems.end(),
                     [](const TSheetProblem &a, const TSheetProblem &b) { return a.row < b.row; });
    return plan;
}

void ApplyLineImport(TDmBrief &brief, const TLineImport &plan, const TRowsDone &progress)
{
    // A plan with problems is refused whole; one with no changes leaves the lines untouched.
    if (!plan.report.problems.empty())
        throw EDatabaseError(u"Το αρχείο έχει προβλήματα· δεν άλλαξε τίποτα."_s);
    TovClient &lines = *brief.cdsProsforesD;
    if (plan.changes.empty())
        return;
    TControlsGuard quiet(lines);
    // The cursor row and the planned lines' values are saved first. On any exception, a cancelled
    // progress included, the lines are put back, the cursor returns to its row and the exception
    // is passed on.
    const int current = lines.DisplayCurrentRow();
    const std::vector<SavedLine> before = saveLines(lines, plan);
    try {
        setValues(lines, plan, nullptr, progress);
    } catch (...) {
        restoreLines(lines, before);
        lines.MoveToDisplayRow(current);
        throw;
    }
    lines.MoveToDisplayRow(current);
}

QByteArray TLineImportReport::Json() const
{
    // Example: with no problems this gives {"lines": 3, "changed": 1, "fields": 2, "problems": []}
    // and a newline; each problem otherwise goes on its own indented line.
    QByteArray out = "{\"lines\": " + QByteArray::number(lines) + ", \"changed\": " + QByteArray::number(changed)
        + ", \"fields\": " + QByteArray::number(fields) + ", \"problems\": [";
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const TSheetProblem &p = problems[i];
        out += (i ? ",\n  " : "\n  ") + QByteArray("{\"row\": ") + QByteArray::number(p.row)
            + ", \"column\": " + jsonString(p.column) + ", \"message\": " + jsonString(p.message) + '}';
    }
    out += problems.empty() ? "]}\n" : "\n]}\n";
    return out;
}

QString TLineImportReport::Text() const
{
    // One line per fact: the line count, then the changes or that none change, then each problem
    // with its row and column.
    QStringList out;
    out << plural(lines, u"Το αρχείο έχει %1 γραμμή προσφοράς."_s, u"Το αρχείο έχει %1 γραμμές προσφοράς."_s);
    if (changed == 0)
        out << u"Καμία γραμμή δεν αλλάζει."_s;
    else
        out << plural(changed, u"Αλλάζει %1 γραμμή"_s, u"Αλλάζουν %1 γραμμές"_s) + u", "_s
                + plural(fields, u"%1 τιμή."_s, u"%1 τιμές."_s);
    if (!problems.empty()) {
        out << plural(int(problems.size()), u"Βρέθηκε %1 πρόβλημα· δεν θα αλλάξει τίποτα:"_s,
                      u"Βρέθηκαν %1 προβλήματα· δεν θα αλλάξει τίποτα:"_s);
        for (const TSheetProblem &p : problems)
            out << u"Γραμμή %1, στήλη «%2»: %3"_s.arg(p.row).arg(p.column, p.message);
    }
    return out.join(u'\n');
}

QStringList LineSheetSaveFilters()
{
    return {u"Βιβλίο εργασίας Excel (*.xlsx)"_s, u"Κείμενο CSV (*.csv)"_s};
}

QStringList LineSheetOpenFilters()
{
    return {u"Λογιστικά φύλλα (*.xlsx *.ods *.csv)"_s, u"Όλα τα αρχεία (*)"_s};
}

bool ExportLinesToSheet(TUiPort &ui, TDmBrief &brief)
{
    // Returns false only when no file is chosen. A name without a suffix gets .xlsx, and
    // ExportLines' progress is scaled to 900 of the 1000 steps.
    const auto file = ui.ChooseSaveFile(u"Εξαγωγή γραμμών σε λογιστικό φύλλο"_s, u"Γραμμές προσφοράς.xlsx"_s,
                                        LineSheetSaveFilters());
    if (!file)
        return false;
    QString name = *file;
    if (QFileInfo(name).suffix().isEmpty())
        name += u".xlsx"_s;
    // A cancel comes before the file is written.
    TProgress progress(ui, u"Εξαγωγή γραμμών στο «%1»…"_s.arg(QDir::toNativeSeparators(name)), 1000);
    const int count = ExportLines(brief, name, [&progress](int done, int total) {
        progress.Step(qint64(done) * 900 / std::max(total, 1));
    });
    ui.SetStatusText(plural(count, u"Γράφτηκε %1 γραμμή στο «%2»."_s, u"Γράφτηκαν %1 γραμμές στο «%2»."_s)
                         .arg(QDir::toNativeSeparators(name)));
    return true;
}

bool ImportLinesFromSheet(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups)
{
    const auto file = ui.ChooseOpenFile(u"Εισαγωγή τιμών από λογιστικό φύλλο"_s, LineSheetOpenFilters());
    if (!file)
        return false;
    // stepTo scales any done/total pair to 1000 steps. total is taken as at least 1, so an empty
    // count does not divide by zero.
    const auto stepTo = [](TProgress &progress) {
        return [&progress](int done, int total) { progress.Step(qint64(done) * 1000 / std::max(total, 1)); };
    };
    TLineImport plan;
    {
        // Nothing in the offer changes while the file is read.
        TProgress progress(ui, u"Ανάγνωση του «%1»…"_s.arg(QDir::toNativeSeparators(*file)), 1000);
        plan = PlanLineImport(brief, lookups, *file, stepTo(progress));
    }
    // Nothing is applied, and false is returned, when the preview is declined or the report says
    // it cannot be applied.
    if (!ui.PreviewLineImport(plan.report) || !plan.report.CanApply())
        return false;
    {
        // A cancel while the values go in puts every line back as it was.
        TProgress progress(ui, u"Εισαγωγή τιμών από το «%1»…"_s.arg(QDir::toNativeSeparators(*file)), 1000);
        ApplyLineImport(brief, plan, stepTo(progress));
    }
    // The offer is marked unsaved once the values are in.
    ui.SetOfferSaved(false);
    return true;
}
