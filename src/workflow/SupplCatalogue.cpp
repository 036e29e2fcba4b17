#include "SupplCatalogue.h"

#include "SheetFiles.h"

#include "BriefData.h"
#include "ComRout.h"
#include "Cp1253.h"
#include "Errors.h"
#include "ErrorText.h"
#include "UiPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kFileName = u"cdsSupplData"_s;

// Column limits of the import: code, description, price, currency code, unit. The reader takes
// one character more than each.
constexpr int kCodeLimit = 20;
constexpr int kDescLimit = 30;
constexpr int kPriceLimit = 12;
constexpr int kCurrencyLimit = 1;
constexpr int kUnitLimit = 20;

// Leading and trailing spaces and control characters go.
QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QStringView tabColumn(QStringView line, int index, int limit)
{
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        start = line.indexOf(u'\t', start);
        if (start < 0)
            return {};
        ++start;
    }
    const qsizetype most = qsizetype(limit) + 1;
    qsizetype end = start;
    while (end < line.size() && end - start < most) {
        const QChar c = line[end];
        if (c == u'\t' || c == u'\n' || c == u'\r')
            break;
        ++end;
    }
    return line.sliced(start, end - start);
}

} // namespace

std::optional<double> ReadRegionalNumber(const QString &text, QChar decimalSeparator)
{
    QString plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            plain += text[i++];
        return i - start;
    };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        plain += text[i++];
    qsizetype count = digits();
    if (i < text.size() && text[i] == decimalSeparator) {
        plain += u'.';
        ++i;
        count += digits();
    }
    if (count == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        plain += u'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            plain += text[i++];
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

std::optional<int> readWholeNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9')
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Each character that the code page lacks becomes the base letter of its decomposition when the
// code page has that, otherwise '?'. Saving would refuse the catalogue otherwise.
QString keepToCodePage(const QString &text)
{
    if (isCp1253Encodable(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char32_t code = QChar::isHighSurrogate(text[i].unicode()) && i + 1 < text.size()
                && QChar::isLowSurrogate(text[i + 1].unicode())
            ? QChar::surrogateToUcs4(text[i], text[i + 1])
            : text[i].unicode();
        const qsizetype width = code > 0xFFFF ? 2 : 1;
        const QStringView one = QStringView(text).mid(i, width);
        i += width;
        if (width == 1 && isCp1253Encodable(one)) {
            out += one;
            continue;
        }
        const QString base = one.toString().normalized(QString::NormalizationForm_D);
        if (!base.isEmpty() && !base[0].isSurrogate() && isCp1253Encodable(QStringView(base).left(1)))
            out += base[0];
        else
            out += u'?';
    }
    return out;
}

void copyCatalogueFile(TovClient &catalogue, const QString &file)
{
    TovClient source;
    source.LoadDataFile(file);
    std::vector<std::pair<TField *, TField *>> pairs;
    for (int i = 0; i < catalogue.FieldCount(); ++i) {
        TField *to = catalogue.Fields(i);
        if (to->FieldKind() != TFieldKind::fkData && to->FieldKind() != TFieldKind::fkInternalCalc)
            continue;
        if (TField *from = source.FindField(to->FieldName()))
            pairs.emplace_back(from, to);
    }
    TControlsGuard quiet(catalogue);
    try {
        for (source.First(); !source.Eof(); source.Next()) {
            if (pairs.empty())
                break;   // nothing to copy: a record would stay empty and be dropped
            catalogue.Insert();
            for (const auto &[from, to] : pairs)
                to->SetAsVariant(from->AsVariant());
            catalogue.Post();
        }
    } catch (...) {
        // The half-made record goes; those copied before it stay.
        if (catalogue.State() == TDataSetState::dsInsert)
            catalogue.Cancel();
        throw;
    }
}

// The catalogue keeps no pending changes and no undo log.
void dropChangeLog(TovClient &catalogue)
{
    catalogue.SetLogChanges(true);
    catalogue.MergeChangeLog();
    catalogue.SetLogChanges(false);
}

} // namespace

QString SupplDataImportedText(int count)
{
    return (count == 1 ? u"Εισήχθη "_s : u"Εισήχθησαν "_s) + CountOf(count, u"εγγραφή"_s, u"εγγραφές"_s) + u'.';
}

TSupplDataPlace SupplDataPlace()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return TSupplDataPlace{QDir(dataFolder).filePath(kFileName),
                           QDir(QCoreApplication::applicationDirPath()).filePath(kFileName)};
}

