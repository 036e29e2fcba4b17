#include "CheckMedium.h"

#include "Errors.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A dataset file read as it is, its fields taken from the file.
struct TFileData {
    std::unique_ptr<TovClient> data;

    QVariant value(const TRecord *r, const char16_t *field) const
    {
        const TField *f = data->FindField(QString::fromUtf16(field));
        return f ? data->RecordValue(r, f) : QVariant();
    }
    std::vector<const TRecord *> records() const { return data ? data->AllRecords() : std::vector<const TRecord *>{}; }
};

bool filled(const QVariant &v) { return !v.isNull() && !v.toString().trimmed().isEmpty(); }
double number(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The files of a medium: the offer's datasets and the tender's reference tables.
const char16_t *const kRequired[] = {u"cdsProsforesM", u"cdsSupplier", u"cdsProsforesD", u"cdsProsfPapers"};
const char16_t *const kOptional[] = {u"cdsDiagExart", u"cdsProsfEidhAntal", u"cdsProsfEidhExa", u"cdsVersion"};

QString lineName(const TFileData &lines, const TRecord *r)
{
    return u"%1.%2 (%3)"_s.arg(lines.value(r, u"codeaa").toString(), lines.value(r, u"supplcodeaa").toString(),
                                lines.value(r, u"EIDOS_CODIKOS_PROM").toString());
}

} // namespace

TMediumCheck CheckMedium(const QString &folder)
{
    const QString source = WithTrailingSeparator(folder);
    TMediumCheck check;
    std::map<QString, TFileData> read;

    const auto load = [&](const QString &n, bool required) {
        TMediumCheck::DataSetFile entry{n, std::nullopt, required};
        TFileData file;
        if (!QFileInfo::exists(source + n)) {
            if (required)
                check.problems << u"Λείπει το αρχείο \"%1\"."_s.arg(n);
        } else {
            try {
                file.data = std::make_unique<TovClient>(n);
                file.data->LoadDataFile(source + n);
                entry.records = static_cast<int>(file.data->AllRecords().size());
            } catch (const EDatabaseError &e) {
                file.data.reset();
                check.problems << u"Το αρχείο \"%1\" δεν διαβάζεται: %2"_s.arg(n, e.message());
            }
        }
        check.files.push_back(entry);
        read[n] = std::move(file);
    };
    for (const char16_t *name : kRequired)
        load(QString::fromUtf16(name), true);
    for (const char16_t *name : kOptional)
        load(QString::fromUtf16(name), false);
    const TdmPromLookup tables;
    for (const TovClient *ds : tables.PackageDataSets()) {
        load(ds->Name, false);
        if (!read[ds->Name].data)
            check.notes << u"Λείπει ο πίνακας αναφοράς \"%1\" (δεν υπήρχε στα αρχεία του διαγωνισμού)."_s.arg(ds->Name);
    }
    if (!read[u"cdsVersion"_s].data)
        check.notes << u"Λείπει το αρχείο \"cdsVersion\"."_s;

    // Economic or technical: any price on a line makes it the economic medium.
    const TFileData &lines = read[u"cdsProsforesD"_s];
    const TFileData &parts = read[u"cdsProsfEidhAntal"_s];
    if (lines.data) {
        const auto all = lines.records();
        if (all.empty())
            check.problems << u"Η δισκέτα δεν έχει γραμμές προσφοράς."_s;
        bool anyPrice = false;
        for (const TRecord *r : all)
            anyPrice = anyPrice || number(lines.value(r, u"EIDOS_PRICE_PROM")) != 0
                || number(lines.value(r, u"EIDOS_PRICE")) != 0;
        if (!all.empty())
            check.kind = anyPrice ? TMediumCheck::Kind::Economic : TMediumCheck::Kind::Technical;
        for (const TRecord *r : all) {
            const bool priced = number(lines.value(r, u"EIDOS_PRICE_PROM")) != 0 && number(lines.value(r, u"EIDOS_PRICE")) != 0;
            if (anyPrice && !priced)
                check.problems << u"Η γραμμή %1 δεν έχει τιμή."_s.arg(lineName(lines, r));
        }
        if (!anyPrice)
            for (const TRecord *r : parts.records())
                if (number(parts.value(r, u"EIDOS_PRICE_PROM")) != 0) {
                    check.problems << u"Η τεχνική προσφορά έχει τιμή σε ανταλλακτικό (\"%1\")."_s.arg(
                        parts.value(r, u"DESCEIDOSSUPPL").toString());
                }
    }

    // Participants and their documents.
    const TFileData &suppliers = read[u"cdsSupplier"_s];
    const TFileData &papers = read[u"cdsProsfPapers"_s];
    const TFileData &required = read[u"cdsPapers"_s];
    if (suppliers.data) {
        const auto all = suppliers.records();
        if (all.empty())
            check.problems << u"Η δισκέτα δεν έχει συμμετέχοντα."_s;
        QHash<QString, QSet<QString>> documents;   // supplier key -> titles
        for (const TRecord *r : papers.records())
            documents[papers.value(r, u"RECSN").toString()].insert(papers.value(r, u"TITLE").toString());
        for (const TRecord *r : all) {
            const QString name = suppliers.value(r, u"SUPPLIER_NAME").toString();
            const QString who = name.isEmpty() ? u"χωρίς επωνυμία"_s : u"\"%1\""_s.arg(name);
            if (!filled(suppliers.value(r, u"SUPPLIER_NAME")))
                check.problems << u"Ένας συμμετέχων δεν έχει επωνυμία."_s;
            if (!filled(suppliers.value(r, u"SUPPLIER_AFM")))
                check.problems << u"Ο συμμετέχων %1 δεν έχει Α.Φ.Μ."_s.arg(who);
            if (!filled(suppliers.value(r, u"DOY")))
                check.problems << u"Ο συμμετέχων %1 δεν έχει Δ.Ο.Υ."_s.arg(who);
            const QSet<QString> own = documents.value(suppliers.value(r, u"RECSN").toString());
            for (const TRecord *p : required.records()) {
                const QString title = required.value(p, u"TITLE").toString();
                if (!own.contains(title))
                    check.problems << u"Ο συμμετέχων %1 δεν έχει το δικαιολογητικό \"%2\"."_s.arg(who, title);
            }
        }
    }

    // Components: a line of an item that the tender splits into components needs its own.
    const TFileData &tender = read[u"cdsDiagExart"_s];
    const TFileData &components = read[u"cdsProsfEidhExa"_s];
    if (lines.data && tender.data) {
        QSet<qint64> composite;
        for (const TRecord *r : tender.records())
            composite.insert(tender.value(r, u"EIDOSREC_SN").toLongLong());
        QSet<qint64> withComponents;
        for (const TRecord *r : components.records())
            withComponents.insert(components.value(r, u"MASTER_SN").toLongLong());
        for (const TRecord *r : lines.records())
            if (composite.contains(lines.value(r, u"EIDOSREC_SN").toLongLong())
                && !withComponents.contains(lines.value(r, u"RECSN").toLongLong()))
                check.problems << u"Η γραμμή %1 δεν έχει τα εξαρτήματά της."_s.arg(lineName(lines, r));
    }
    return check;
}
