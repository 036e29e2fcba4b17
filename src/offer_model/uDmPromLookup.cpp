/*
 * Builds the package reference tables of TdmPromLookup from the static field and dataset tables
 * below. The constructor first creates one empty TovClient per kDataSets row, with ownership in
 * m_dataSets and component order in m_order. It then runs defs::Define on each row so that lookup
 * fields can resolve through FindDataSet. Last, it binds the named member pointers and the
 * parameter and data source of cdsLkpPerHospDiagLines. PackageDataSets and FindDataSet both walk
 * m_order, so the row order of kDataSets is the order every caller sees.
 */
#include "uDmPromLookup.h"

#include "DataSetDefs.h"

using namespace Qt::StringLiterals;

// Stays null until CreateDataModules runs, and DestroyDataModules clears it before freeing the
// module.
TdmPromLookup *dmPromLookup = nullptr;

namespace {

using enum TFieldType;
using defs::DataSetDef;
using defs::FieldDef;
// Short aliases keep each FieldDef row within the column layout given in the comment above the
// tables.
constexpr TFieldKind Data = TFieldKind::fkData;
constexpr TFieldKind Lookup = TFieldKind::fkLookup;
constexpr unsigned HID = defs::Hidden;
// Every kDataSets row carries this tag, so PackageDataSets returns the same datasets as
// Components().
constexpr int Tag = TdmPromLookup::PackageTag;

// name                       kind  type       size label                               width flags
const FieldDef kLkNomisma[] = {
    {u"COIN_NAME",            Data, ftString,   20, u"Νόμισμα",                            20},
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
};
const FieldDef kLkPeriodKind[] = {
    {u"PERIOD_NAME",          Data, ftString,   10, u"περίοδος",                           10},
    {u"PERIOD_DAYS",          Data, ftInteger,   0, u"ημέρες",                              0},
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
};
const FieldDef kLkSymbasiKind[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"SYMBASI_NAME",         Data, ftString,   30, u"Είδος σύμβασης",                      0},
};
const FieldDef kLkLegalForms[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"LF_KIND",              Data, ftString,   30, u"Νομική μορφή ομίλου",                30},
};
// RECSN is shown here with a label and a width of 10, while most tables hide it with HID.
const FieldDef kLkMM[] = {
    {u"RECSN",                Data, ftInteger,   0, u"Κωδικός μον. μέτρ.",                 10},
    {u"MM_NAME",              Data, ftString,   20, u"Μονάδα μέτρησης",                    20},
    {u"MM_RELATION_STORE",    Data, ftInteger,   0, u"Σχέση με μονάδα αποθήκης",           10},
    {u"MM_RELATION_PROM",     Data, ftFloat,     0, u"Σχέση με μονάδα προμ.",              10},
};
const FieldDef kLkFactory[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"FACTORY_NAME",         Data, ftString,   40, u"Εργοστάσιο",                          0},
    {u"FACTORY_ADDRESS",      Data, ftString,   40, u"Διεύθυνση",                          40},
    {u"FACTORY_DISCLAIM",     Data, ftInteger,   0, u"Αποκλεισμένο",                        0},
};
const FieldDef kLkPayment[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"PAYMENT_NAME",         Data, ftString,   20, u"Τρόπος πληρωμής",                    20},
};
// lkpCat is the only lookup field in these tables. It maps CATEGORY through cdsLkSupplCat's RECSN
// to SUPPLCATDESC, uncached. cdsLkSupplCat comes later in kDataSets, which is why the constructor
// creates every dataset before defining any.
const FieldDef kPapers[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"CATEGORY",             Data, ftInteger,   0, u"Κατηγορία",                           0},
    {u"lkpCat",             Lookup, ftString,   20, u"Κατηγορία προμηθευτή",                0, 0,
        {u"CATEGORY", u"cdsLkSupplCat", u"RECSN", u"SUPPLCATDESC", false}},
    {u"TITLE",                Data, ftString,   80, u"Δικαιολογητικό",                      0},
    {u"DATE_EKDOSHS",         Data, ftDateTime,  0, nullptr,                                0, HID},
    {u"NUM_PROTOKOLO",        Data, ftString,   30, nullptr,                                0, HID},
    {u"EKDOUSA_ARXH",         Data, ftString,   80, nullptr,                                0, HID},
    {u"EKDOUSA_XORA",         Data, ftString,   30, nullptr,                                0, HID},
    {u"POSO",                 Data, ftInteger,   0, nullptr,                                0},
    {u"VERIFIED",             Data, ftInteger,   0, nullptr,                                0},
    {u"DATE_EXPIRE",          Data, ftDateTime,  0, nullptr,                                0, HID},
    {u"CHECKED",              Data, ftInteger,   0, nullptr,                                0},
    {u"SXOLIO",               Data, ftString,   60, nullptr,                                0, HID},
    {u"PROSKOMISTIKE",        Data, ftInteger,   0, nullptr,                                0},
    {u"APORIPTETE",           Data, ftInteger,   0, nullptr,                                0},
};
// The two fixed-width parts are hidden, 1 and 3 characters long.
const FieldDef kDiagKind[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"DIAG_KIND",            Data, ftString,   20, u"Τύπος διαγωνισμού",                  20},
    {u"PART_AA_DIAG",         Data, ftFixedChar, 1, nullptr,                                0, HID},
    {u"PART_AAA_DIAG",        Data, ftFixedChar, 3, nullptr,                                0, HID},
};
// RECSN has no HID flag here, so it is shown, 10 characters wide and without a label.
const FieldDef kDiagName[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                               10},
    {u"TITLE",                Data, ftString,   80, u"Διαγωνισμός",                        80},
};
// No field here has a label. This is the only read-only row of kDataSets, so Define gives it the
// handlers that refuse insert, edit and delete. DESCEIDOSPROMOF holds 160 characters but shows 60,
// and EIDOS_INFO is a memo with a declared size of 0.
const FieldDef kLkEidosCodikos[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"PROM_OMADA",           Data, ftInteger,   0, nullptr,                                0},
    {u"PROM_SUBOMADA",        Data, ftInteger,   0, nullptr,                                0},
    {u"CODEEIDOSPROMOF",      Data, ftString,   20, nullptr,                               20},
    {u"DESCEIDOSPROMOF",      Data, ftString,  160, nullptr,                               60},
    {u"EIDOS_POSOTHTA",       Data, ftFloat,     0, nullptr,                                0},
    {u"PROM_MM",              Data, ftInteger,   0, nullptr,                                0},
    {u"PROM_MM_DESC",         Data, ftString,   30, nullptr,                               30},
    {u"ACCEPT_SUB_OFFERS",    Data, ftInteger,   0, nullptr,                                0},
    {u"OMADA_DESC",           Data, ftString,  250, nullptr,                               60},
    {u"SUBOMADA_DESC",        Data, ftString,   60, nullptr,                               60},
    {u"EIDOS_INFO",           Data, ftMemo,      0, nullptr,                               10},
    {u"OMADA_CODE",           Data, ftString,    4, nullptr,                                0, HID},
    {u"SUBOMADA_CODE",        Data, ftString,    8, nullptr,                                0, HID},
    {u"INUSE",                Data, ftInteger,   0, nullptr,                                0},
    {u"CPV1",                 Data, ftString,   20, nullptr,                                0},
    {u"CPV2",                 Data, ftString,   20, nullptr,                                0},
    {u"GMDN",                 Data, ftString,   20, nullptr,                                0},
};
const FieldDef kLKAxsiolKind[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"AXSIOLNAME",           Data, ftString,   30, u"Τρόπος αξιολόγησης προσφορών",       30},
};
const FieldDef kLkCountry[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"COUNTRYNAME",          Data, ftString,   30, u"Χώρα",                               30},
};
// SUPPLCATDESC is the first field and the result field of kPapers' lkpCat. RECSN is that lookup's
// key, hidden even though it is given a width of 10.
const FieldDef kLkSupplCat[] = {
    {u"SUPPLCATDESC",         Data, ftString,   30, u"Κατηγορία προμηθευτή",               30},
    {u"RECSN",                Data, ftInteger,   0, nullptr,                               10, HID},
};
const FieldDef kLkEpilisyDiaf[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"EPILYSIKIND",          Data, ftString,   30, u"Τρόπος επίλυσης διαφορών",           30},
};
const FieldDef kLkAnTimon[] = {
    {u"RECSN",                Data, ftInteger,   0, nullptr,                                0, HID},
    {u"ANTIMON",              Data, ftString,   30, u"Τρόπος αναπροσαρμογής τιμών",        30},
};
// This table has no RECSN and no hidden field. It is the only dataset that the constructor gives a
// parameter (DIAG).
const FieldDef kLkpPerHospDiagLines[] = {
    {u"STORE_NAME",           Data, ftString,   60, nullptr,                               60},
    {u"EIDOSRECSN",           Data, ftInteger,   0, nullptr,                               10},
    {u"DELIVER_ADDRESS",      Data, ftString,   40, nullptr,                               40},
    {u"EIDOS_POSOTHTA",       Data, ftFloat,     0, nullptr,                               10},
};