TSupplDataOwner::TSupplDataOwner(QString file) : m_file(std::move(file)) {}

TSupplDataOwner::~TSupplDataOwner() = default;

bool TSupplDataOwner::Acquire(std::chrono::milliseconds wait)
{
    if (Owned())
        return true;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    auto lock = std::make_unique<QLockFile>(m_file + u".lock"_s);
    // An owner may keep the file for a whole working day: only a lock whose process is gone is
    // stale, never an old one.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(int(wait.count()))) {
        // A folder that cannot hold the lock cannot hold the catalogue either: nobody else owns
        // it, and the save will say why it fails.
        m_unlockable = lock->error() != QLockFile::LockFailedError;
        return m_unlockable;
    }
    m_lock = std::move(lock);
    return true;
}

void TSupplDataOwner::Release()
{
    m_lock.reset();
    m_unlockable = false;
}

bool TSupplDataOwner::Owned() const { return m_unlockable || (m_lock && m_lock->isLocked()); }

void TSupplDataOwner::CheckWritable() const
{
    if (!Owned())
        throw EFileError(SupplDataReadOnlyText());
}

QString SupplDataReadOnlyText()
{
    return u"Το αρχείο ειδών είναι ανοιχτό σε άλλο παράθυρο του προγράμματος. Εδώ εμφανίζεται μόνο για ανάγνωση: "
           u"οι αλλαγές, οι εισαγωγές και η εκκαθάριση γίνονται στο παράθυρο που το άνοιξε πρώτο."_s;
}

QString SupplDataBusyText(const QString &file)
{
    return u"Το αρχείο ειδών «%1» χρησιμοποιείται από το πρόγραμμα ή από άλλη εργασία και δεν ελευθερώθηκε. "
           u"Κλείστε το πρόγραμμα (ή περιμένετε να τελειώσει η άλλη εργασία) και δοκιμάστε ξανά."_s.arg(QDir::toNativeSeparators(file));
}

QString GetTabColumn(const QString &line, int index, int limit)
{
    return tabColumn(line, index, limit).toString();
}

QString DecodeSupplDataText(const QByteArray &bytes)
{
    const auto decode = [&](QStringConverter::Encoding encoding, qsizetype skip) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        return QString(decoder(QByteArrayView(bytes).sliced(skip)));
    };
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = decode(QStringConverter::Utf8, 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        text = decode(QStringConverter::Utf16LE, 2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = decode(QStringConverter::Utf16BE, 2);
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        text = utf8(bytes);
        if (utf8.hasError())
            return decodeCp1253(bytes);   // every byte has a character there
    }
    return keepToCodePage(text);
}

QChar SystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? u'.' : point.front();
}

