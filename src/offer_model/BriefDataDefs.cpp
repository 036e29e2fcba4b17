/*
 * Holds, as constant tables, the layout of every dataset in the offer module, and hands them out
 * through the two functions at the end. Each FieldDef row gives a field's name, kind, type, size,
 * display label, display width and flags, in that order. Lookup rows add a fifth group: the key
 * field of this dataset, the lookup dataset, its key field, the field returned, and a boolean.
 * kDataSets joins each field table to a dataset name, a provider name and an optional index field
 * list, in component order, and kDataSources names a dataset by the same string. The tables have
 * static storage and are never written, so the spans returned stay valid for the whole run.
 */
#include "BriefDataDefs.h"

namespace {

using enum TFieldType;
using defs::DataSetDef;
using defs::FieldDef;
// One-word aliases keep each table row on one line. The rows are aggregates, so values bind by
// position. A row that stops after the width gets zero flags and no lookup group, while a lookup
// row must spell out its flags (often 0) before the lookup group.
constexpr TFieldKind Data = TFieldKind::fkData;
// Calculated fields have no stored value in the tables' rows; VALUE of cdsProsfEidhAntal and
// secNomisma of cdsProsforesD are the only ones, and TDmBrief declares a CalcFields handler for
// each of those two datasets.
constexpr TFieldKind Calc = TFieldKind::fkCalculated;
// Internal calc fields are used only in cdsProsfPapers (iclcKey) and cdsSupplData (iclcKey,
// clcKindNomisma).
constexpr TFieldKind ICalc = TFieldKind::fkInternalCalc;
// A row of this kind is the only one that carries the fifth, lookup group of values.
constexpr TFieldKind Lookup = TFieldKind::fkLookup;
// The flag constants are combined with |, as RO|HID does for ACCEPTED and WEIGHT of the offer
// lines, so each is expected to occupy its own bit.
constexpr unsigned RO = defs::ReadOnly;
constexpr unsigned HID = defs::Hidden;
// MONEY is set only on VALUE of cdsProsfEidhAntal, and ZERO only on EIDOS_PRICE_PROM of
// cdsProsforesD.
constexpr unsigned MONEY = defs::Money;
constexpr unsigned ZERO = defs::Zero;

// name                          kind    type       size label                                   width flags
const FieldDef kProsforesM[] = {
    {u"RECSN",                  Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"OFFER_WHO_SN",           Data,   ftInteger,     0, nullptr,                                0},
    {u"DIAGONISMOS_SN",         Data,   ftInteger,     0, nullptr,                                0},
    {u"OFFER_DATE_SUBMIT",      Data,   ftDateTime,    0, nullptr,                                0},
    {u"PERIODF",                Data,   ftDateTime,    0, nullptr,                                0},
    {u"PERIODT",                Data,   ftDateTime,    0, nullptr,                                0},
    {u"lkpDiagName",            Lookup, ftString,     60, nullptr,                                0, 0,
        {u"DIAGONISMOS_SN", u"cdsDiagName", u"RECSN", u"TITLE", false}},
    {u"IMPORT",                 Data,   ftInteger,     0, nullptr,                                0},
    {u"PROTOKOLO_NUM",          Data,   ftString,     20, nullptr,                                0},
    {u"FORCE_SYNTHETA",         Data,   ftInteger,     0, nullptr,                                0},
    {u"FORCE_EXART",            Data,   ftInteger,     0, nullptr,                                0},
};
// Offer lines. kDataSets indexes this dataset on codeaa;supplcodeaa, so lines are ordered by
// tender item number and then by supplier line number; RenumberLines walks them in that order. The
// tender-side columns (item code, description, unit lookup, quantity, minimum order) are
// read-only, and the supplier-side columns are left editable. EIDOS_PRICE and EIDOS_PRICE_PROM are
// the two prices IsPricedLine tests. lkpMM resolves MONADA_METRHSHS, a hidden integer further
// down, through RECSN of cdsLkMM, and lkpNomisma resolves NOMISMA the same way through
// cdsLkNomisma. A lookup's key field can sit later in field order because it is matched by name.
const FieldDef kProsforesD[] = {
    {u"codeaa",                 Data,   ftInteger,     0, u"Αα Γ.Π",                             10},
    {u"supplcodeaa",            Data,   ftInteger,     0, u"Αα Προμηθ.",                         10},
    {u"EIDOS_CODIKOS_PROM",     Data,   ftString,     20, u"Κωδ. είδους Γ.Π",                    20, RO},
    {u"DESCEIDOSPROMOF",        Data,   ftString,    160, u"Περιγρ. είδους Γ.Π",                 60, RO},
    {u"lkpMM",                  Lookup, ftString,     15, u"Μον. μέτρησης Γ.Π",                  15, RO,
        {u"MONADA_METRHSHS", u"cdsLkMM", u"RECSN", u"MM_NAME", true}},
    {u"EIDOS_CODIKOS_SUPPLIER", Data,   ftString,     20, u"Κωδ. είδους προμηθ.",                20},
    {u"DESCEIDOSSUPPL",         Data,   ftString,     60, u"Περιγρ. είδους Προμηθ.",             60},
    {u"EIDOS_POSOTHTA",         Data,   ftFloat,       0, u"Ποσότητα",                           10, RO},
    {u"MIN_PARAGELIA",          Data,   ftInteger,     0, u"Ελάχιστη παραγγελία",                10, RO},
    {u"SUPPL_MONADA_METRHSHS",  Data,   ftString,     20, u"Μον. μετρ. προμηθ.",                 20},
    {u"RELATION_MONADA_PROM",   Data,   ftFloat,       0, u"Σχέση με ΜΜ διαγωνισμού",            10},
    {u"SUPPL_POSOTHTA",         Data,   ftInteger,     0, u"Ποσοτ. προμηθ.",                     10},
    {u"SUPPL_POSOT_SAMEMM",     Data,   ftInteger,     0, u"Ποσότ. προμηθ. στην ίδια μονάδα",    10},
    {u"EIDOS_PRICE_PROM",       Data,   ftFloat,       0, u"Τιμή μον. Προμ.",                    10, ZERO},
    {u"EIDOS_PRICE",            Data,   ftFloat,       0, u"Τιμή Μον. Γ.Π",                      10},
    {u"EIDOS_HAS_FPA",          Data,   ftFloat,       0, u"ΦΠΑ",                                10},
    {u"EIDOS_KRATHSEIS",        Data,   ftFloat,       0, u"Κρατήσεις",                          10},
    {u"FACTORY_1",              Data,   ftString,     40, u"Οίκος_1",                            40},
    {u"FACTORY_2",              Data,   ftString,     40, u"Οίκος_2",                            40},
    {u"FACTORY_3",              Data,   ftString,     40, u"Οίκος_3",                            40},
    {u"DATE_PARASK",            Data,   ftDateTime,    0, u"Ημερ.Παρασκ.",                       12},
    {u"DATE_LHXHS",             Data,   ftDateTime,    0, u"Ημερ.Λήξης",                         12},
    {u"ACCEPTED",               Data,   ftInteger,     0, u"Κατακυρώθηκε",                       10, RO|HID},
    {u"WEIGHT",                 Data,   ftInteger,     0, u"Συντελεστής",                        10, RO|HID},
    {u"secNomisma",             Calc,   ftCurrency,    0, u"Ευρώ",                                0, HID},
    {u"lkpNomisma",             Lookup, ftString,     20, u"Νόμισμα",                            20, HID,
        {u"NOMISMA", u"cdsLkNomisma", u"RECSN", u"COIN_NAME", true}},
    {u"COUNTRY_MADE",           Data,   ftString,     20, u"Χώρα προέλευσης",                    10, HID},
    {u"ACCEPT_OIK",             Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"ACCEPT_TEXN",            Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"RECSN",                  Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EIDOSREC_SN",            Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"NOMISMA",                Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"MONADA_METRHSHS",        Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"PROSFORASN",             Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"DESCMM",                 Data,   ftString,     20, nullptr,                               20, HID},
    {u"EIDOS_TECHICAL",         Data,   ftMemo,     9000, nullptr,                                0, HID},
    {u"PROM_TEXNIKH",           Data,   ftOraClob,     0, nullptr,                                0, HID},
    {u"LOGOI_TEXN_APORIPSI",    Data,   ftMemo,     4000, nullptr,                                0},
    {u"LOGOI_KATAKYROSHS",      Data,   ftString,    250, nullptr,                                0, HID},
    {u"CPV1",                   Data,   ftString,     20, nullptr,                                0},
    {u"CPV2",                   Data,   ftString,     20, nullptr,                                0},
    {u"GMDN",                   Data,   ftString,     20, nullptr,                                0},
    {u"EKAPTY_CODE",            Data,   ftString,     60, nullptr,                                0},
    {u"OBSERV_CODE",            Data,   ftString,     60, nullptr,                                0},
    {u"OBESRV_PRICE",           Data,   ftFloat,       0, nullptr,                                0},
    {u"SUPPL_OBSERV_CODE",      Data,   ftString,     60, nullptr,                                0},
    {u"SUPPL_OBESRV_PRICE",     Data,   ftFloat,       0, nullptr,                                0},
};
// Supplier record. No field here is flagged, so every column is visible and editable, RECSN
// included. Only DOY, POLI and TK have labels; the other fields have a width but a null label.
// There is no index, so records stay in the order the provider returns them.
const FieldDef kSupplier[] = {
    {u"RECSN",                  Data,   ftInteger,     0, nullptr,                               10},
    {u"SUPPLIER_SN",            Data,   ftInteger,     0, nullptr,                               10},
    {u"SUPPLIER_NAME",          Data,   ftString,     60, nullptr,                               60},
    {u"SUPPLIER_NATIONALITY",   Data,   ftString,     20, nullptr,                               20},
    {u"DISCLAIMED",             Data,   ftInteger,     0, nullptr,                               10},
    {u"DISCLAIMED_DATEFROM",    Data,   ftDateTime,    0, nullptr,                               18},
    {u"DESCLAIMED_DATETO",      Data,   ftDateTime,    0, nullptr,                               18},
    {u"SUPPLIER_AFM",           Data,   ftString,      9, nullptr,                                9},
    {u"DOY",                    Data,   ftString,     30, u"ΔΟΥ",                                30},
    {u"POLI",                   Data,   ftString,     30, u"Πόλη",                               30},
    {u"SUPPLIER_ADDRESS",       Data,   ftString,     80, nullptr,                               80},
    {u"TK",                     Data,   ftString,     12, u"ΤΚ",                                 12},
    {u"SUPPLIER_PHONES",        Data,   ftString,     30, nullptr,                               30},
    {u"SUPPLIER_FAX",           Data,   ftString,     15, nullptr,                               15},
    {u"SUPPLIER_EMAIL",         Data,   ftString,     60, nullptr,                               60},
    {u"SUPPLIER_CODE",          Data,   ftString,     20, nullptr,                               20},
    {u"CATEGORY",               Data,   ftInteger,     0, nullptr,                               10},
    {u"LEGALFORM",              Data,   ftInteger,     0, nullptr,                               10},
};
// Supplier documents. lkpSupplCut turns the hidden integer CATEGORY into SUPPLCATDESC of
// cdsLkSupplCat. kDataSets indexes this dataset on category. Most bookkeeping columns are hidden:
// the flags for delivered, rejected, checked and verified, the owning offer and supplier keys, and
// RECSN. iclcKey is the one visible column without a label. The module's reader of this dataset
// sets FPapersCreated once it has created it.
const FieldDef kProsfPapers[] = {
    {u"SUPPLIER_AFM",           Data,   ftString,     20, nullptr,                                0, HID},
    {u"lkpSupplCut",            Lookup, ftString,     20, u"Κατηγορία",                          20, 0,
        {u"CATEGORY", u"cdsLkSupplCat", u"RECSN", u"SUPPLCATDESC", true}},
    {u"TITLE",                  Data,   ftString,     80, u"Δικαιολογητικά",                     80},
    {u"DATE_EKDOSHS",           Data,   ftDateTime,    0, u"Ημερομηνία έκδοσης",                 18},
    {u"DATE_EXPIRE",            Data,   ftDateTime,    0, u"Ημερ. Λήξης",                        18},
    {u"NUM_PROTOKOLO",          Data,   ftString,     30, u"Αρ. Πρωτοκόλου",                     30},
    {u"EKDOUSA_ARXH",           Data,   ftString,     80, u"Εκδούσα Αρχή",                       60},
    {u"EKDOUSA_XORA",           Data,   ftString,     30, u"Χώρα έκδοσης",                       20},
    {u"POSO",                   Data,   ftInteger,     0, u"Ποσο (για εγγυητικές μόνο)",         10},
    {u"PROSKOMISTIKE",          Data,   ftInteger,     0, u"Προσκομίζεται",                       0, HID},
    {u"APORIPTETE",             Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"PROSFORASN",             Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"SUPPLIERSN",             Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"RECSN",                  Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"SXOLIO",                 Data,   ftString,     60, u"Σχόλιο",                             60, HID},
    {u"CHECKED",                Data,   ftInteger,     0, u"Ελέχθηκε",                           10, HID},
    {u"VERIFIED",               Data,   ftInteger,     0, u"Προσκομίστηκε",                      10, HID},
    {u"CATEGORY",               Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"iclcKey",                ICalc,  ftInteger,     0, nullptr,                               10},
};
// Components of an offer line. The rows have the same six field names as kDiagExart, and both
// datasets are indexed on AA in kDataSets, so their records are listed by AA. Only EIDOS_DESC and
// AA are visible. RECSN here is one of the keys the module reserves so that NewLocalKey does not
// hand it out again.
const FieldDef kProsfEidhExa[] = {
    {u"RECSN",                  Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EIDOSREC_SN",            Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EIDOS_DESC",             Data,   ftString,     60, u"Περιγραφή εξαρτήματος",              60},
    {u"MASTER_SN",              Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EIDOS_TECHICAL",         Data,   ftMemo,        1, u"Τεχνικές προδιαγραφές",              10, HID},
    {u"AA",                     Data,   ftInteger,     0, u"Α/Α",                                10},
};
// Spare parts. Several field names repeat those of the offer lines (supplier item code, quantity,
// unit, description, price, approval and rejection columns). VALUE is the only calculated field of
// the dataset, marked read-only and as money. The link fields EXART_SN, EIDOSRECSN and BRFCASESN
// are hidden, along with RECSN and MIN_PARAGELIA. kDataSets gives this dataset no index.
const FieldDef kProsfEidhAntal[] = {
    {u"EIDOS_CODIKOS_SUPPLIER", Data,   ftString,     20, u"Κωδικός είδους",                     20},
    {u"ACCEPTED",               Data,   ftInteger,     0, u"Εγκρίνεται",                         10, HID},
    {u"SUPPL_POSOTHTA",         Data,   ftInteger,     0, u"Ποσότητα",                           10},
    {u"SUPPL_MONADA_METRHSHS",  Data,   ftString,     20, u"Μονάδα μέτρησης",                    20},
    {u"DESCEIDOSSUPPL",         Data,   ftString,     30, u"Ονομασία",                           30},
    {u"ACCEPT_OIK",             Data,   ftInteger,     0, u"Οικονομική Απόρρ.",                  10, HID},
    {u"ACCEPT_TEXN",            Data,   ftInteger,     0, u"Τεχνική Απόρρ.",                     10, HID},
    {u"PROM_TEXNIKH",           Data,   ftOraClob,     0, u"Τεχνικές προδιαγραφές Προμηθευτή.",  10, HID},
    {u"LOGOI_TEXN_APORIPSI",    Data,   ftString,    250, u"Λόγοι Απόρριψης",                   250, HID},
    {u"LOGOI_KATAKYROSHS",      Data,   ftString,    250, u"Σχόλιο έγκρισης",                   250, HID},
    {u"EIDOS_PRICE_PROM",       Data,   ftFloat,       0, u"Τιμή μονάδας",                       10},
    {u"EIDOS_TECHICAL",         Data,   ftOraClob,     0, u"Τεχνικές προδιαγραφές Γραφ. Προμ.",  10, HID},
    {u"RECSN",                  Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EXART_SN",               Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"MIN_PARAGELIA",          Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EIDOSRECSN",             Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"BRFCASESN",              Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"FPA",                    Data,   ftInteger,     0, u"Φ.Π.Α.",                              0},
    {u"VALUE",                  Calc,   ftFloat,       0, nullptr,                                0, RO|MONEY},
};
// Same field names as kProsfEidhExa. No field has a label or display width, and no data source in
// kDataSources names this dataset, so the module itself gives it no data source.
const FieldDef kDiagExart[] = {
    {u"RECSN",                  Data,   ftInteger,     0, nullptr,                                0},
    {u"EIDOSREC_SN",            Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EIDOS_DESC",             Data,   ftString,     60, nullptr,                                0},
    {u"MASTER_SN",              Data,   ftInteger,     0, nullptr,                                0, HID},
    {u"EIDOS_TECHICAL",         Data,   ftOraClob,     0, nullptr,                                0, HID},
    {u"AA",                     Data,   ftInteger,     0, nullptr,                                0},
};
// Supplier item catalogue. Its field names are mixed case, unlike every other table. Only code,
// description, price and unit are visible; the currency integer Nomisma and the two internal calc
// fields are hidden.
const FieldDef kSupplData[] = {
    {u"CodeEidosSuppl",         Data,   ftString,     20, u"Κωδικός είδους",                     20},
    {u"DescEidosSuppl",         Data,   ftString,     60, u"Περιγραφή είδους",                   60},
    {u"Price",                  Data,   ftFloat,       0, u"Τιμή",                               10},
    {u"Monada",                 Data,   ftString,     20, u"Μονάδα μέτρησης",                    20},
    {u"clcKindNomisma",         ICalc,  ftString,     10, nullptr,                               10, HID},
    {u"Nomisma",                Data,   ftInteger,     0, u"Νόμισμα",                             0, HID},
    {u"iclcKey",                ICalc,  ftInteger,     0, nullptr,                                0, HID},
    {u"EidosTechical",          Data,   ftMemo,        0, nullptr,                                0, HID},
};
// A single string field, with no label and no width. Like cdsDiagExart, this dataset gets no data
// source from kDataSources.
const FieldDef kVersion[] = {
    {u"VERSION",                Data,   ftString,     40, nullptr,                                0},
};

// Component order.
// dataset                 provider               index
const DataSetDef kDataSets[] = {
    {u"cdsProsforesM",     u"dspProsforesM",     nullptr,                kProsforesM},
    {u"cdsProsforesD",     u"dspProsforesD",     u"codeaa;supplcodeaa",  kProsforesD},
    {u"cdsSupplier",       u"dspSupplier",       nullptr,                kSupplier},
    {u"cdsProsfPapers",    u"dspProsfPapers",    u"category",            kProsfPapers},
    {u"cdsProsfEidhExa",   u"dspProsfEidhExa",   u"AA",                  kProsfEidhExa},
    {u"cdsProsfEidhAntal", u"dspProsfEidhAntal", nullptr,                kProsfEidhAntal},
    {u"cdsDiagExart",      u"dspDiagExart",      u"AA",                  kDiagExart},
    {u"cdsVersion",        u"dspVersion",        nullptr,                kVersion},
    {u"cdsSupplData",      u"dspSupplData",      nullptr,                kSupplData},
};

// data source            dataset
const BriefDataSource kDataSources[] = {
    {u"dsProsforesM",      u"cdsProsforesM"},
    {u"dsProsforesD",      u"cdsProsforesD"},
    {u"dsSupplier",        u"cdsSupplier"},
    {u"dsProsfPapers",     u"cdsProsfPapers"},
    {u"dsProsfEidhExa",    u"cdsProsfEidhExa"},
    {u"dsProsfEidhAntal",  u"cdsProsfEidhAntal"},
    {u"dsSupplData",       u"cdsSupplData"},
};

} // namespace

// The span's length comes from the array's type, so adding or removing a row in kDataSets needs no
// other change here. Callers receive the rows in component order, which is the order Components()
// reports.
std::span<const defs::DataSetDef> BriefDataSets()
{
    return kDataSets;
}

// Seven entries, one for each TDataSource member of TDmBrief. Each entry refers to its dataset by
// the name string used in kDataSets, not by pointer.
std::span<const BriefDataSource> BriefDataSources()
{
    // The array converts to a span of the same length, so the seven entries reach the caller in
    // table order.
    return kDataSources;
}