// Component order: the order in which readers and writers visit the package tables.
// dataset                      provider                     index    fields              tag  read-only
const DataSetDef kDataSets[] = {
    {u"cdsLkNomisma",           u"dspLkNomisma",             nullptr, kLkNomisma,           Tag},
    {u"cdsLkPeriodKind",        u"dspLkPeriodKind",          nullptr, kLkPeriodKind,        Tag},
    {u"cdsLkSymbasiKind",       u"dspLkSymbasiKind",         nullptr, kLkSymbasiKind,       Tag},
    {u"cdsLkLegalForms",        u"dspLkLegalForms",          nullptr, kLkLegalForms,        Tag},
    {u"cdsLkMM",                u"dspLkMM",                  nullptr, kLkMM,                Tag},
    {u"cdsLkFactory",           u"dspLkFactory",             nullptr, kLkFactory,           Tag},
    {u"cdsLkPayment",           u"dspLkPayment",             nullptr, kLkPayment,           Tag},
    {u"cdsPapers",              u"dspPapers",                nullptr, kPapers,              Tag},
    {u"cdsDiagKind",            u"dspDiagKind",              nullptr, kDiagKind,            Tag},
    {u"cdsDiagName",            u"dspDiagName",              nullptr, kDiagName,            Tag},
    {u"cdsLkEidosCodikos",      u"dspLkEidosCodikos",        nullptr, kLkEidosCodikos,      Tag, true},
    {u"cdsLKAxsiolKind",        u"dspLKAxsiolKind",          nullptr, kLKAxsiolKind,        Tag},
    {u"cdsLkCountry",           u"dspLkCountry",             nullptr, kLkCountry,           Tag},
    {u"cdsLkSupplCat",          u"dspLkSupplCat",            nullptr, kLkSupplCat,          Tag},
    {u"cdsLkEpilisyDiaf",       u"dspLkEpilisyDiaf",         nullptr, kLkEpilisyDiaf,       Tag},
    {u"cdsLkAnTimon",           u"dspLkAnTimon",             nullptr, kLkAnTimon,           Tag},
    {u"cdsLkpPerHospDiagLines", u"dspLkpPerHospDiagLines",   nullptr, kLkpPerHospDiagLines, Tag},
};

} // namespace