namespace {

// The fields an import line fills, found once for a whole file. A target without a price or a
// currency field takes the other values.
struct TImportFields {
    TField *code, *description, *price, *unit, *currency;
    explicit TImportFields(TovClient &target)
        : code(target.FieldByName(u"CodeEidosSuppl"_s)), description(target.FieldByName(u"DescEidosSuppl"_s)),
          price(target.FindField(u"Price"_s)), unit(target.FieldByName(u"Monada"_s)),
          currency(target.FindField(u"Nomisma"_s))
    {
    }
    // A catalogue has a handful of units over many items: each item shares its unit's text
    // instead of holding a copy of it.
    QString sharedUnit(QString unit) const
    {
        const auto known = units.constFind(unit);
        if (known != units.cend())
            return *known;
        if (units.size() < 256)
            units.insert(unit);
        return unit;
    }
    mutable QSet<QString> units;
};

void addImportLine(const QString &line, TovClient &target, const TImportFields &fields, QChar decimalSeparator)
{
    const QString code = trimmed(tabColumn(line, 0, kCodeLimit)).toString();
    const QString description = trimmed(tabColumn(line, 1, kDescLimit)).toString();
    const double price = ReadRegionalNumber(trimmed(tabColumn(line, 2, kPriceLimit)).toString(), decimalSeparator)
                             .value_or(0);
    const int currency = readWholeNumber(trimmed(tabColumn(line, 3, kCurrencyLimit))).value_or(1);
    const QString unit = fields.sharedUnit(trimmed(tabColumn(line, 4, kUnitLimit)).toString());

    target.Insert();
    fields.code->SetAsString(code);
    fields.description->SetAsString(description);
    try {
        if (fields.price)
            fields.price->SetAsFloat(static_cast<double>(RoundDecimals(2, price)));
    } catch (const EDatabaseError &) {   // a price too large to round stays empty
    }
    fields.unit->SetAsString(unit);
    try {
        if (fields.currency)
            fields.currency->SetAsInteger(currency);
    } catch (const EDatabaseError &) {
    }
    target.Post();
}

namespace {

// A spreadsheet's first sheet, its columns by position as in the tab-separated file: each row that
// is not empty becomes the line the text file would have had.
int importSheetRows(TovClient &catalogue, const QString &file, QChar decimalSeparator,
                    const TImportProgress &progress)
{
    // Reading the file is the first half of the progress, its rows the second.
    TSheetProgress read;
    if (progress)
        read = [&progress](double done) { progress(0, done / 2); };
    const std::vector<TSheet> sheets = ReadSheetFile(file, read);
    if (sheets.empty())
        return 0;
    TControlsGuard quiet(catalogue);
    const TImportFields fields(catalogue);
    int count = 0;
    const std::vector<std::vector<TSheetCell>> &rows = sheets.front().rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<TSheetCell> &row = rows[i];
        if (std::all_of(row.begin(), row.end(), [](const TSheetCell &c) { return c.IsEmpty(); }))
            continue;
        QStringList columns;
        for (const TSheetCell &cell : row) {
            QString text;
            if (cell.kind == TSheetCell::Kind::Number) {
                text = QLocale::c().toString(cell.number, 'f', QLocale::FloatingPointShortest);
                text.replace(u'.', decimalSeparator);
            } else if (cell.kind == TSheetCell::Kind::Date) {
                text = cell.date.date().toString(u"dd/MM/yyyy"_s);
            } else if (cell.kind == TSheetCell::Kind::Boolean) {
                text = cell.number != 0 ? u"1"_s : u"0"_s;
            } else {
                text = cell.text;
                text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
            }
            columns << text;
        }
        addImportLine(columns.join(u'\t'), catalogue, fields, decimalSeparator);
        ++count;
        if (progress)
            progress(count, 0.5 + double(i + 1) / double(rows.size()) / 2);
    }
    return count;
}

} // namespace

// What an import reads of a line: the first five columns, each to twice its limit (a character
// outside the code page may take two code units and become one), without the CRs that a line
// loses anyway. When a sixth column began, the tab before it stays, so that text read later
// goes to it and not to the fifth.
QString importedPart(QString text)
{
    text.remove(u'\r');
    const int limits[] = {kCodeLimit, kDescLimit, kPriceLimit, kCurrencyLimit, kUnitLimit};
    QString kept;
    qsizetype start = 0;
    for (const int limit : limits) {
        const qsizetype tab = text.indexOf(u'\t', start);
        const qsizetype stop = tab < 0 ? text.size() : tab;
        kept += QStringView(text).mid(start, std::min(stop - start, 2 * (qsizetype(limit) + 1)));
        if (tab < 0)
            return kept;
        kept += u'\t';
        start = tab + 1;
    }
    return kept;
}

// An import file read as a stream of lines, a block at a time: memory holds a block and the line
// being read, and of a line longer than that only what the import reads of it. The encoding is
// told as DecodeSupplDataText tells it; text ends at the end of the file or at a Ctrl+Z.
class TImportLines {
public:
    TImportLines(QFile &file, const QString &name) : m_file(file), m_name(name)
    {
        const QByteArray start = m_file.peek(3);
        failOnError();
        if (start.startsWith("\xEF\xBB\xBF"))
            begin(QStringConverter::Utf8, 3);
        else if (start.startsWith("\xFF\xFE"))
            begin(QStringConverter::Utf16LE, 2);
        else if (start.startsWith("\xFE\xFF"))
            begin(QStringConverter::Utf16BE, 2);
        else if (wholeFileIsUtf8())
            begin(QStringConverter::Utf8, 0);
        else
            m_cp1253 = true;   // every byte has a character there
    }

    // How much of the file was read, from 0 to 1.
    double Done() const { return m_size > 0 ? double(m_file.pos()) / double(m_size) : 1.0; }

