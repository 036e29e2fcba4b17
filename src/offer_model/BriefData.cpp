#include "BriefData.h"

#include "BriefDataDefs.h"
#include "ComRout.h"
#include "uDmPromLookup.h"

#include <QScopedValueRollback>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

TDmBrief *DmBrief = nullptr;

namespace {

// The tender's own fields of an offer line: writable only while a line is being inserted.
const char16_t *const kTenderFields[] = {
    u"ACCEPTED", u"WEIGHT", u"EIDOS_CODIKOS_PROM", u"DESCEIDOSPROMOF", u"lkpMM", u"EIDOS_POSOTHTA",
    u"MIN_PARAGELIA",
};

// Drachmas per euro.
constexpr long double kEuroRate = 340.75L;

bool editing(const TovClient &dataSet)
{
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

QString errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EDatabaseError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

// Rounds to the nearest integer, a tie going to the even one.
long double roundHalfEven(long double x)
{
    const long double lower = std::floor(x);
    const long double diff = x - lower;
    if (diff < 0.5L)
        return lower;
    if (diff > 0.5L)
        return lower + 1;
    return std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
}

// Puts a dataset's order back as it was, on every exit path.
class OrderRestorer {
public:
    explicit OrderRestorer(TovClient &dataSet)
        : m_dataSet(dataSet), m_fieldNames(dataSet.IndexFieldNames()), m_indexName(dataSet.IndexName()) {}
    ~OrderRestorer()
    {
        if (!m_fieldNames.isEmpty())
            m_dataSet.SetIndexFieldNames(m_fieldNames);
        else
            m_dataSet.SetIndexName(m_indexName);
    }
    OrderRestorer(const OrderRestorer &) = delete;
    OrderRestorer &operator=(const OrderRestorer &) = delete;

private:
    TovClient &m_dataSet;
    QString m_fieldNames;
    QString m_indexName;
};

} // namespace

TDmBrief::TDmBrief(TdmPromLookup &promLookup)
    : m_promLookup(promLookup),
      m_supplierKeyGenerator(static_cast<std::mt19937::result_type>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
    for (const defs::DataSetDef &def : BriefDataSets()) {
        m_dataSets.push_back(std::make_unique<TovClient>(defs::text(def.name)));
        m_order.push_back(m_dataSets.back().get());
    }
    const auto resolve = [this](const QString &name) {
        TovClient *ds = FindDataSet(name);
        return ds ? ds : m_promLookup.FindDataSet(name);
    };
    for (std::size_t i = 0; i < BriefDataSets().size(); ++i)
        defs::Define(*m_order[i], BriefDataSets()[i], resolve);

    cdsProsforesM = FindDataSet(u"cdsProsforesM"_s);
    cdsProsforesD = FindDataSet(u"cdsProsforesD"_s);
    cdsSupplier = FindDataSet(u"cdsSupplier"_s);
    cdsProsfPapers = FindDataSet(u"cdsProsfPapers"_s);
    cdsProsfEidhExa = FindDataSet(u"cdsProsfEidhExa"_s);
    cdsProsfEidhAntal = FindDataSet(u"cdsProsfEidhAntal"_s);
    cdsDiagExart = FindDataSet(u"cdsDiagExart"_s);
    cdsVersion = FindDataSet(u"cdsVersion"_s);
    cdsSupplData = FindDataSet(u"cdsSupplData"_s);

    for (const auto &[name, dataSet] : BriefDataSources())
        m_dataSources.push_back(
            std::make_unique<TDataSource>(defs::text(name), FindDataSet(defs::text(dataSet))));
    dsProsforesM = m_dataSources[0].get();
    dsProsforesD = m_dataSources[1].get();
    dsSupplier = m_dataSources[2].get();
    dsProsfPapers = m_dataSources[3].get();
    dsProsfEidhExa = m_dataSources[4].get();
    dsProsfEidhAntal = m_dataSources[5].get();
    dsSupplData = m_dataSources[6].get();

    bindEvents();
}

TDmBrief::~TDmBrief()
{
    // The data sources go before the datasets they name.
    m_dataSources.clear();
}

TovClient *TDmBrief::FindDataSet(const QString &name) const
{
    for (TovClient *ds : m_order)
        if (ds->Name.compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

void TDmBrief::bindEvents()
{
    const auto on = [this](void (TDmBrief::*handler)(TovClient &)) {
        return [this, handler](TovClient &ds) { (this->*handler)(ds); };
    };
    const auto onField = [this](void (TDmBrief::*handler)(TField &)) {
        return [this, handler](TField &field) { (this->*handler)(field); };
    };

    cdsProsforesM->AfterEdit = on(&TDmBrief::cdsProsforesMAfterEdit);

    cdsProsforesD->BeforeInsert = on(&TDmBrief::cdsProsforesDBeforeInsert);
    cdsProsforesD->OnNewRecord = on(&TDmBrief::cdsProsforesDNewRecord);
    cdsProsforesD->AfterEdit = on(&TDmBrief::cdsProsforesDAfterEdit);
    cdsProsforesD->AfterPost = on(&TDmBrief::cdsProsforesDAfterPost);
    cdsProsforesD->BeforeDelete = on(&TDmBrief::cdsProsforesDBeforeDelete);
    cdsProsforesD->AfterDelete = on(&TDmBrief::cdsProsforesDAfterDelete);
    cdsProsforesD->AfterScroll = on(&TDmBrief::cdsProsforesDAfterScroll);
    cdsProsforesD->OnCalcFields = on(&TDmBrief::cdsProsforesDCalcFields);
    cdsProsforesD->FieldByLiteral(u"RELATION_MONADA_PROM")->OnChange =
        onField(&TDmBrief::cdsProsforesDRELATION_MONADA_PROMChange);
    cdsProsforesD->FieldByLiteral(u"SUPPL_POSOTHTA")->OnChange = onField(&TDmBrief::cdsProsforesDSUPPL_POSOTHTAChange);
    cdsProsforesD->FieldByLiteral(u"EIDOS_PRICE_PROM")->OnChange =
        onField(&TDmBrief::cdsProsforesDEIDOS_PRICE_PROMChange);

    cdsProsfEidhExa->OnNewRecord = on(&TDmBrief::cdsProsfEidhExaNewRecord);
    cdsProsfEidhExa->AfterScroll = on(&TDmBrief::cdsProsfEidhExaAfterScroll);
    cdsProsfEidhAntal->OnNewRecord = on(&TDmBrief::cdsProsfEidhAntalNewRecord);
    cdsProsfEidhAntal->OnCalcFields = on(&TDmBrief::cdsProsfEidhAntalCalcFields);

    cdsSupplier->OnNewRecord = on(&TDmBrief::cdsSupplierNewRecord);
    cdsSupplier->AfterInsert = on(&TDmBrief::cdsSupplierAfterInsert);
    cdsSupplier->AfterEdit = on(&TDmBrief::cdsSupplierAfterEdit);
    cdsSupplier->BeforePost = on(&TDmBrief::cdsSupplierBeforePost);
    cdsSupplier->AfterPost = on(&TDmBrief::cdsSupplierAfterPost);
    cdsSupplier->BeforeDelete = on(&TDmBrief::cdsSupplierBeforeDelete);
    cdsSupplier->AfterScroll = on(&TDmBrief::cdsSupplierAfterScroll);
    // A participant given up before it was ever posted takes the documents its insert made: left
    // behind under a key no participant has, they would reach the media.
    cdsSupplier->BeforeCancel = [this](TovClient &ds) {
        if (ds.State() == TDataSetState::dsInsert)
            cdsSupplierBeforeDelete(ds);
    };
    // The tax number a supplier had when its edit began (the documents carry that one).
    cdsSupplier->BeforeEdit = [this](TovClient &ds) {
        m_afmBeforeEdit = ds.FieldByLiteral(u"SUPPLIER_AFM")->AsVariant();
    };
    // Keys that reach the supplier records from files must not be drawn again.
    cdsSupplier->FieldByLiteral(u"RECSN")->OnChange = [this](TField &field) {
        if (!field.IsNull())
            m_supplierKeys.insert(static_cast<qint32>(field.AsInteger()));
    };

    cdsProsfPapers->AfterEdit = on(&TDmBrief::cdsProsfPapersAfterEdit);

    // Local keys: whatever RECSN enters an offer line, component or spare part, by assignment
    // or with a loaded file, is never handed out by NewLocalKey.
    for (TovClient *ds : {cdsProsforesD, cdsProsfEidhExa, cdsProsfEidhAntal}) {
        ds->FieldByLiteral(u"RECSN")->OnChange = [](TField &field) {
            if (!field.IsNull())
                ReserveLocalKey(field.AsInteger());
        };
        ds->AfterOpen = [this](TovClient &opened) { reserveLocalKeys(opened); };
    }
}

void TDmBrief::reserveLocalKeys(TovClient &dataSet)
{
    // The packet holds every record, also those a filter hides; read once per opening.
    const packet::DataPacket data = dataSet.Data();
    for (std::size_t col = 0; col < data.fields.size(); ++col) {
        if (data.fields[col].name.compare(u"RECSN"_s, Qt::CaseInsensitive) != 0)
            continue;
        for (const packet::Row &row : data.rows)
            if (col < row.values.size() && !row.values[col].isNull())
                ReserveLocalKey(row.values[col].toVariant().toLongLong());
        return;
    }
}

void TDmBrief::offerChanged()
{
    if (OnOfferChanged)
        OnOfferChanged();
}

void TDmBrief::showMessage(const QString &text)
{
    if (OnShowMessage)
        OnShowMessage(text);
}

// --- Offer header ---------------------------------------------------------------------------

void TDmBrief::cdsProsforesMAfterEdit(TovClient &)
{
    offerChanged();
}

// --- Offer lines ----------------------------------------------------------------------------

void TDmBrief::setTenderFieldsReadOnly(bool readOnly)
{
    for (const char16_t *name : kTenderFields)
        cdsProsforesD->FieldByLiteral(name)->SetReadOnly(readOnly);
}

void TDmBrief::cdsProsforesDBeforeInsert(TovClient &)
{
    setTenderFieldsReadOnly(false);
}

void TDmBrief::cdsProsforesDNewRecord(TovClient &DataSet)
{
    DataSet.FieldByLiteral(u"supplcodeaa")->SetAsInteger(999);
}

void TDmBrief::cdsProsforesDAfterEdit(TovClient &)
{
    offerChanged();
}

void TDmBrief::cdsProsforesDAfterPost(TovClient &)
{
    setTenderFieldsReadOnly(true);
}

void TDmBrief::cdsProsforesDBeforeDelete(TovClient &DataSet)
{
    TField *number = DataSet.FieldByLiteral(u"supplcodeaa");
    if (number->IsNull())
        Abort();
    if (!FBulkDelete && number->AsInteger() == 1)
        Abort();
    FDeletedItemCode = DataSet.FieldByLiteral(u"EIDOS_CODIKOS_PROM")->AsString();

    // Kept so that the item's last line can be put back after the deletion.
    m_deletedLine.clear();
    if (!FBulkDelete)
        for (int i = 0; i < DataSet.FieldCount(); ++i)
            m_deletedLine.push_back(DataSet.Fields(i)->IsStored() ? DataSet.Fields(i)->AsVariant() : QVariant());
}

void TDmBrief::cdsProsforesDAfterDelete(TovClient &DataSet)
{
    if (FBulkDelete)
        return;
    if (!DataSet.Locate(u"EIDOS_CODIKOS_PROM"_s, FDeletedItemCode, loCaseInsensitive)) {
        restoreDeletedLine();
        showMessage(u"Δεν επιτρέπεται η διαγραφή"_s);
    }
    RenumberLines();
}

void TDmBrief::restoreDeletedLine()
{
    // Taking the deletion back out of the change log restores the line with every value at its
    // place, and leaves the log as if nothing had happened.
    TovClient &lines = *cdsProsforesD;
    if (lines.LogChanges() && lines.UndoLastChange(true))
        return;
    // Without a change log the line comes back as a new record with every stored value it had;
    // the insert makes the tender fields writable, and the values are given in field order so
    // that the computed fields end with their own stored values.
    lines.Insert();
    for (int i = 0; i < lines.FieldCount() && i < static_cast<int>(m_deletedLine.size()); ++i) {
        TField *field = lines.Fields(i);
        if (field->IsStored() && !field->ReadOnly())
            field->SetAsVariant(m_deletedLine[static_cast<std::size_t>(i)]);
    }
    lines.Post();
}

void TDmBrief::cdsProsforesDAfterScroll(TovClient &)
{
    if (!m_walkingLines && OnRefreshComponents)
        OnRefreshComponents();
}

void TDmBrief::cdsProsforesDCalcFields(TovClient &DataSet)
{
    if (!DataSet.Active())
        return;
    try {
        const long double price = DataSet.FieldByLiteral(u"EIDOS_PRICE")->AsFloat();
        DataSet.FieldByLiteral(u"secNomisma")->SetAsFloat(static_cast<double>(RoundDecimals(2, price / kEuroRate)));
    } catch (const std::exception &e) {
        showMessage(errorText(e));
    }
}

void TDmBrief::updateQuantitySameUnit()
{
    TovClient &lines = *cdsProsforesD;
    if (!editing(lines))
        return;
    // A result that does not fit, or any other failure, leaves the target as it was.
    try {
        const long double q = static_cast<long double>(lines.FieldByLiteral(u"SUPPL_POSOTHTA")->AsInteger());
        const long double r = lines.FieldByLiteral(u"RELATION_MONADA_PROM")->AsFloat();
        const long double rounded = roundHalfEven(q * r);
        if (!(rounded >= std::numeric_limits<qint32>::min() && rounded <= std::numeric_limits<qint32>::max()))
            return;
        lines.FieldByLiteral(u"SUPPL_POSOT_SAMEMM")->SetAsInteger(static_cast<qint64>(rounded));
    } catch (const std::exception &) {
    }
}

void TDmBrief::updateTenderUnitPrice()
{
    TovClient &lines = *cdsProsforesD;
    // A relation of 0 (or none) cannot divide the price: the target keeps its value.
    try {
        const long double p = lines.FieldByLiteral(u"EIDOS_PRICE_PROM")->AsFloat();
        const long double r = lines.FieldByLiteral(u"RELATION_MONADA_PROM")->AsFloat();
        if (r == 0 || !std::isfinite(p / r))
            return;
        lines.FieldByLiteral(u"EIDOS_PRICE")->SetAsFloat(static_cast<double>(RoundDecimals(4, p / r)));
    } catch (const std::exception &) {
    }
}

void TDmBrief::cdsProsforesDRELATION_MONADA_PROMChange(TField &)
{
    updateQuantitySameUnit();
    updateTenderUnitPrice();
}

void TDmBrief::cdsProsforesDSUPPL_POSOTHTAChange(TField &)
{
    updateQuantitySameUnit();
}

void TDmBrief::cdsProsforesDEIDOS_PRICE_PROMChange(TField &)
{
    updateTenderUnitPrice();
}

void TDmBrief::RenumberLines()
{
    TovClient &lines = *cdsProsforesD;
    if (!lines.Active() || lines.IsEmpty())
        return;
    lines.CheckBrowseMode();

    TControlsGuard controls(lines);
    TField *itemNo = lines.FieldByLiteral(u"codeaa");
    TField *number = lines.FieldByLiteral(u"supplcodeaa");
    TField *item = lines.FieldByLiteral(u"EIDOSREC_SN");
    const auto orderKey = [&] {
        const auto part = [](TField *f) { return f->IsNull() ? u"-"_s : u"="_s + f->AsString(); };
        return part(itemNo) + u'|' + part(number);
    };

    // The line the user is on stays current: it is known by its order key and its place among
    // the lines of that key, which numbering does not change.
    const QString currentKey = orderKey();
    int currentOrdinal = 0;
    QVariant currentItemNo = itemNo->AsVariant(), currentItem = item->AsVariant(), currentNumber = number->AsVariant();
    {
        const int currentRecNo = lines.RecNo();
        const QScopedValueRollback walking(m_walkingLines, true);
        // The new numbers over the lines in index order as it stands now: each item's lines
        // count from 1.
        const auto numberInIndexOrder = [&](const auto &eachLine) {
            QString k;
            int n = 1;
            for (lines.First(); !lines.Eof(); lines.Next()) {
                const QString s = item->AsString();
                if (k.isEmpty() || s != k) {
                    n = 1;
                    k = s;
                } else {
                    ++n;
                }
                eachLine(n);
            }
        };
        // Usually every line has its number already (each save numbers them): then nothing
        // changes, the order stays and the current line keeps its number.
        bool changes = false;
        numberInIndexOrder([&](int value) { changes = changes || number->IsNull() || number->AsInteger() != value; });
        if (changes) {
            currentNumber = QVariant();
            // Per order key, the new numbers in index order, and how many of them are given.
            struct Pending {
                std::vector<int> values;
                std::size_t given = 0;
            };
            QHash<QString, Pending> numbers;
            numberInIndexOrder([&](int value) {
                Pending &sameKey = numbers[orderKey()];
                if (lines.RecNo() == currentRecNo)
                    currentOrdinal = static_cast<int>(sameKey.values.size());
                sameKey.values.push_back(value);
            });
            int seenOfCurrentKey = 0;

            // A new number can move a line past others in index order, so the numbers are given
            // in natural order, which numbering does not change. Lines with the same order key keep
            // natural order among themselves in the index, which pairs each line with its number.
            OrderRestorer order(lines);
            lines.SetIndexFieldNames(QString());
            lines.SetIndexName(QString());
            for (lines.First(); !lines.Eof(); lines.Next()) {
                const QString key = orderKey();
                Pending &pending = numbers[key];
                if (pending.given == pending.values.size())
                    continue;
                const int value = pending.values[pending.given++];
                if (key == currentKey && seenOfCurrentKey++ == currentOrdinal)
                    currentNumber = value;
                // A line that keeps its number is left alone: every edit adds a version of the line
                // to the change log.
                if (!number->IsNull() && number->AsInteger() == value)
                    continue;
                lines.Edit();
                number->SetAsInteger(value);
                lines.Post();
            }
        }
    }
    if (currentNumber.isNull()
        || !lines.Locate(u"codeaa;supplcodeaa;EIDOSREC_SN"_s, QVariantList{currentItemNo, currentNumber, currentItem}))
        lines.First();
}

// --- Components and spare parts ---------------------------------------------------------------

void TDmBrief::cdsProsfEidhExaNewRecord(TovClient &DataSet)
{
    DataSet.FieldByLiteral(u"RECSN")->SetAsInteger(NewLocalKey());
    DataSet.FieldByLiteral(u"MASTER_SN")->SetAsVariant(cdsProsforesD->FieldByLiteral(u"RECSN")->AsVariant());
    DataSet.FieldByLiteral(u"EIDOSREC_SN")->SetAsVariant(cdsProsforesD->FieldByLiteral(u"EIDOSREC_SN")->AsVariant());
}

void TDmBrief::cdsProsfEidhExaAfterScroll(TovClient &DataSet)
{
    TField *key = DataSet.FieldByLiteral(u"RECSN");
    TField *item = DataSet.FieldByLiteral(u"EIDOSREC_SN");
    QString filter;
    if (key->IsNull())
        filter = u"exart_sn =  -1  and eidosrecsn =  -1 "_s;
    else if (item->IsNull())
        // A component without an item key shows no spare parts rather than a broken filter.
        filter = u"exart_sn = "_s + QString::number(key->AsInteger()) + u" and eidosrecsn =  -1 "_s;
    else
        filter = u"exart_sn = "_s + QString::number(key->AsInteger()) + u" and eidosrecsn = "_s
            + QString::number(item->AsInteger());
    cdsProsfEidhAntal->SetFiltered(false);
    cdsProsfEidhAntal->SetFilter(filter);
    cdsProsfEidhAntal->SetFiltered(true);
}

void TDmBrief::cdsProsfEidhAntalNewRecord(TovClient &DataSet)
{
    const qint32 key = NewLocalKey();
    DataSet.FieldByLiteral(u"RECSN")->SetAsInteger(key);
    DataSet.FieldByLiteral(u"BRFCASESN")->SetAsInteger(key);
    DataSet.FieldByLiteral(u"EXART_SN")->SetAsVariant(cdsProsfEidhExa->FieldByLiteral(u"RECSN")->AsVariant());
    DataSet.FieldByLiteral(u"EIDOSRECSN")->SetAsVariant(cdsProsfEidhExa->FieldByLiteral(u"EIDOSREC_SN")->AsVariant());
}

void TDmBrief::cdsProsfEidhAntalCalcFields(TovClient &DataSet)
{
    const double quantity = static_cast<double>(DataSet.FieldByLiteral(u"SUPPL_POSOTHTA")->AsInteger());
    DataSet.FieldByLiteral(u"VALUE")->SetAsFloat(quantity * DataSet.FieldByLiteral(u"EIDOS_PRICE_PROM")->AsFloat());
}

// --- Supplier and documents -------------------------------------------------------------------

qint32 TDmBrief::NewSupplierKey()
{
    std::uniform_int_distribution<qint32> draw(0, 9'999'999);
    for (;;) {
        const qint32 key = draw(m_supplierKeyGenerator) + 100;
        if (m_supplierKeys.insert(key).second)
            return key;
    }
}

void TDmBrief::filterPapers(const QString &supplierKey)
{
    cdsProsfPapers->SetFiltered(false);
    cdsProsfPapers->SetFilter(u"recsn = "_s + supplierKey);
    cdsProsfPapers->SetFiltered(true);
}

void TDmBrief::cdsSupplierNewRecord(TovClient &DataSet)
{
    const qint32 key = NewSupplierKey();
    DataSet.FieldByLiteral(u"RECSN")->SetAsInteger(key);
    filterPapers(QString::number(key));
}

void TDmBrief::cdsSupplierAfterInsert(TovClient &DataSet)
{
    TovClient &papers = *m_promLookup.cdsPapers;
    if (!papers.Active())
        return;
    TovClient &docs = *cdsProsfPapers;
    const QVariant supplierKey = DataSet.FieldByLiteral(u"RECSN")->AsVariant();
    TControlsGuard docsHeldBack(docs);
    for (papers.First(); !papers.Eof(); papers.Next()) {
        docs.Insert();
        docs.FieldByLiteral(u"TITLE")->SetAsVariant(papers.FieldByLiteral(u"TITLE")->AsVariant());
        docs.FieldByLiteral(u"CATEGORY")->SetAsVariant(papers.FieldByLiteral(u"CATEGORY")->AsVariant());
        docs.FieldByLiteral(u"SUPPLIER_AFM")->SetAsString(u"-1"_s);
        docs.FieldByLiteral(u"RECSN")->SetAsVariant(supplierKey);
        docs.Post();
    }
}

void TDmBrief::cdsSupplierAfterEdit(TovClient &)
{
    offerChanged();
}

void TDmBrief::cdsSupplierBeforePost(TovClient &DataSet)
{
    TField *afm = DataSet.FieldByLiteral(u"SUPPLIER_AFM");
    if (afm->IsNull())
        return;
    TovClient &docs = *cdsProsfPapers;
    if (!docs.Active())
        return;
    const QString value = afm->AsString();
    TField *docAfm = docs.FieldByLiteral(u"SUPPLIER_AFM");
    TControlsGuard docsHeldBack(docs);

    const QString previous =
        DataSet.State() == TDataSetState::dsEdit ? m_afmBeforeEdit.toString() : QString();
    if (!previous.isEmpty()) {
        // A changed number replaces the old one wherever the documents carry the old one.
        if (value == previous)
            return;
        for (docs.First(); !docs.Eof(); docs.Next())
            if (docAfm->AsString() == previous) {
                docs.Edit();
                docAfm->SetAsString(value);
                docs.Post();
            }
    } else {
        // A first number goes into every document of the supplier.
        for (docs.First(); !docs.Eof(); docs.Next())
            if (docAfm->AsString() != value) {
                docs.Edit();
                docAfm->SetAsString(value);
                docs.Post();
            }
    }
}

void TDmBrief::cdsSupplierAfterPost(TovClient &DataSet)
{
    cdsSupplierAfterScroll(DataSet);
}

void TDmBrief::cdsSupplierBeforeDelete(TovClient &)
{
    TovClient &docs = *cdsProsfPapers;
    if (!docs.Active())
        return;
    TControlsGuard docsHeldBack(docs);
    docs.First();
    while (!docs.IsEmpty())
        docs.Delete();
}

void TDmBrief::cdsSupplierAfterScroll(TovClient &DataSet)
{
    const bool hasRecord = DataSet.Active() && (editing(DataSet) || !DataSet.IsEmpty());
    const QString key = hasRecord ? DataSet.FieldByLiteral(u"RECSN")->AsString() : QString();
    if (key.isEmpty())
        throw EDatabaseError(
            u"Παρακαλώ συμπληρώστε όλα τα υποχρεωτικά στοιχεία στην καρτέλα \"Συμμετέχοντες\""_s);
    filterPapers(key);
}

void TDmBrief::cdsProsfPapersAfterEdit(TovClient &)
{
    offerChanged();
}