TdmPromLookup::TdmPromLookup()
{
    // Create every dataset first: a lookup field may point to a table defined after its own.
    for (const DataSetDef &def : kDataSets) {
        // m_dataSets owns each dataset. m_order holds the same pointers in kDataSets order, so
        // element i of m_order matches row i of kDataSets in the loop below.
        m_dataSets.push_back(std::make_unique<TovClient>(defs::text(def.name)));
        m_order.push_back(m_dataSets.back().get());
    }
    // If a lookup names a dataset that is not found, Define throws EDatabaseError out of the
    // constructor; the datasets already made in m_dataSets are then freed. Matching is
    // case-insensitive, so a differently cased name still resolves.
    const auto resolve = [this](const QString &name) { return FindDataSet(name); };
    // An index loop pairs each row with its dataset, because m_order and kDataSets have the same
    // length and order.
    for (std::size_t i = 0; i < std::size(kDataSets); ++i)
        defs::Define(*m_order[i], kDataSets[i], resolve);

    // Each named member is found by its component name. A name missing from kDataSets would leave
    // that member null.
    cdsLkNomisma = FindDataSet(u"cdsLkNomisma"_s);
    cdsLkPeriodKind = FindDataSet(u"cdsLkPeriodKind"_s);
    cdsLkSymbasiKind = FindDataSet(u"cdsLkSymbasiKind"_s);
    cdsLkLegalForms = FindDataSet(u"cdsLkLegalForms"_s);
    cdsLkMM = FindDataSet(u"cdsLkMM"_s);
    cdsLkFactory = FindDataSet(u"cdsLkFactory"_s);
    cdsLkPayment = FindDataSet(u"cdsLkPayment"_s);
    cdsPapers = FindDataSet(u"cdsPapers"_s);
    cdsDiagKind = FindDataSet(u"cdsDiagKind"_s);
    cdsDiagName = FindDataSet(u"cdsDiagName"_s);
    cdsLkEidosCodikos = FindDataSet(u"cdsLkEidosCodikos"_s);
    cdsLKAxsiolKind = FindDataSet(u"cdsLKAxsiolKind"_s);
    cdsLkCountry = FindDataSet(u"cdsLkCountry"_s);
    cdsLkSupplCat = FindDataSet(u"cdsLkSupplCat"_s);
    cdsLkEpilisyDiaf = FindDataSet(u"cdsLkEpilisyDiaf"_s);
    cdsLkAnTimon = FindDataSet(u"cdsLkAnTimon"_s);
    cdsLkpPerHospDiagLines = FindDataSet(u"cdsLkpPerHospDiagLines"_s);

    // One integer input parameter, DIAG, is added with an empty QVariant value; nothing in this
    // module sets it.
    cdsLkpPerHospDiagLinesParams.push_back({u"DIAG"_s, ftInteger, TParam::ptInput, {}});
    // The per-agency window only shows these quantities; typing must not start an edit.
    m_dsLkpPerHospDiagLines =
        std::make_unique<TDataSource>(u"dsLkpPerHospDiagLines"_s, cdsLkpPerHospDiagLines, false);
    // The public pointer aliases the data source owned by m_dsLkpPerHospDiagLines and lives as
    // long as the module.
    dsLkpPerHospDiagLines = m_dsLkpPerHospDiagLines.get();
}

// Members are destroyed in reverse declaration order, so the data source goes before the datasets
// it points to, and m_order's raw pointers go before m_dataSets frees them.
TdmPromLookup::~TdmPromLookup() = default;

// Filters m_order by Tag and keeps component order. Each call builds and returns a new vector.
std::vector<TovClient *> TdmPromLookup::PackageDataSets() const
{
    std::vector<TovClient *> result;
    for (TovClient *ds : m_order)
        if (ds->Tag == PackageTag)
            result.push_back(ds);
    return result;
}

// A linear, case-insensitive search in component order: the first match wins and an unknown name
// gives nullptr. For example, "CDSLKMM" finds cdsLkMM.
TovClient *TdmPromLookup::FindDataSet(const QString &name) const
{
    for (TovClient *ds : m_order)
        if (ds->Name.compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}