    // The next line, without its LF; false once the text is over.
    bool next(QString &line)
    {
        for (;;) {
            const qsizetype lf = m_text.indexOf(u'\n', m_searchFrom);
            if (lf >= 0) {
                line = finish(QStringView(m_text).mid(m_pos, lf - m_pos));
                m_pos = m_searchFrom = lf + 1;
                return true;
            }
            if (m_ended) {
                if (m_pos >= m_text.size() && !m_cut)
                    return false;
                line = finish(QStringView(m_text).mid(m_pos));
                m_pos = m_searchFrom = m_text.size();
                return true;
            }
            m_searchFrom = m_text.size();
            readBlock();
        }
    }

private:
    static constexpr qint64 kBlock = 256 * 1024;

    void begin(QStringConverter::Encoding encoding, qint64 skip)
    {
        m_decoder = QStringDecoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        if (!m_file.seek(skip))
            failOnError(true);
    }

    bool wholeFileIsUtf8()
    {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        for (;;) {
            const QByteArray bytes = m_file.read(kBlock);
            failOnError();
            if (bytes.isEmpty())
                break;
            (void)QString(utf8(bytes));
            if (utf8.hasError())
                break;
        }
        if (!m_file.seek(0))
            failOnError(true);
        return !utf8.hasError();
    }

    void readBlock()
    {
        // What was read is dropped; a line that grows past a few blocks keeps only what is read of it.
        m_text.remove(0, m_pos);
        m_searchFrom -= m_pos;
        m_pos = 0;
        if (m_text.size() > 4 * kBlock) {
            m_head = importedPart(m_head + m_text);
            m_cut = true;
            m_text.clear();
            m_searchFrom = 0;
        }
        const QByteArray bytes = m_file.read(kBlock);
        failOnError();
        if (bytes.isEmpty()) {
            m_ended = true;
            return;
        }
        QString text = m_cp1253 ? decodeCp1253(bytes) : QString(m_decoder(bytes));
        // Ctrl+Z ends the text, as it ends a text file on the systems these files come from.
        if (const qsizetype eof = text.indexOf(QChar(26)); eof >= 0) {
            text.truncate(eof);
            m_ended = true;
        }
        m_text += text;
    }

    // A line as the import reads it: in the code page, a CR before the LF or elsewhere dropped.
    QString finish(QStringView rest)
    {
        QString line = keepToCodePage(m_cut ? m_head + rest.toString() : rest.toString());
        m_head.clear();
        m_cut = false;
        if (line.contains(u'\r'))
            line.remove(u'\r');
        return line;
    }

    void failOnError(bool always = false)
    {
        if (always || m_file.error() != QFileDevice::NoError)
            throw EFileError(u"Σφάλμα κατά την ανάγνωση του αρχείου «%1»."_s.arg(QDir::toNativeSeparators(m_name)));
    }

    QFile &m_file;
    QString m_name;
    qint64 m_size = m_file.size();
    QStringDecoder m_decoder;
    bool m_cp1253 = false;
    bool m_ended = false;
    QString m_head;           // what is kept of the start of an overlong line
    bool m_cut = false;       // the line being read is overlong: m_head holds its start
    QString m_text;           // decoded text not yet handed out, from m_pos on
    qsizetype m_pos = 0;
    qsizetype m_searchFrom = 0;
};

} // namespace

void AddSupplDataLine(const QString &line, TovClient &target, QChar decimalSeparator)
{
    addImportLine(line, target, TImportFields(target), decimalSeparator);
}

int ImportSupplDataFile(TovClient &catalogue, const QString &textFile, QChar decimalSeparator,
                        const TImportProgress &progress, const std::function<void()> &closed)
{
    QFile in(textFile);
    if (QFileInfo(textFile).isDir() || !in.open(QIODevice::ReadOnly))
        throw EFileError(u"Δεν ήταν δυνατό να ανοιχτεί το αρχείο «%1»."_s.arg(QDir::toNativeSeparators(textFile)));
    int count = 0;
    const QString suffix = QFileInfo(textFile).suffix().toLower();
    if (suffix == u"xlsx" || suffix == u"ods") {
        in.close();
        try {
            count = importSheetRows(catalogue, textFile, decimalSeparator, progress);
        } catch (...) {
            if (closed)
                closed();
            throw;
        }
        if (closed)
            closed();
        return count;
    }
    try {
        TImportLines lines(in, textFile);
        const TImportFields fields(catalogue);
        TControlsGuard quiet(catalogue);
        QString line;
        while (lines.next(line)) {
            addImportLine(line, catalogue, fields, decimalSeparator);
            ++count;
            if (progress)
                progress(count, lines.Done());
        }
        in.close();
    } catch (...) {
        in.close();
        if (closed)
            closed();
        throw;
    }
    if (closed)
        closed();
    return count;
}

