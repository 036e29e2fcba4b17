// The datasets of both modules against their field lists: names, kinds, types, sizes, order,
// flags, labels and widths, each written as one line per field.

#include "ModelFixture.h"

#include <map>
#include <vector>

namespace {

// Gives a short type name, with the size in parentheses when it is above 0.
QString typeText(const TField &f)
{
    static const std::map<TFieldType, QString> names = {
        {TFieldType::ftInteger, u"int"_s},        {TFieldType::ftFloat, u"float"_s},
        {TFieldType::ftCurrency, u"currency"_s},  {TFieldType::ftDateTime, u"datetime"_s},
        {TFieldType::ftString, u"text"_s},        {TFieldType::ftMemo, u"memo"_s},
        {TFieldType::ftOraClob, u"clob"_s},       {TFieldType::ftFixedChar, u"fixed"_s},
    };
    const auto it = names.find(f.DataType());
    // A type missing from the table falls back to fieldTypeName's text.
    QString text = it == names.end() ? fieldTypeName(f.DataType()) : it->second;
    // A size of 0 prints no parentheses, so one memo field reads "memo" and another reads
    // "memo(9000)".
    if (f.Size() > 0)
        text += u"(%1)"_s.arg(f.Size());
    return text;
}

// One line per field: name, kind, type(size), lookup, flags, width, label.
QString describe(const TField &f)
{
    // Parts are added in a fixed order, so each expected line must list its words in that same
    // order.
    QStringList parts{f.FieldName()};
    switch (f.FieldKind()) {
    case TFieldKind::fkCalculated: parts << u"calc"_s; break;
    case TFieldKind::fkInternalCalc: parts << u"icalc"_s; break;
    case TFieldKind::fkLookup: parts << u"lookup"_s; break;
    // A data field adds no kind word.
    case TFieldKind::fkData: break;
    }
    parts << typeText(f);
    if (f.FieldKind() == TFieldKind::fkLookup)
        parts << u"%1>%2.%3:%4%5"_s.arg(f.KeyFields, f.LookupDataSet ? f.LookupDataSet->Name : u"?"_s,
                                         f.LookupKeyFields, f.LookupResultField,
                                         f.LookupCache ? u" cached"_s : QString());
    if (f.ReadOnly())
        parts << u"ro"_s;
    // Only hidden fields are marked, so visible ones print no flag.
    if (!f.Visible)
        parts << u"hidden"_s;
    // Only the display format "money" is shown, and any other format prints nothing.
    if (f.DisplayFormat == u"money")
        parts << u"money"_s;
    // A non-null default prints its text, for example "default=0" on EIDOS_PRICE_PROM.
    if (!f.DefaultValue.isNull())
        parts << u"default="_s + f.DefaultValue.toString();
    // A width of 0 or less is left out.
    if (f.DisplayWidth > 0)
        parts << u"w%1"_s.arg(f.DisplayWidth);
    // The label is quoted with single quotes, and an empty label prints nothing.
    if (!f.DisplayLabel.isEmpty())
        parts << u"'"_s + f.DisplayLabel + u"'"_s;
    return parts.join(u' ');
}

// One dataset's name and its expected describe() lines, in field order.
struct Expected {
    const char *dataSet;
    std::vector<const char *> fields;
};

// Covers datasets from both modules. The lines must match field for field, so adding, removing or
// moving a field, or changing any flag, label or width, needs the matching line changed here.
const Expected kExpected[] = {
    {"cdsProsforesM", {
        "RECSN int hidden",
        "OFFER_WHO_SN int",
        "DIAGONISMOS_SN int",
        "OFFER_DATE_SUBMIT datetime",
        "PERIODF datetime",
        "PERIODT datetime",
        "lkpDiagName lookup text(60) DIAGONISMOS_SN>cdsDiagName.RECSN:TITLE",
        "IMPORT int",
        "PROTOKOLO_NUM text(20)",
        "FORCE_SYNTHETA int",
        "FORCE_EXART int",
    }},
    {"cdsProsforesD", {
        "codeaa int w10 'Αα Γ.Π'",
        "supplcodeaa int w10 'Αα Προμηθ.'",
        "EIDOS_CODIKOS_PROM text(20) ro w20 'Κωδ. είδους Γ.Π'",
        "DESCEIDOSPROMOF text(160) ro w60 'Περιγρ. είδους Γ.Π'",
        "lkpMM lookup text(15) MONADA_METRHSHS>cdsLkMM.RECSN:MM_NAME cached ro w15 'Μον. μέτρησης Γ.Π'",
        "EIDOS_CODIKOS_SUPPLIER text(20) w20 'Κωδ. είδους προμηθ.'",
        "DESCEIDOSSUPPL text(60) w60 'Περιγρ. είδους Προμηθ.'",
        "EIDOS_POSOTHTA float ro w10 'Ποσότητα'",
        "MIN_PARAGELIA int ro w10 'Ελάχιστη παραγγελία'",
        "SUPPL_MONADA_METRHSHS text(20) w20 'Μον. μετρ. προμηθ.'",
        "RELATION_MONADA_PROM float w10 'Σχέση με ΜΜ διαγωνισμού'",
        "SUPPL_POSOTHTA int w10 'Ποσοτ. προμηθ.'",
        "SUPPL_POSOT_SAMEMM int w10 'Ποσότ. προμηθ. στην ίδια μονάδα'",
        "EIDOS_PRICE_PROM float default=0 w10 'Τιμή μον. Προμ.'",
        "EIDOS_PRICE float w10 'Τιμή Μον. Γ.Π'",
        "EIDOS_HAS_FPA float w10 'ΦΠΑ'",
        "EIDOS_KRATHSEIS float w10 'Κρατήσεις'",
        "FACTORY_1 text(40) w40 'Οίκος_1'",
        "FACTORY_2 text(40) w40 'Οίκος_2'",
        "FACTORY_3 text(40) w40 'Οίκος_3'",
        "DATE_PARASK datetime w12 'Ημερ.Παρασκ.'",
        "DATE_LHXHS datetime w12 'Ημερ.Λήξης'",
        "ACCEPTED int ro hidden w10 'Κατακυρώθηκε'",
        "WEIGHT int ro hidden w10 'Συντελεστής'",
        "secNomisma calc currency hidden 'Ευρώ'",
        "lkpNomisma lookup text(20) NOMISMA>cdsLkNomisma.RECSN:COIN_NAME cached hidden w20 'Νόμισμα'",
        "COUNTRY_MADE text(20) hidden w10 'Χώρα προέλευσης'",
        "ACCEPT_OIK int hidden",
        "ACCEPT_TEXN int hidden",
        "RECSN int hidden",
        "EIDOSREC_SN int hidden",
        "NOMISMA int hidden",
        "MONADA_METRHSHS int hidden",
        "PROSFORASN int hidden",
        "DESCMM text(20) hidden w20",
        "EIDOS_TECHICAL memo(9000) hidden",
        "PROM_TEXNIKH clob hidden",
        "LOGOI_TEXN_APORIPSI memo(4000)",
        "LOGOI_KATAKYROSHS text(250) hidden",
        "CPV1 text(20)",
        "CPV2 text(20)",
        "GMDN text(20)",
        "EKAPTY_CODE text(60)",
        "OBSERV_CODE text(60)",
        "OBESRV_PRICE float",
        "SUPPL_OBSERV_CODE text(60)",
        "SUPPL_OBESRV_PRICE float",
    }},
    {"cdsSupplier", {
        "RECSN int w10",
        "SUPPLIER_SN int w10",
        "SUPPLIER_NAME text(60) w60",
        "SUPPLIER_NATIONALITY text(20) w20",
        "DISCLAIMED int w10",
        "DISCLAIMED_DATEFROM datetime w18",
        "DESCLAIMED_DATETO datetime w18",
        "SUPPLIER_AFM text(9) w9",
        "DOY text(30) w30 'ΔΟΥ'",
        "POLI text(30) w30 'Πόλη'",
        "SUPPLIER_ADDRESS text(80) w80",
        "TK text(12) w12 'ΤΚ'",
        "SUPPLIER_PHONES text(30) w30",
        "SUPPLIER_FAX text(15) w15",
        "SUPPLIER_EMAIL text(60) w60",
        "SUPPLIER_CODE text(20) w20",
        "CATEGORY int w10",
        "LEGALFORM int w10",
    }},
    {"cdsProsfPapers", {
        "SUPPLIER_AFM text(20) hidden",
        "lkpSupplCut lookup text(20) CATEGORY>cdsLkSupplCat.RECSN:SUPPLCATDESC cached w20 'Κατηγορία'",
        "TITLE text(80) w80 'Δικαιολογητικά'",
        "DATE_EKDOSHS datetime w18 'Ημερομηνία έκδοσης'",
        "DATE_EXPIRE datetime w18 'Ημερ. Λήξης'",
        "NUM_PROTOKOLO text(30) w30 'Αρ. Πρωτοκόλου'",
        "EKDOUSA_ARXH text(80) w60 'Εκδούσα Αρχή'",
        "EKDOUSA_XORA text(30) w20 'Χώρα έκδοσης'",
        "POSO int w10 'Ποσο (για εγγυητικές μόνο)'",
        "PROSKOMISTIKE int hidden 'Προσκομίζεται'",
        "APORIPTETE int hidden",
        "PROSFORASN int hidden",
        "SUPPLIERSN int hidden",
        "RECSN int hidden",
        "SXOLIO text(60) hidden w60 'Σχόλιο'",
        "CHECKED int hidden w10 'Ελέχθηκε'",
        "VERIFIED int hidden w10 'Προσκομίστηκε'",
        "CATEGORY int hidden",
        "iclcKey icalc int w10",
    }},
    {"cdsProsfEidhExa", {
        "RECSN int hidden",
        "EIDOSREC_SN int hidden",
        "EIDOS_DESC text(60) w60 'Περιγραφή εξαρτήματος'",
        "MASTER_SN int hidden",
        "EIDOS_TECHICAL memo(1) hidden w10 'Τεχνικές προδιαγραφές'",
        "AA int w10 'Α/Α'",
    }},
    {"cdsProsfEidhAntal", {
        "EIDOS_CODIKOS_SUPPLIER text(20) w20 'Κωδικός είδους'",
        "ACCEPTED int hidden w10 'Εγκρίνεται'",
        "SUPPL_POSOTHTA int w10 'Ποσότητα'",
        "SUPPL_MONADA_METRHSHS text(20) w20 'Μονάδα μέτρησης'",
        "DESCEIDOSSUPPL text(30) w30 'Ονομασία'",
        "ACCEPT_OIK int hidden w10 'Οικονομική Απόρρ.'",
        "ACCEPT_TEXN int hidden w10 'Τεχνική Απόρρ.'",
        "PROM_TEXNIKH clob hidden w10 'Τεχνικές προδιαγραφές Προμηθευτή.'",
        "LOGOI_TEXN_APORIPSI text(250) hidden w250 'Λόγοι Απόρριψης'",
        "LOGOI_KATAKYROSHS text(250) hidden w250 'Σχόλιο έγκρισης'",
        "EIDOS_PRICE_PROM float w10 'Τιμή μονάδας'",
        "EIDOS_TECHICAL clob hidden w10 'Τεχνικές προδιαγραφές Γραφ. Προμ.'",
        "RECSN int hidden",
        "EXART_SN int hidden",
        "MIN_PARAGELIA int hidden",
        "EIDOSRECSN int hidden",
        "BRFCASESN int hidden",
        "FPA int 'Φ.Π.Α.'",
        "VALUE calc float ro money",
    }},
    {"cdsDiagExart", {
        "RECSN int",
        "EIDOSREC_SN int hidden",
        "EIDOS_DESC text(60)",
        "MASTER_SN int hidden",
        "EIDOS_TECHICAL clob hidden",
        "AA int",
    }},
    {"cdsSupplData", {
        "CodeEidosSuppl text(20) w20 'Κωδικός είδους'",
        "DescEidosSuppl text(60) w60 'Περιγραφή είδους'",
        "Price float w10 'Τιμή'",
        "Monada text(20) w20 'Μονάδα μέτρησης'",
        "clcKindNomisma icalc text(10) hidden w10",
        "Nomisma int hidden 'Νόμισμα'",
        "iclcKey icalc int hidden",
        "EidosTechical memo hidden",
    }},
    {"cdsVersion", {
        "VERSION text(40)",
    }},
    {"cdsLkNomisma", {
        "COIN_NAME text(20) w20 'Νόμισμα'",
        "RECSN int hidden",
    }},
    {"cdsLkPeriodKind", {
        "PERIOD_NAME text(10) w10 'περίοδος'",
        "PERIOD_DAYS int 'ημέρες'",
        "RECSN int hidden",
    }},
    {"cdsLkSymbasiKind", {
        "RECSN int hidden",
        "SYMBASI_NAME text(30) 'Είδος σύμβασης'",
    }},
    {"cdsLkLegalForms", {
        "RECSN int hidden",
        "LF_KIND text(30) w30 'Νομική μορφή ομίλου'",
    }},
    {"cdsLkMM", {
        "RECSN int w10 'Κωδικός μον. μέτρ.'",
        "MM_NAME text(20) w20 'Μονάδα μέτρησης'",
        "MM_RELATION_STORE int w10 'Σχέση με μονάδα αποθήκης'",
        "MM_RELATION_PROM float w10 'Σχέση με μονάδα προμ.'",
    }},
    {"cdsLkFactory", {
        "RECSN int hidden",
        "FACTORY_NAME text(40) 'Εργοστάσιο'",
        "FACTORY_ADDRESS text(40) w40 'Διεύθυνση'",
        "FACTORY_DISCLAIM int 'Αποκλεισμένο'",
    }},
    {"cdsLkPayment", {
        "RECSN int hidden",
        "PAYMENT_NAME text(20) w20 'Τρόπος πληρωμής'",
    }},
    {"cdsPapers", {
        "RECSN int hidden",
        "CATEGORY int 'Κατηγορία'",
        "lkpCat lookup text(20) CATEGORY>cdsLkSupplCat.RECSN:SUPPLCATDESC 'Κατηγορία προμηθευτή'",
        "TITLE text(80) 'Δικαιολογητικό'",
        "DATE_EKDOSHS datetime hidden",
        "NUM_PROTOKOLO text(30) hidden",
        "EKDOUSA_ARXH text(80) hidden",
        "EKDOUSA_XORA text(30) hidden",
        "POSO int",
        "VERIFIED int",
        "DATE_EXPIRE datetime hidden",
        "CHECKED int",
        "SXOLIO text(60) hidden",
        "PROSKOMISTIKE int",
        "APORIPTETE int",
    }},
    {"cdsDiagKind", {
        "RECSN int hidden",
        "DIAG_KIND text(20) w20 'Τύπος διαγωνισμού'",
        "PART_AA_DIAG fixed(1) hidden",
        "PART_AAA_DIAG fixed(3) hidden",
    }},
    {"cdsDiagName", {
        "RECSN int w10",
        "TITLE text(80) w80 'Διαγωνισμός'",
    }},
    {"cdsLkEidosCodikos", {
        "RECSN int hidden",
        "PROM_OMADA int",
        "PROM_SUBOMADA int",
        "CODEEIDOSPROMOF text(20) w20",
        "DESCEIDOSPROMOF text(160) w60",
        "EIDOS_POSOTHTA float",
        "PROM_MM int",
        "PROM_MM_DESC text(30) w30",
        "ACCEPT_SUB_OFFERS int",
        "OMADA_DESC text(250) w60",
        "SUBOMADA_DESC text(60) w60",
        "EIDOS_INFO memo w10",
        "OMADA_CODE text(4) hidden",
        "SUBOMADA_CODE text(8) hidden",
        "INUSE int",
        "CPV1 text(20)",
        "CPV2 text(20)",
        "GMDN text(20)",
    }},
    {"cdsLKAxsiolKind", {
        "RECSN int hidden",
        "AXSIOLNAME text(30) w30 'Τρόπος αξιολόγησης προσφορών'",
    }},
    {"cdsLkCountry", {
        "RECSN int hidden",
        "COUNTRYNAME text(30) w30 'Χώρα'",
    }},
    {"cdsLkSupplCat", {
        "SUPPLCATDESC text(30) w30 'Κατηγορία προμηθευτή'",
        "RECSN int hidden w10",
    }},
    {"cdsLkEpilisyDiaf", {
        "RECSN int hidden",
        "EPILYSIKIND text(30) w30 'Τρόπος επίλυσης διαφορών'",
    }},
    {"cdsLkAnTimon", {
        "RECSN int hidden",
        "ANTIMON text(30) w30 'Τρόπος αναπροσαρμογής τιμών'",
    }},
    {"cdsLkpPerHospDiagLines", {
        "STORE_NAME text(60) w60",
        "EIDOSRECSN int w10",
        "DELIVER_ADDRESS text(40) w40",
        "EIDOS_POSOTHTA float w10",
    }},
};

// Mixing the fixture with parameters gives every dataset case freshly created modules.
class FieldList : public ModelTest, public ::testing::WithParamInterface<Expected> {};

// Searches the brief module first, so a name found there hides the same name in the lookup module.
TovClient *findAnywhere(const QString &name)
{
    TovClient *ds = DmBrief->FindDataSet(name);
    return ds ? ds : dmPromLookup->FindDataSet(name);
}

} // namespace

