/*
 * Checks a folder that holds an offer medium, economic or technical, and gathers what is wrong
 * with it: `problems` for faults and `notes` for facts worth a word. checkMedium first verifies
 * the folder's manifest and then reads every file once through loadFiles. A file that is missing,
 * unreadable or lacks a needed field is kept with no data, so every later check treats it as
 * empty. The checks then run in a fixed order: structure, price values, the kind-specific prices,
 * participants and components, so the messages come out in that order. CheckMediaPair checks both
 * media with their kinds given, keeps their files, and compares the datasets record by record with
 * compareRecords.
 */
#include "CheckMedium.h"

#include "ComRout.h"
#include "DataFiles.h"
#include "Errors.h"
#include "FolderWrite.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <span>

using namespace Qt::StringLiterals;

namespace {

using Kind = TMediumCheck::Kind;

// A dataset file read as it is, its fields taken from the file.
struct TFileData {
    // Null when the file is missing, unreadable or not the dataset its name says; value() then
    // gives null and records() gives nothing.
    std::unique_ptr<TovClient> data;

    // Looks the field up by name on each call and gives a null QVariant when the field or the data
    // is absent.
    QVariant value(const TRecord *r, const char16_t *field) const
    {
        const TField *f = data ? data->FindField(QString::fromUtf16(field)) : nullptr;
        return f ? data->RecordValue(r, f) : QVariant();
    }
    // A fresh vector of record pointers on each call, which is empty for a file that was not read.
    std::vector<const TRecord *> records() const { return data ? data->AllRecords() : std::vector<const TRecord *>{}; }
};

// Null, empty and whitespace-only values all count as not filled; for example "  " is not filled.
bool filled(const QVariant &v) { return !v.isNull() && !v.toString().trimmed().isEmpty(); }
double number(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }
// A null key becomes the empty text, so records with no key are looked up under "".
QString keyText(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// The files of a medium: the offer's datasets and the tender's reference tables.
const char16_t *const kRequired[] = {u"cdsProsforesM", u"cdsSupplier", u"cdsProsforesD", u"cdsProsfPapers"};
// A missing optional file is not a problem; only cdsVersion gets a note when it is absent or
// unreadable.
const char16_t *const kOptional[] = {u"cdsDiagExart", u"cdsProsfEidhAntal", u"cdsProsfEidhExa", u"cdsVersion"};

// The fields this check reads of each file. A file that lacks one is not the dataset its name
// says (another dataset's file copied under that name), and nothing of it is trusted.
const QHash<QString, QStringList> &fieldsRead()
{
    // Built once, on the first call. A file name not listed here, such as a reference table, gets
    // an empty list from value() and so has no required fields.
    static const QHash<QString, QStringList> fields{
        {u"cdsProsforesM"_s, {u"RECSN"_s, u"DIAGONISMOS_SN"_s}},
        {u"cdsProsforesD"_s,
         {u"codeaa"_s, u"supplcodeaa"_s, u"EIDOS_CODIKOS_PROM"_s, u"EIDOS_PRICE_PROM"_s, u"EIDOS_PRICE"_s,
          u"EIDOS_HAS_FPA"_s, u"RECSN"_s, u"EIDOSREC_SN"_s, u"PROSFORASN"_s}},
        // A tender package leaves the participant's key out: it is drawn when the offer is read.
        {u"cdsSupplier"_s, {u"SUPPLIER_NAME"_s, u"SUPPLIER_AFM"_s, u"DOY"_s}},
        {u"cdsProsfPapers"_s, {u"RECSN"_s, u"TITLE"_s}},
        {u"cdsDiagExart"_s, {u"EIDOSREC_SN"_s, u"AA"_s}},
        {u"cdsProsfEidhExa"_s, {u"RECSN"_s, u"MASTER_SN"_s, u"EIDOSREC_SN"_s, u"AA"_s}},
        {u"cdsProsfEidhAntal"_s, {u"RECSN"_s, u"EXART_SN"_s, u"DESCEIDOSSUPPL"_s, u"EIDOS_PRICE_PROM"_s, u"FPA"_s}},
    };
    return fields;
}

// Prices of the lines and of the spare parts; the technical medium holds each of them, and the
// VAT beside them, at zero.
const char16_t *const kLinePrices[] = {u"EIDOS_PRICE_PROM", u"EIDOS_PRICE"};
// Only the technical check uses these. The VAT flag of a line is among the zeroed fields but is
// not checked as a price.
const char16_t *const kLineZeroed[] = {u"EIDOS_PRICE_PROM", u"EIDOS_PRICE", u"EIDOS_HAS_FPA"};
// A spare part's VAT field is zeroed on the technical medium, but checkPriceValues does not check
// it as a price.
const char16_t *const kPartZeroed[] = {u"EIDOS_PRICE_PROM", u"FPA"};

// No unit price of a public tender comes near this; a larger one is a slip or a damaged file.
constexpr double kAbsurdPrice = 1e10;

// For example codeaa 3, supplcodeaa 1 and code "A12" give "3.1 (A12)".
QString lineName(const QVariant &codeaa, const QVariant &supplcodeaa, const QVariant &code)
{
    return u"%1.%2 (%3)"_s.arg(codeaa.toString(), supplcodeaa.toString(), code.toString());
}

QString lineName(const TFileData &lines, const TRecord *r)
{
    return lineName(lines.value(r, u"codeaa"), lines.value(r, u"supplcodeaa"), lines.value(r, u"EIDOS_CODIKOS_PROM"));
}

QString partName(const TFileData &parts, const TRecord *r)
{
    // The part's description in quotes, followed by its RECSN, which is empty when the RECSN is
    // null.
    return u"\"%1\" (RECSN %2)"_s.arg(parts.value(r, u"DESCEIDOSSUPPL").toString(), keyText(parts.value(r, u"RECSN")));
}

// Seventeen significant digits show the stored double exactly; 1e10 prints as "10000000000".
QString valueText(double v) { return QString::number(v, 'g', 17); }

// A price that cannot be meant: negative, not a number or infinite, or absurdly large.
std::optional<QString> priceFault(const QVariant &v)
{
    // A null price is not a fault here; a line with no price is left to checkEconomic.
    if (v.isNull())
        return std::nullopt;
    const double x = v.toDouble();
    // Finiteness is tested first because NaN compares false with everything, so it would slip past
    // both tests below.
    if (!std::isfinite(x))
        return u"δεν είναι αριθμός (%1)"_s.arg(v.toString());
    if (x < 0)
        return u"είναι αρνητική (%1)"_s.arg(valueText(x));
    // The bound is inclusive: exactly 1e10 already counts as absurd.
    if (x >= kAbsurdPrice)
        return u"είναι παράλογα μεγάλη (%1)"_s.arg(valueText(x));
    return std::nullopt;
}

// Records of `file` that share a key: one problem per key, naming the records.
void reportDuplicates(TMediumCheck &check, const QString &fileName, const TFileData &file,
                      const std::vector<const char16_t *> &keyFields,
                      const std::function<QString(const TRecord *)> &name)
{
    // Records grouped by their key text. `order` keeps each key's first appearance, so the
    // messages follow the file order and not the QHash order.
    QHash<QString, std::vector<const TRecord *>> byKey;
    std::vector<QString> order;
    for (const TRecord *r : file.records()) {
        QStringList parts;
        bool complete = true;
        for (const char16_t *k : keyFields) {
            const QVariant v = file.value(r, k);
            // A record with any null key field is left out of the grouping altogether, so records
            // without keys never count as duplicates.
            complete = complete && !v.isNull();
            parts << keyText(v);
        }
        if (!complete)
            continue;
        // A composite key is the field texts joined by ", "; for example codeaa 3 and supplcodeaa
        // 1 give "3, 1".
        const QString key = parts.join(u", "_s);
        auto &list = byKey[key];
        if (list.empty())
            order.push_back(key);
        list.push_back(r);
    }
    QStringList fields;
    for (const char16_t *k : keyFields)
        fields << QString::fromUtf16(k);
    for (const QString &key : order) {
        const auto &list = byKey[key];
        // A key held by one record only is fine and is skipped.
        if (list.size() < 2)
            continue;
        QStringList names;
        for (const TRecord *r : list)
            names << name(r);
        // One message per shared key, with the record count, the key fields, the key and every
        // record's name.
        check.problems << u"Το αρχείο \"%1\" έχει %2 με το ίδιο κλειδί %3 = %4: %5."_s.arg(
            fileName, CountOf(qint64(list.size()), u"εγγραφή"_s, u"εγγραφές"_s), fields.join(u", "_s), key,
            names.join(u", "_s));
    }
}

// Every version of every record of a technical medium's file, the earlier versions that a change
// log keeps included: a value left in any of the zeroed fields is a price sent to the office.
void reportTechnicalPrices(TMediumCheck &check, const QString &path, const QString &fileName,
                           std::span<const char16_t *const> zeroed, bool lines)
{
    // A missing file is left alone here; loadFiles has already dealt with it.
    if (!QFileInfo::exists(path))
        return;
    // The raw packet is read instead of the loaded dataset, so the change log's original and
    // deleted row versions are seen as well.
    packet::DataPacket p;
    try {
        p = loadPacketFile(path);
    } catch (const EDatabaseError &) {
        return;   // already named as unreadable
    }
    // Field positions are matched case-insensitively; -1 means the field is absent.
    const auto index = [&](QStringView name) -> int {
        for (std::size_t i = 0; i < p.fields.size(); ++i)
            if (p.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    // Gives null for an absent field or a short row, so a field the file lacks is never reported.
    const auto at = [](const packet::Row &row, int i) { return i < 0 || std::size_t(i) >= row.values.size() ? QVariant() : row.values[std::size_t(i)].toVariant(); };
    const int codeaa = index(u"codeaa"), supplcodeaa = index(u"supplcodeaa"), code = index(u"EIDOS_CODIKOS_PROM");
    const int desc = index(u"DESCEIDOSSUPPL"), recsn = index(u"RECSN");
    for (const packet::Row &row : p.rows) {
        // Unused row slots are skipped.
        if (row.state & packet::rsUnused)
            continue;
        // An original or deleted version gets the suffix that points to the change log.
        const bool earlier = row.state & (packet::rsOriginal | packet::rsDeleted);
        for (const char16_t *field : zeroed) {
            const QVariant v = at(row, index(field));
            // Null and zero are what the technical medium should hold; text that is not a number
            // converts to 0 and is also passed over.
            if (v.isNull() || v.toDouble() == 0)
                continue;
            const QString who = lines ? u"η γραμμή %1"_s.arg(lineName(at(row, codeaa), at(row, supplcodeaa), at(row, code)))
                                      : u"το ανταλλακτικό \"%1\" (RECSN %2)"_s.arg(at(row, desc).toString(), keyText(at(row, recsn)));
            // VAT is recognised by the name's ending, which covers both FPA and EIDOS_HAS_FPA.
            const bool vat = QStringView(field).endsWith(u"FPA");
            // One message per row version and per non-zero field, so a line with two prices left
            // gives two messages.
            check.problems << u"Η τεχνική προσφορά έχει %1: στο αρχείο \"%2\" %3 έχει %4 = %5%6."_s.arg(
                vat ? u"Φ.Π.Α."_s : u"τιμή"_s, fileName, who, QString::fromUtf16(field), v.toString(),
                earlier ? u" (παλαιότερη εκδοχή της εγγραφής, στο αρχείο αλλαγών)"_s : QString());
        }
    }
}

// The medium's files, read once.
struct TMediumFiles {
    // Ends with a separator, so a file name can be appended directly.
    QString source;
    // Every file that was tried has an entry here, even one whose data is null.
    std::map<QString, TFileData> read;

    // A name that was never loaded gets a shared empty file instead of an insertion, which keeps
    // this const.
    const TFileData &operator[](const char16_t *name) const
    {
        // Static, so the reference returned stays valid for callers that keep it.
        static const TFileData none;
        const auto it = read.find(QString::fromUtf16(name));
        return it == read.end() ? none : it->second;
    }
};

TMediumFiles loadFiles(const QString &folder, TMediumCheck &check)
{
    TMediumFiles files;
    files.source = WithTrailingSeparator(folder);
    // Loads one file and records it in `check.files`, with its record count, or nullopt when the
    // file was not read.
    const auto load = [&](const QString &n, bool required) {
        TMediumCheck::DataSetFile entry{n, std::nullopt, required};
        TFileData file;
        // Only a missing required file is a problem; a missing optional file or table is dealt
        // with by the callers.
        if (!QFileInfo::exists(files.source + n)) {
            if (required)
                check.problems << u"Λείπει το αρχείο \"%1\"."_s.arg(n);
        } else {
            try {
                file.data = std::make_unique<TovClient>(n);
                file.data->LoadDataFile(files.source + n);
                // The count is set before the field test and taken back if the file turns out not
                // to be its dataset.
                entry.records = static_cast<int>(file.data->AllRecords().size());
                for (const QString &field : fieldsRead().value(n)) {
                    // The first missing field rejects the whole file and stops the test, so only
                    // that one field is named.
                    if (!file.data->FindField(field)) {
                        check.problems << u"Το αρχείο \"%1\" δεν έχει το πεδίο %2: δεν είναι το αρχείο \"%1\" μιας προσφοράς."_s.arg(n, field);
                        file.data.reset();
                        entry.records.reset();
                        break;
                    }
                }
            } catch (const EDatabaseError &e) {
                // The data is dropped after a read error, so no half-loaded dataset is used by the
                // checks.
                file.data.reset();
                check.problems << u"Το αρχείο \"%1\" δεν διαβάζεται: %2"_s.arg(n, e.message());
            }
        }
        // The entries are pushed in load order: required files first, then optional files, then
        // reference tables.
        check.files.push_back(entry);
        files.read[n] = std::move(file);
    };
    for (const char16_t *name : kRequired)
        load(QString::fromUtf16(name), true);
    for (const char16_t *name : kOptional)
        load(QString::fromUtf16(name), false);
    // A fresh lookup module is used only for its list of package dataset names.
    const TdmPromLookup tables;
    for (const TovClient *ds : tables.PackageDataSets()) {
        load(ds->Name, false);
        // A missing or rejected reference table is only a note. An unreadable one has already been
        // given a problem as well.
        if (!files.read[ds->Name].data)
            check.notes << u"Λείπει ο πίνακας αναφοράς \"%1\" (δεν υπήρχε στα αρχεία του διαγωνισμού)."_s.arg(ds->Name);
    }
    if (!files.read[u"cdsVersion"_s].data)
        check.notes << u"Λείπει το αρχείο \"cdsVersion\"."_s;
    return files;
}

// One master, keys that are keys, and every record's parent on the medium.
void checkStructure(TMediumCheck &check, const TMediumFiles &files)
{
    const TFileData &master = files[u"cdsProsforesM"];
    const TFileData &lines = files[u"cdsProsforesD"];
    const TFileData &suppliers = files[u"cdsSupplier"];
    const TFileData &components = files[u"cdsProsfEidhExa"];
    const TFileData &parts = files[u"cdsProsfEidhAntal"];

    QSet<QString> offers;
    // The offer-count checks run only when the master file was read; the collected RECSNs serve
    // the line check below.
    if (master.data) {
        const auto all = master.records();
        // Exactly one master record is expected; zero and more than one are each a problem.
        if (all.empty())
            check.problems << u"Το αρχείο \"cdsProsforesM\" δεν έχει την εγγραφή της προσφοράς."_s;
        else if (all.size() > 1)
            check.problems << u"Το αρχείο \"cdsProsforesM\" έχει %1· μια προσφορά έχει μία."_s.arg(
                CountOf(qint64(all.size()), u"εγγραφή προσφοράς"_s, u"εγγραφές προσφοράς"_s));
        for (const TRecord *r : all)
            offers.insert(keyText(master.value(r, u"RECSN")));
    }

    const auto line = [&](const TRecord *r) { return lineName(lines, r); };
    // Lines are checked twice: for a shared RECSN, and for a shared codeaa and supplcodeaa pair.
    reportDuplicates(check, u"cdsProsforesD"_s, lines, {u"RECSN"}, line);
    reportDuplicates(check, u"cdsProsforesD"_s, lines, {u"codeaa", u"supplcodeaa"}, line);
    reportDuplicates(check, u"cdsSupplier"_s, suppliers, {u"RECSN"},
                     [&](const TRecord *r) { return u"\"%1\""_s.arg(suppliers.value(r, u"SUPPLIER_NAME").toString()); });
    const auto component = [&](const TRecord *r) {
        // EIDOS_DESC is not among the fields required of cdsProsfEidhExa, so a file without it
        // names its components by an empty description.
        return u"\"%1\" (Α/Α %2)"_s.arg(components.value(r, u"EIDOS_DESC").toString(), keyText(components.value(r, u"AA")));
    };
    reportDuplicates(check, u"cdsProsfEidhExa"_s, components, {u"RECSN"}, component);
    reportDuplicates(check, u"cdsProsfEidhAntal"_s, parts, {u"RECSN"}, [&](const TRecord *r) { return partName(parts, r); });

    // The line RECSNs collected here are what the components' MASTER_SN is checked against.
    QSet<QString> lineKeys;
    for (const TRecord *r : lines.records()) {
        lineKeys.insert(keyText(lines.value(r, u"RECSN")));
        const QVariant offer = lines.value(r, u"PROSFORASN");
        // A line that names no offer is taken as the medium's own.
        if (master.data && !offer.isNull() && !offers.contains(keyText(offer)))
            check.problems << u"Η γραμμή %1 ανήκει σε προσφορά (PROSFORASN = %2) που δεν υπάρχει στο αρχείο \"cdsProsforesM\"."_s.arg(
                line(r), keyText(offer));
    }
    QSet<QString> componentKeys;
    int orphanComponents = 0;
    for (const TRecord *r : components.records()) {
        componentKeys.insert(keyText(components.value(r, u"RECSN")));
        // Without a lines file no component is counted as orphaned.
        if (lines.data && !lineKeys.contains(keyText(components.value(r, u"MASTER_SN"))))
            ++orphanComponents;
    }
    // The media writer keeps the components of the lines it leaves off for want of a price, as
    // the office's software expects them; they are worth a word, not a refusal.
    if (orphanComponents > 0)
        check.notes << u"%1 δεν ανήκουν σε γραμμή της δισκέτας (γραμμές που δεν υποβάλλονται)."_s.arg(
            CountOf(orphanComponents, u"εξάρτημα"_s, u"εξαρτήματα"_s));
    // Every part must point to a component on the medium. When the components file was not read,
    // componentKeys is empty and every part is reported.
    for (const TRecord *r : parts.records())
        if (!componentKeys.contains(keyText(parts.value(r, u"EXART_SN"))))
            check.problems << u"Το ανταλλακτικό %1 ανήκει σε εξάρτημα (EXART_SN = %2) που δεν υπάρχει στο αρχείο \"cdsProsfEidhExa\"."_s.arg(
                partName(parts, r), keyText(parts.value(r, u"EXART_SN")));
}

// Prices that cannot be meant, wherever they stand.
void checkPriceValues(TMediumCheck &check, const TMediumFiles &files)
{
    // These run for both kinds of medium, before the kind is known.
    const TFileData &lines = files[u"cdsProsforesD"];
    const TFileData &parts = files[u"cdsProsfEidhAntal"];
    // Both price fields of each line are checked, and each fault is a separate message.
    for (const TRecord *r : lines.records())
        for (const char16_t *field : kLinePrices)
            if (const auto fault = priceFault(lines.value(r, field)))
                check.problems << u"Η τιμή της γραμμής %1 στο πεδίο %2 %3."_s.arg(lineName(lines, r), QString::fromUtf16(field), *fault);
    // Only the part's EIDOS_PRICE_PROM is checked here; its FPA is not.
    for (const TRecord *r : parts.records())
        if (const auto fault = priceFault(parts.value(r, u"EIDOS_PRICE_PROM")))
            check.problems << u"Η τιμή του ανταλλακτικού %1 στο πεδίο EIDOS_PRICE_PROM %2."_s.arg(partName(parts, r), *fault);
}

// Economic or technical: most lines priced, or most at zero. A technical medium with a price left
// is still a technical medium, with that price as its fault.
Kind tellKind(const TFileData &lines)
{
    // A line counts as priced when either price field is non-zero, with null taken as 0.
    std::size_t withPrice = 0, atZero = 0;
    for (const TRecord *r : lines.records()) {
        bool any = false;
        for (const char16_t *field : kLinePrices)
            any = any || number(lines.value(r, field)) != 0;
        ++(any ? withPrice : atZero);
    }
    // An empty or unread lines file gives Unknown.
    if (withPrice == 0 && atZero == 0)
        return Kind::Unknown;
    // A tie counts as technical; for example 3 priced lines and 2 at zero give Economic, while 2
    // and 2 give Technical.
    return withPrice > atZero ? Kind::Economic : Kind::Technical;
}

void checkEconomic(TMediumCheck &check, const TMediumFiles &files)
{
    const TFileData &lines = files[u"cdsProsforesD"];
    const TFileData &components = files[u"cdsProsfEidhExa"];
    const TFileData &parts = files[u"cdsProsfEidhAntal"];
    // The RECSNs of the lines on this medium, used below to find the components offered with them.
    QSet<QString> present;
    for (const TRecord *r : lines.records()) {
        present.insert(keyText(lines.value(r, u"RECSN")));
        const QVariant price = lines.value(r, u"EIDOS_PRICE"), supplierPrice = lines.value(r, u"EIDOS_PRICE_PROM");
        // A line that IsPricedLine accepts needs nothing more.
        if (IsPricedLine(price, supplierPrice))
            continue;
        // When only one of the two prices counts, the message names that field as priced and the
        // other as empty or 0.
        if (PriceCounts(price) || PriceCounts(supplierPrice))
            check.problems << u"Η γραμμή %1 έχει τιμή μόνο στο πεδίο %2· το %3 είναι κενό ή 0."_s.arg(
                lineName(lines, r), PriceCounts(price) ? u"EIDOS_PRICE"_s : u"EIDOS_PRICE_PROM"_s,
                PriceCounts(price) ? u"EIDOS_PRICE_PROM"_s : u"EIDOS_PRICE"_s);
        else
            check.problems << u"Η γραμμή %1 δεν έχει τιμή."_s.arg(lineName(lines, r));
    }
    // A spare part offered with a line on the medium is priced there; the zeroing belongs to the
    // technical medium only.
    QSet<QString> offeredComponents;
    // A component is offered when its MASTER_SN is a line on this medium.
    for (const TRecord *r : components.records())
        if (present.contains(keyText(components.value(r, u"MASTER_SN"))))
            offeredComponents.insert(keyText(components.value(r, u"RECSN")));
    // A part of an offered component with a null or zero price is a problem on the economic
    // medium.
    for (const TRecord *r : parts.records())
        if (offeredComponents.contains(keyText(parts.value(r, u"EXART_SN"))) && number(parts.value(r, u"EIDOS_PRICE_PROM")) == 0)
            check.problems << u"Το ανταλλακτικό %1 δεν έχει τιμή (EIDOS_PRICE_PROM = 0) στην οικονομική προσφορά."_s.arg(partName(parts, r));
}

void checkParticipants(TMediumCheck &check, const TMediumFiles &files)
{
    const TFileData &suppliers = files[u"cdsSupplier"];
    const TFileData &papers = files[u"cdsProsfPapers"];
    // The tender's required documents. When this table was not loaded it has no records, and no
    // document is asked for.
    const TFileData &required = files[u"cdsPapers"];
    // Without a supplier file there is nothing to check; the file has already been reported.
    if (!suppliers.data)
        return;
    const auto all = suppliers.records();
    if (all.empty())
        check.problems << u"Η δισκέτα δεν έχει συμμετέχοντα."_s;
    QHash<QString, QSet<QString>> documents;   // supplier key -> titles
    for (const TRecord *r : papers.records())
        documents[papers.value(r, u"RECSN").toString()].insert(papers.value(r, u"TITLE").toString());
    for (const TRecord *r : all) {
        const QString name = suppliers.value(r, u"SUPPLIER_NAME").toString();
        // `who` uses the name as stored, while the check below trims it, so a whitespace-only name
        // is quoted blank and also reported.
        const QString who = name.isEmpty() ? u"χωρίς επωνυμία"_s : u"\"%1\""_s.arg(name);
        if (!filled(suppliers.value(r, u"SUPPLIER_NAME")))
            check.problems << u"Ένας συμμετέχων δεν έχει επωνυμία."_s;
        if (!filled(suppliers.value(r, u"SUPPLIER_AFM")))
            check.problems << u"Ο συμμετέχων %1 δεν έχει Α.Φ.Μ."_s.arg(who);
        if (!filled(suppliers.value(r, u"DOY")))
            check.problems << u"Ο συμμετέχων %1 δεν έχει Δ.Ο.Υ."_s.arg(who);
        const QSet<QString> own = documents.value(suppliers.value(r, u"RECSN").toString());
        // Each required title that a supplier lacks is a separate message for that supplier.
        for (const TRecord *p : required.records()) {
            const QString title = required.value(p, u"TITLE").toString();
            if (!own.contains(title))
                check.problems << u"Ο συμμετέχων %1 δεν έχει το δικαιολογητικό \"%2\"."_s.arg(who, title);
        }
    }
}

// A line of an item that the tender splits into components needs its own.
void checkComponents(TMediumCheck &check, const TMediumFiles &files)
{
    const TFileData &lines = files[u"cdsProsforesD"];
    const TFileData &tender = files[u"cdsDiagExart"];
    const TFileData &components = files[u"cdsProsfEidhExa"];
    // The test needs both the lines and the tender's component list; without either it is skipped.
    if (!lines.data || !tender.data)
        return;
    QSet<qint64> composite;
    // Keys go through toLongLong, so a null or non-numeric key becomes 0.
    for (const TRecord *r : tender.records())
        composite.insert(tender.value(r, u"EIDOSREC_SN").toLongLong());
    QSet<qint64> withComponents;
    for (const TRecord *r : components.records())
        withComponents.insert(components.value(r, u"MASTER_SN").toLongLong());
    // A line of a composite item needs at least one component whose MASTER_SN is the line's RECSN.
    for (const TRecord *r : lines.records())
        if (composite.contains(lines.value(r, u"EIDOSREC_SN").toLongLong())
            && !withComponents.contains(lines.value(r, u"RECSN").toLongLong()))
            check.problems << u"Η γραμμή %1 δεν έχει τα εξαρτήματά της."_s.arg(lineName(lines, r));
}

// `keep`, when given, receives the loaded files so that CheckMediaPair can compare them after the
// checks.
TMediumCheck checkMedium(const QString &folder, std::optional<Kind> expected, TMediumFiles *keep)
{
    TMediumCheck check;
    // A folder of ours (an archive copy) says in its manifest what it held when it was written; a
    // file changed since, or a save that never finished, is named before anything else is read.
    try {
        // A manifest failure is recorded first but does not stop the checks.
        VerifyFolder(folder);
    } catch (const EDatabaseError &e) {
        check.problems << e.message();
    }
    TMediumFiles files = loadFiles(folder, check);
    const TFileData &lines = files[u"cdsProsforesD"];
    // Only a lines file that was read and is empty is reported here; a missing one has already
    // been named.
    if (lines.data && lines.records().empty())
        check.problems << u"Η δισκέτα δεν έχει γραμμές προσφοράς."_s;

    checkStructure(check, files);
    checkPriceValues(check, files);
    // A given kind overrides the detection, so CheckMediaPair checks each medium as the kind it
    // should be.
    check.kind = expected ? *expected : tellKind(lines);
    if (check.kind == Kind::Economic) {
        checkEconomic(check, files);
    } else if (check.kind == Kind::Technical) {
        // The technical check reads the raw packets of lines and parts, and only those that loaded
        // as their dataset.
        if (lines.data)
            reportTechnicalPrices(check, files.source + u"cdsProsforesD"_s, u"cdsProsforesD"_s, kLineZeroed, true);
        if (files[u"cdsProsfEidhAntal"].data)
            reportTechnicalPrices(check, files.source + u"cdsProsfEidhAntal"_s, u"cdsProsfEidhAntal"_s, kPartZeroed, false);
    }
    checkParticipants(check, files);
    checkComponents(check, files);
    // Moved out only after the last check, since `lines` and the checks refer into `files`.
    if (keep)
        *keep = std::move(files);
    return check;
}

// Records of one dataset on both media, matched by their key: records on one medium only, and
// fields that differ (except those the technical medium changes on purpose).
void compareRecords(QStringList &problems, const QString &fileName, const TFileData &economic, const TFileData &technical,
                    const char16_t *key, const QSet<QString> &skipped, const std::function<QString(const TFileData &, const TRecord *)> &name)
{
    if (!economic.data || !technical.data)
        return;   // the missing file is a problem of its medium already
    constexpr int kMostNamed = 20;   // a swapped file differs everywhere; the first few say enough
    int reported = 0, more = 0;
    // Names at most kMostNamed differences and counts the rest for a closing summary.
    const auto report = [&](const QString &text) {
        if (reported < kMostNamed) {
            problems << text;
            ++reported;
        } else {
            ++more;
        }
    };
    // When two technical records share a key, the later one replaces the earlier in this index.
    QHash<QString, const TRecord *> technicalByKey;
    for (const TRecord *r : technical.records())
        technicalByKey.insert(keyText(technical.value(r, key)), r);
    QSet<QString> seen;
    // Each economic record is matched by key text; a record without a match is reported and its
    // fields are not compared.
    for (const TRecord *r : economic.records()) {
        const QString k = keyText(economic.value(r, key));
        seen.insert(k);
        const TRecord *t = technicalByKey.value(k);
        if (!t) {
            report(u"Στο αρχείο \"%1\" %2 υπάρχει μόνο στην οικονομική δισκέτα."_s.arg(fileName, name(economic, r)));
            continue;
        }
        for (int i = 0; i < economic.data->FieldCount(); ++i) {
            const TField *f = economic.data->Fields(i);
            // Only data fields are compared, and names are upper-cased before the lookup, so the
            // skip sets must be written in capitals.
            if (f->FieldKind() != TFieldKind::fkData || skipped.contains(f->FieldName().toUpper()))
                continue;
            // A field the technical file lacks compares as null.
            const TField *other = technical.data->FindField(f->FieldName());
            const QVariant a = economic.data->RecordValue(r, f);
            const QVariant b = other ? technical.data->RecordValue(t, other) : QVariant();
            // Values are equal when both are null, or equal as values, or equal as text; for
            // example the number 1 and the text "1" match, while null and "" do not.
            if (a.isNull() == b.isNull() && (a.isNull() || a == b || a.toString() == b.toString()))
                continue;
            report(u"Στο αρχείο \"%1\" %2 έχει %3 = «%4» στην οικονομική και «%5» στην τεχνική δισκέτα."_s.arg(
                fileName, name(economic, r), f->FieldName(), a.toString(), b.toString()));
        }
    }
    // Technical records whose key never appeared on the economic medium.
    for (const TRecord *r : technical.records())
        if (!seen.contains(keyText(technical.value(r, key))))
            report(u"Στο αρχείο \"%1\" %2 υπάρχει μόνο στην τεχνική δισκέτα."_s.arg(fileName, name(technical, r)));
    // One closing line counts the differences left unnamed.
    if (more > 0)
        problems << u"Στο αρχείο \"%1\" %2 ακόμη."_s.arg(fileName, CountOf(more, u"διαφορά"_s, u"διαφορές"_s));
}

} // namespace

// The kind is detected from the lines unless it is given.
TMediumCheck CheckMedium(const QString &folder, std::optional<TMediumCheck::Kind> expected)
{
    return checkMedium(folder, expected, nullptr);
}

TMediaPairCheck CheckMediaPair(const QString &economicFolder, const QString &technicalFolder)
{
    TMediaPairCheck pair;
    TMediumFiles economic, technical;
    // Each medium's own problems stay in pair.economic and pair.technical; pair.problems holds
    // only the differences between them.
    pair.economic = checkMedium(economicFolder, Kind::Economic, &economic);
    pair.technical = checkMedium(technicalFolder, Kind::Technical, &technical);

    const auto master = [](const TFileData &, const TRecord *) { return u"η προσφορά"_s; };
    const auto supplier = [](const TFileData &f, const TRecord *r) {
        return u"ο συμμετέχων \"%1\""_s.arg(f.value(r, u"SUPPLIER_NAME").toString());
    };
    const auto line = [](const TFileData &f, const TRecord *r) { return u"η γραμμή "_s + lineName(f, r); };
    const auto component = [](const TFileData &f, const TRecord *r) {
        return u"το εξάρτημα \"%1\" (RECSN %2)"_s.arg(f.value(r, u"EIDOS_DESC").toString(), keyText(f.value(r, u"RECSN")));
    };
    const auto part = [](const TFileData &f, const TRecord *r) { return u"το ανταλλακτικό "_s + partName(f, r); };
    // What the technical medium changes on purpose: its prices and VAT, the numbering that the
    // archive save renews between the two media, and the components' technical text, which it
    // takes from the tender.
    const QSet<QString> linesSkipped{u"EIDOS_PRICE_PROM"_s, u"EIDOS_PRICE"_s, u"EIDOS_HAS_FPA"_s, u"SUPPLCODEAA"_s};
    // The master and supplier records have no skipped fields; any difference is reported.
    compareRecords(pair.problems, u"cdsProsforesM"_s, economic[u"cdsProsforesM"], technical[u"cdsProsforesM"], u"RECSN", {}, master);
    compareRecords(pair.problems, u"cdsSupplier"_s, economic[u"cdsSupplier"], technical[u"cdsSupplier"], u"RECSN", {}, supplier);
    compareRecords(pair.problems, u"cdsProsforesD"_s, economic[u"cdsProsforesD"], technical[u"cdsProsforesD"], u"RECSN",
                   linesSkipped, line);
    // Components skip only EIDOS_TECHICAL, the technical text the technical medium takes from the
    // tender.
    compareRecords(pair.problems, u"cdsProsfEidhExa"_s, economic[u"cdsProsfEidhExa"], technical[u"cdsProsfEidhExa"], u"RECSN",
                   {u"EIDOS_TECHICAL"_s}, component);
    // Parts skip the price and VAT that the technical medium zeroes.
    compareRecords(pair.problems, u"cdsProsfEidhAntal"_s, economic[u"cdsProsfEidhAntal"], technical[u"cdsProsfEidhAntal"],
                   u"RECSN", {u"EIDOS_PRICE_PROM"_s, u"FPA"_s}, part);
    return pair;
}