void LoadSupplData(TovClient &catalogue, const TSupplDataPlace &place)
{
    try {
        catalogue.CreateDataSet();
        const QString file = !QFileInfo::exists(place.file) && !place.formerFile.isEmpty()
                && QFileInfo::exists(place.formerFile)
            ? place.formerFile
            : place.file;
        copyCatalogueFile(catalogue, file);
    } catch (const std::exception &) {
        // A missing or damaged file leaves the catalogue empty or with what was copied.
    }
    try {
        if (catalogue.Active())
            dropChangeLog(catalogue);
    } catch (const std::exception &) {
    }
}

void LoadSupplDataStrict(TovClient &catalogue, const QString &file)
{
    catalogue.CreateDataSet();
    copyCatalogueFile(catalogue, file);
    dropChangeLog(catalogue);
}

void SaveSupplData(TovClient &catalogue, const QString &file)
{
    TSupplDataOwner owner(file);
    if (!owner.Acquire())
        throw EFileError(SupplDataBusyText(file));
    SaveSupplData(catalogue, owner);
}

void SaveSupplData(TovClient &catalogue, const TSupplDataOwner &owner)
{
    owner.CheckWritable();
    const QString &file = owner.File();
    if (catalogue.Active())
        catalogue.CheckBrowseMode();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw EFileError(u"Δεν ήταν δυνατό να δημιουργηθεί ο φάκελος «%1»."_s.arg(QDir::toNativeSeparators(folder)));
    catalogue.SaveDataFile(file, clFastest);
}

bool ShowSupplDataFromStart(TovClient &catalogue)
{
    if (!catalogue.Active() || catalogue.IsEmpty())
        return false;
    catalogue.First();
    catalogue.SetIndexFieldNames(QString());
    return true;
}

void ImportSupplData(TUiPort &ui, TovClient &catalogue, const QString &file)
{
    TSupplDataOwner owner(file);
    if (!owner.Acquire()) {
        ui.ShowMessage(SupplDataBusyText(file));
        return;
    }
    ImportSupplData(ui, catalogue, owner);
}

void ImportSupplData(TUiPort &ui, TovClient &catalogue, const TSupplDataOwner &owner)
{
    // An import into a catalogue this window cannot write would be lost with the window.
    if (!owner.Owned()) {
        ui.ShowMessage(SupplDataReadOnlyText());
        return;
    }
    TChooserRequest request;
    request.captionSuffix = u" — αρχείο κειμένου για εισαγωγή ειδών"_s;
    const std::optional<TChooserAnswer> answer = ui.ChooseFolder(request);
    // The error of any step is shown as it stands and the catalogue file stays as it was; what
    // was imported before the error stays in memory. A cancel takes back every line imported:
    // the import runs with the change log on, which the catalogue otherwise does without.
    try {
        int imported = -1;
        if (answer) {
            const QString source = answer->folder + answer->fileName;
            TProgress progress(ui, u"Εισαγωγή ειδών από το «%1»…"_s.arg(QDir::toNativeSeparators(source)), 1000);
            catalogue.SetLogChanges(true);
            const auto logDropped = qScopeGuard([&catalogue] {
                try {
                    if (catalogue.Active())
                        dropChangeLog(catalogue);
                } catch (const std::exception &) {
                }
                catalogue.SetLogChanges(false);
            });
            try {
                imported = ImportSupplDataFile(
                    catalogue, source, SystemDecimalSeparator(),
                    [&](int count, double done) {
                        ui.SetStatusText(SupplDataImportedText(count), true);
                        progress.Step(qint64(done * 1000));
                    },
                    [&ui] { ui.SetStatusText(u"Η εργασία ολοκληρώθηκε."_s); });
            } catch (const EAbort &) {
                while (catalogue.Active() && catalogue.UndoLastChange(false)) {
                }
                ShowSupplDataFromStart(catalogue);
                ui.SetStatusText(u"Η εισαγωγή ακυρώθηκε· το αρχείο ειδών έμεινε όπως ήταν."_s);
                return;
            }
        }
        SaveSupplData(catalogue, owner);
        if (imported >= 0) {
            const QString source = QDir::toNativeSeparators(answer->folder + answer->fileName);
            const QString count = CountOf(imported, u"εγγραφή"_s, u"εγγραφές"_s);
            ui.SetStatusText(u"Η εργασία ολοκληρώθηκε: %1 από το «%2»· το αρχείο ειδών φυλάχτηκε στο «%3»."_s
                                 .arg(count, source, QDir::toNativeSeparators(owner.File())));
        }
    } catch (...) {
        if (const std::optional<QString> text = CurrentErrorText())
            ui.ShowMessage(*text);
    }
}