TEST_P(FieldList, MatchesItsDefinition)
{
    const Expected &expected = GetParam();
    // A name found in neither module gives null, and the assert stops the case.
    TovClient *ds = findAnywhere(QString::fromUtf8(expected.dataSet));
    ASSERT_NE(ds, nullptr);
    // Fields are described in the dataset's own order, so order is checked as well as content.
    QStringList actual;
    for (int i = 0; i < ds->FieldCount(); ++i)
        actual << describe(*ds->Fields(i));
    QStringList wanted;
    for (const char *line : expected.fields)
        wanted << QString::fromUtf8(line);
    // Each side is joined into one text, so a failure shows every line at once, not just the first
    // mismatch.
    EXPECT_EQ(actual.join(u'\n').toStdString(), wanted.join(u'\n').toStdString());
    // Creating the modules must leave each dataset closed.
    EXPECT_FALSE(ds->Active());
}

// Each case is named after its dataset, so a failure names the dataset that differs.
INSTANTIATE_TEST_SUITE_P(AllDataSets, FieldList, ::testing::ValuesIn(kExpected),
                         [](const auto &info) { return std::string(info.param.dataSet); });

// Expected name, provider, index field names and tag of one component.
struct DataSetSetting {
    const char *name;
    const char *provider;
    const char *index;
    int tag;
};

// The brief module's components, checked against the list in order.
TEST_F(ModelTest, OfferDataSetsInComponentOrderWithProviderAndIndex)
{
    const DataSetSetting expected[] = {
        {"cdsProsforesM", "dspProsforesM", "", 0},
        {"cdsProsforesD", "dspProsforesD", "codeaa;supplcodeaa", 0},
        {"cdsSupplier", "dspSupplier", "", 0},
        {"cdsProsfPapers", "dspProsfPapers", "category", 0},
        {"cdsProsfEidhExa", "dspProsfEidhExa", "AA", 0},
        {"cdsProsfEidhAntal", "dspProsfEidhAntal", "", 0},
        {"cdsDiagExart", "dspDiagExart", "AA", 0},
        {"cdsVersion", "dspVersion", "", 0},
        {"cdsSupplData", "dspSupplData", "", 0},
    };
    // The count is asserted first, so the loop can index both lists safely.
    ASSERT_EQ(brief->Components().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TovClient *ds = brief->Components()[i];
        EXPECT_EQ(ds->Name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(ds->ProviderName, QString::fromUtf8(expected[i].provider));
        EXPECT_EQ(ds->IndexFieldNames(), QString::fromUtf8(expected[i].index));
        EXPECT_EQ(ds->Tag, expected[i].tag);
    }
}

// The package datasets, checked against the list in the order they are returned.
TEST_F(ModelTest, PackageTablesAreTheSeventeenTag200DataSetsInComponentOrder)
{
    const char *expected[] = {
        "cdsLkNomisma", "cdsLkPeriodKind", "cdsLkSymbasiKind", "cdsLkLegalForms", "cdsLkMM",
        "cdsLkFactory", "cdsLkPayment", "cdsPapers", "cdsDiagKind", "cdsDiagName", "cdsLkEidosCodikos",
        "cdsLKAxsiolKind", "cdsLkCountry", "cdsLkSupplCat", "cdsLkEpilisyDiaf", "cdsLkAnTimon",
        "cdsLkpPerHospDiagLines",
    };
    const std::vector<TovClient *> tables = lookup->PackageDataSets();
    ASSERT_EQ(tables.size(), std::size(expected));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(tables[i]->Name, QString::fromUtf8(expected[i]));
        // The provider is "dsp" followed by the name without its three-letter prefix, so cdsLkMM
        // gives dspLkMM.
        EXPECT_EQ(tables[i]->ProviderName, u"dsp"_s + tables[i]->Name.mid(3));
        // No package dataset may have index field names, and none may be open.
        EXPECT_TRUE(tables[i]->IndexFieldNames().isEmpty());
        EXPECT_FALSE(tables[i]->Active());
    }
}