QString ClearSupplDataQuestion(int records)
{
    const QString what = records == 1
        ? u"Να διαγραφεί η εγγραφή του αρχείου ειδών που εμφανίζεται;"_s
        : u"Να διαγραφούν οι %1 εγγραφές του αρχείου ειδών που εμφανίζονται;"_s.arg(records);
    return what + u'\n' + u"Η διαγραφή αποθηκεύεται αμέσως και δεν αναιρείται."_s;
}

void ClearSupplData(TUiPort &ui, TovClient &catalogue, const QString &file)
{
    TSupplDataOwner owner(file);
    if (!owner.Acquire()) {
        ui.ShowMessage(SupplDataBusyText(file));
        return;
    }
    ClearSupplData(ui, catalogue, owner);
}

void ClearSupplData(TUiPort &ui, TovClient &catalogue, const TSupplDataOwner &owner)
{
    if (!owner.Owned()) {
        ui.ShowMessage(SupplDataReadOnlyText());
        return;
    }
    try {
        // Only what is in view goes: with a search in force, the matching records.
        const int records = catalogue.RecordCount();
        if (records > 0 && !ui.ConfirmDestructive(ClearSupplDataQuestion(records)))
            return;
        {
            TControlsGuard quiet(catalogue);
            for (int left = catalogue.RecordCount(); left > 0;) {
                catalogue.Delete();
                const int now = catalogue.RecordCount();
                if (now >= left)
                    break;   // a record that will not go must not hold the command forever
                left = now;
            }
        }
        SaveSupplData(catalogue, owner);
    } catch (const std::exception &) {
        // The clear reports nothing.
    }
}

void SortSupplData(TovClient &catalogue, const QString &fieldName)
{
    if (!catalogue.Active())
        return;
    TField *field = catalogue.FindField(fieldName);
    if (!field)
        return;
    catalogue.SetIndexFieldNames(field->FieldKind() == TFieldKind::fkLookup ? field->KeyFields
                                                                             : field->FieldName());
}

void PickSupplData(TDmBrief &brief)
{
    TovClient &lines = *brief.cdsProsforesD;
    TovClient &catalogue = *brief.cdsSupplData;
    if (lines.RecordCount() == 0 || lines.FieldByName(u"EIDOS_CODIKOS_PROM"_s)->IsNull())
        return;
    lines.Edit();
    const auto copy = [](const std::function<void()> &step) {
        try {
            step();
        } catch (const std::exception &) {   // one copy failing leaves the others to be done
        }
    };
    const auto field = [](TovClient &ds, const QString &name) { return ds.FieldByName(name); };
    copy([&] { field(lines, u"EIDOS_CODIKOS_SUPPLIER"_s)->SetAsVariant(field(catalogue, u"CodeEidosSuppl"_s)->AsVariant()); });
    copy([&] { field(lines, u"DESCEIDOSSUPPL"_s)->SetAsVariant(field(catalogue, u"DescEidosSuppl"_s)->AsVariant()); });
    copy([&] { field(lines, u"SUPPL_MONADA_METRHSHS"_s)->SetAsVariant(field(catalogue, u"Monada"_s)->AsVariant()); });
    copy([&] {
        const double price = field(catalogue, u"Price"_s)->AsFloat();
        field(lines, u"EIDOS_PRICE_PROM"_s)->SetAsFloat(static_cast<double>(RoundDecimals(2, price)));
    });
    copy([&] { field(lines, u"PROM_TEXNIKH"_s)->SetAsVariant(field(catalogue, u"EidosTechical"_s)->AsVariant()); });
}