TEST_F(ModelTest, DataSourcesNameTheirDataSets)
{
    // Each brief data source paired with the dataset it must point at.
    const std::pair<TDataSource *, TovClient *> bound[] = {
        {brief->dsProsforesM, brief->cdsProsforesM},         {brief->dsProsforesD, brief->cdsProsforesD},
        {brief->dsSupplier, brief->cdsSupplier},             {brief->dsProsfPapers, brief->cdsProsfPapers},
        {brief->dsProsfEidhExa, brief->cdsProsfEidhExa},     {brief->dsProsfEidhAntal, brief->cdsProsfEidhAntal},
        {brief->dsSupplData, brief->cdsSupplData},
    };
    for (const auto &[source, dataSet] : bound) {
        EXPECT_EQ(source->DataSet, dataSet);
        // The source name is "ds" followed by the dataset name without its first three characters,
        // so cdsSupplier gives dsSupplier.
        EXPECT_EQ(source->Name, u"ds"_s + dataSet->Name.mid(3));
        EXPECT_TRUE(source->AutoEdit);
    }
    EXPECT_EQ(lookup->dsLkpPerHospDiagLines->DataSet, lookup->cdsLkpPerHospDiagLines);
    // Unlike the brief module's sources, this one does not start editing by itself.
    EXPECT_FALSE(lookup->dsLkpPerHospDiagLines->AutoEdit);
    // The lookup dataset takes one integer input parameter, DIAG.
    ASSERT_EQ(lookup->cdsLkpPerHospDiagLinesParams.size(), 1u);
    EXPECT_EQ(lookup->cdsLkpPerHospDiagLinesParams[0].Name, u"DIAG"_s);
    EXPECT_EQ(lookup->cdsLkpPerHospDiagLinesParams[0].DataType, TFieldType::ftInteger);
    EXPECT_EQ(lookup->cdsLkpPerHospDiagLinesParams[0].ParamType, TParam::ptInput);
}

TEST_F(ModelTest, ModuleStateStartsCleared)
{
    // Each module flag is false and the deleted item code is empty before any test acts.
    EXPECT_FALSE(brief->FBulkDelete);
    EXPECT_FALSE(brief->FPapersCreated);
    EXPECT_TRUE(brief->FDeletedItemCode.isEmpty());
}

// Creating the catalogue dataset in memory still does not allow inserts.
TEST_F(ModelTest, ItemCatalogueOfTheOfficeIsReadOnly)
{
    TovClient &codes = *lookup->cdsLkEidosCodikos;
    codes.CreateDataSet();
    // Insert throws EDatabaseError and no record is added, so the count stays 0.
    EXPECT_THROW(codes.Insert(), EDatabaseError);
    EXPECT_EQ(codes.RecordCount(), 0);
}
