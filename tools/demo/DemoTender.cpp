/*
 * Generates a demo tender package on disk: reference tables and tender datasets, each built with
 * the data fields of the matching dataset in the program's own modules, filled with generated rows
 * and saved under that dataset's name. WriteDemoTender drives it, using plainLike to copy a field
 * layout, append to add rows, and writePlain or writeContainer to save each file in one of two
 * formats after merging its change log. Random quantities come from an mt19937 seeded from the
 * line count and the composite flag, so the same arguments give the same package.
 * FillDemoParticipant and PriceDemoLine instead edit an offer already loaded in the data modules.
 */
#include "DemoTender.h"

#include "BriefData.h"
#include "uDmPromLookup.h"

#include <QDate>
#include <QDir>

#include <functional>
#include <memory>
#include <random>

namespace {

using Row = std::vector<std::pair<const char *, QVariant>>;

// A dataset with the data fields of `like` and no rules: what the office's own program writes.
std::unique_ptr<TovClient> plainLike(const TovClient &like, const QStringList &leaveOut = {})
{
    // The new dataset takes the source's Name, which later becomes its file name.
    auto ds = std::make_unique<TovClient>(like.Name);
    for (int i = 0; i < like.FieldCount(); ++i) {
        const TField *f = like.Fields(i);
        if (f->FieldKind() != TFieldKind::fkData || leaveOut.contains(f->FieldName()))
            continue;
        // Size is copied only for string types; other types get 0.
        ds->AddField(f->FieldName(), f->DataType(), isStringType(f->DataType()) ? f->Size() : 0);
    }
    ds->CreateDataSet();
    return ds;
}

// Each pair sets the field of that name, in row order, and the record is posted once all are set.
void append(TovClient &ds, const Row &row)
{
    ds.Append();
    for (const auto &[name, value] : row)
        ds.FieldByName(QLatin1String(name))->SetAsVariant(value);
    ds.Post();
}

// Keys run 1, 2, 3 … in list order, e.g. {"A", "B"} gives rows (1, A) and (2, B).
void appendNamed(TovClient &ds, const char *keyField, const char *nameField, const QStringList &names)
{
    int key = 1;
    for (const QString &name : names)
        append(ds, {{keyField, key++}, {nameField, name}});
}

// Midnight UTC of the given day.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC); }

// Office files carry no pending changes.
void writePlain(TovClient &ds, const QString &folder)
{
    // Merging first saves the records as plain data rather than as pending changes.
    ds.MergeChangeLog();
    ds.SaveToFile(folder + ds.Name, TovClient::TDataPacketFormat::dfBinary);
}

void writeContainer(TovClient &ds, const QString &folder)
{
    ds.MergeChangeLog();
    // The container format with the fastest compression, in contrast to the binary packet written
    // by writePlain.
    ds.SaveDataFile(folder + ds.Name, TCompressionLevel::clFastest);
}

struct Item {
    const char *code;
    const char *description;
    int unit;
};

// Each unit is a 1-based index into the four unit names, matching RECSN 1 to 4 of the units table
// and unitNames below.
const Item kItems[] = {
    {"ΥΓ-0101", "Γάζες αποστειρωμένες 10x10 εκ., συσκευασία 100 τεμαχίων", 2},
    {"ΥΓ-0102", "Σύριγγες μιας χρήσης 5 ml με βελόνα 22G", 1},
    {"ΥΓ-0103", "Γάντια εξεταστικά νιτριλίου, μέγεθος M", 2},
    {"ΥΓ-0104", "Αντισηπτικό διάλυμα ποβιδόνης 10%", 3},
    {"ΥΓ-0105", "Καθετήρας ουροδόχου κύστεως Foley 16Fr", 1},
    {"ΥΓ-0106", "Επίδεσμος ελαστικός 10 εκ. x 4,5 μ.", 1},
    {"ΥΓ-0107", "Μάσκες χειρουργικές τριών στρωμάτων", 2},
    {"ΥΓ-0108", "Οινόπνευμα καθαρό 96°", 3},
    {"ΥΓ-0109", "Βαμβάκι υδρόφιλο", 4},
    {"ΥΓ-0110", "Συσκευή ορού με ρυθμιστή ροής", 1},
    {"ΥΓ-0111", "Αυτοκόλλητα ηλεκτρόδια καρδιογραφήματος", 2},
    {"ΥΓ-0112", "Ράμμα απορροφήσιμο 3/0 με βελόνα", 1},
};

// A composite line uses the first 2 to 4 of these, so the fifth is never reached.
const char *const kComponents[] = {"Κύρια μονάδα", "Καλώδιο τροφοδοσίας", "Εγχειρίδιο χρήσης",
                                   "Θήκη μεταφοράς", "Αισθητήρας"};

// Line i is delivered to the first 1 + i % 3 agencies, each row holding a name and an address.
const char *const kAgencies[][2] = {
    {"Γενικό Νοσοκομείο Αθηνών", "Λεωφ. Μεσογείων 154, Αθήνα"},
    {"Γενικό Νοσοκομείο Πειραιά", "Οδός Ζαννή 3, Πειραιάς"},
    {"Νοσοκομείο Παίδων Πάτρας", "Οδός Ρίου 22, Πάτρα"},
};

} // namespace

// The folder is created if missing and always addressed as an absolute path ending in '/'. lookups
// and brief are local and serve only as field-layout templates.
void WriteDemoTender(const QString &folderPath, int lines, bool composite)
{
    QDir().mkpath(folderPath);
    const QString folder = QDir(folderPath).absolutePath() + u'/';
    TdmPromLookup lookups;
    TDmBrief brief(lookups);
    // The seed changes with the line count and the composite flag, so each combination gets its
    // own repeatable quantities.
    std::mt19937 rng(20261213u + static_cast<unsigned>(lines) + (composite ? 1u : 0u));
    // Inclusive range through modulo: pick(1, 40) * 10 gives 10 to 400 in steps of 10.
    const auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    const auto S = [](const char *utf8) { return QString::fromUtf8(utf8); };

    // Reference tables.
    {
        auto ds = plainLike(*lookups.cdsLkNomisma);
        append(*ds, {{"RECSN", 1}, {"COIN_NAME", S("Ευρώ")}});
        append(*ds, {{"RECSN", 2}, {"COIN_NAME", S("Δραχμή")}});
        writePlain(*ds, folder);
    }
    {
        auto ds = plainLike(*lookups.cdsLkPeriodKind);
        append(*ds, {{"RECSN", 1}, {"PERIOD_NAME", S("Μήνας")}, {"PERIOD_DAYS", 30}});
        append(*ds, {{"RECSN", 2}, {"PERIOD_NAME", S("Έτος")}, {"PERIOD_DAYS", 365}});
        writePlain(*ds, folder);
    }
    const auto simple = [&](TovClient *like, const char *key, const char *name, const QStringList &names, bool container) {
        auto ds = plainLike(*like);
        appendNamed(*ds, key, name, names);
        container ? writeContainer(*ds, folder) : writePlain(*ds, folder);
    };
    simple(lookups.cdsLkSymbasiKind, "RECSN", "SYMBASI_NAME", {S("Προμήθεια"), S("Υπηρεσία")}, false);
    simple(lookups.cdsLkLegalForms, "RECSN", "LF_KIND",
           {S("Ανώνυμη Εταιρεία"), S("Εταιρεία Περιορισμένης Ευθύνης"), S("Ομόρρυθμη Εταιρεία"), S("Ατομική επιχείρηση")}, false);
    {
        auto ds = plainLike(*lookups.cdsLkMM);
        const QStringList units{S("Τεμάχιο"), S("Κιβώτιο"), S("Φιάλη"), S("Κιλό")};
        for (int i = 0; i < units.size(); ++i)
            append(*ds, {{"RECSN", i + 1}, {"MM_NAME", units[i]}, {"MM_RELATION_STORE", 1}, {"MM_RELATION_PROM", 1.0}});
        writePlain(*ds, folder);
    }
    {
        auto ds = plainLike(*lookups.cdsLkFactory);
        append(*ds, {{"RECSN", 1}, {"FACTORY_NAME", S("Ιατρικά Είδη Βορείου Ελλάδος")}, {"FACTORY_ADDRESS", S("ΒΙΠΕ Σίνδου, Θεσσαλονίκη")}, {"FACTORY_DISCLAIM", 0}});
        append(*ds, {{"RECSN", 2}, {"FACTORY_NAME", S("Medical Supplies GmbH")}, {"FACTORY_ADDRESS", S("Μόναχο")}, {"FACTORY_DISCLAIM", 0}});
        writeContainer(*ds, folder);
    }
    simple(lookups.cdsLkPayment, "RECSN", "PAYMENT_NAME", {S("Τοις μετρητοίς"), S("Επί πιστώσει")}, false);
    {
        auto ds = plainLike(*lookups.cdsPapers);
        const char *const titles[][2] = {
            {"1", "Φορολογική ενημερότητα"}, {"1", "Ασφαλιστική ενημερότητα"},
            {"1", "Εγγυητική επιστολή συμμετοχής"}, {"2", "Πιστοποιητικό ISO 9001"},
            {"2", "Πιστοποιητικό CE των προϊόντων"},
        };
        int key = 1;
        for (const auto &t : titles)
            append(*ds, {{"RECSN", key++}, {"CATEGORY", QString::fromLatin1(t[0]).toInt()}, {"TITLE", S(t[1])}});
        writePlain(*ds, folder);
    }
    simple(lookups.cdsDiagKind, "RECSN", "DIAG_KIND", {S("Ανοικτός"), S("Πρόχειρος")}, false);
    {
        auto ds = plainLike(*lookups.cdsDiagName);
        append(*ds, {{"RECSN", 2026001}, {"TITLE", S("Προμήθεια υγειονομικού υλικού για το έτος 2027")}});
        writeContainer(*ds, folder);
    }
    {
        auto ds = plainLike(*lookups.cdsLkEidosCodikos);
        for (int i = 0; i < lines; ++i) {
            const Item &item = kItems[static_cast<std::size_t>(i) % std::size(kItems)];
            // RECSN 5001 + i is the item key that the delivery rows, the offer lines and the
            // components below refer to.
            append(*ds, {{"RECSN", 5001 + i}, {"PROM_OMADA", 1}, {"PROM_SUBOMADA", 1 + i % 3},
                         {"CODEEIDOSPROMOF", S(item.code) + QStringLiteral("-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
                         {"DESCEIDOSPROMOF", S(item.description)}, {"PROM_MM", item.unit}, {"INUSE", 1},
                         {"OMADA_DESC", S("Υγειονομικό υλικό")}, {"CPV1", QStringLiteral("33140000-3")}});
        }
        writeContainer(*ds, folder);
    }
    simple(lookups.cdsLKAxsiolKind, "RECSN", "AXSIOLNAME", {S("Χαμηλότερη τιμή"), S("Πλέον συμφέρουσα προσφορά")}, false);
    simple(lookups.cdsLkCountry, "RECSN", "COUNTRYNAME", {S("Ελλάδα"), S("Γερμανία"), S("Ιταλία"), S("Γαλλία")}, false);
    {
        auto ds = plainLike(*lookups.cdsLkSupplCat);
        append(*ds, {{"RECSN", 1}, {"SUPPLCATDESC", S("Έμποροι")}});
        append(*ds, {{"RECSN", 2}, {"SUPPLCATDESC", S("Κατασκευαστές")}});
        writePlain(*ds, folder);
    }
    simple(lookups.cdsLkEpilisyDiaf, "RECSN", "EPILYSIKIND", {S("Αρμόδια δικαστήρια Αθηνών")}, false);
    simple(lookups.cdsLkAnTimon, "RECSN", "ANTIMON", {S("Σταθερές τιμές"), S("Αναπροσαρμογή βάσει δείκτη")}, false);
    {
        auto ds = plainLike(*lookups.cdsLkpPerHospDiagLines);
        for (int i = 0; i < lines; ++i) {
            const int agencies = 1 + i % 3;
            for (int a = 0; a < agencies; ++a)
                append(*ds, {{"STORE_NAME", S(kAgencies[a][0])}, {"EIDOSRECSN", 5001 + i},
                             {"DELIVER_ADDRESS", S(kAgencies[a][1])}, {"EIDOS_POSOTHTA", double(pick(1, 40) * 10)}});
        }
        writeContainer(*ds, folder);
    }

    // The tender itself.
    {
        auto ds = plainLike(*brief.cdsProsforesM);
        // RECSN 1 is the PROSFORASN of every offer line, and DIAGONISMOS_SN matches the tender
        // name's RECSN. Both FORCE_ flags are 1 only for a composite tender.
        append(*ds, {{"RECSN", 1}, {"DIAGONISMOS_SN", 2026001}, {"PERIODF", day(2027, 1, 1)},
                     {"PERIODT", day(2027, 12, 31)}, {"IMPORT", 0}, {"PROTOKOLO_NUM", S("4521/2026")},
                     {"FORCE_SYNTHETA", composite ? 1 : 0}, {"FORCE_EXART", composite ? 1 : 0}});
        writeContainer(*ds, folder);
    }
    const QStringList unitNames{S("Τεμάχιο"), S("Κιβώτιο"), S("Φιάλη"), S("Κιλό")};
    {
        auto ds = plainLike(*brief.cdsProsforesD);
        for (int i = 0; i < lines; ++i) {
            const Item &item = kItems[static_cast<std::size_t>(i) % std::size(kItems)];
            // RECSN 9001 + i is the line key that components refer to through MASTER_SN. codeaa
            // numbers the lines from 1.
            append(*ds, {{"codeaa", i + 1}, {"supplcodeaa", 1},
                         {"EIDOS_CODIKOS_PROM", S(item.code) + QStringLiteral("-%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
                         {"DESCEIDOSPROMOF", S(item.description)},
                         {"EIDOS_POSOTHTA", double(pick(1, 100) * 10)}, {"MIN_PARAGELIA", pick(1, 5)},
                         {"EIDOS_HAS_FPA", 24.0}, {"ACCEPTED", 0}, {"WEIGHT", 1},
                         {"RECSN", 9001 + i}, {"EIDOSREC_SN", 5001 + i}, {"NOMISMA", 1},
                         {"MONADA_METRHSHS", item.unit}, {"PROSFORASN", 1}, {"DESCMM", unitNames[item.unit - 1]},
                         {"EIDOS_TECHICAL", S("Να πληροί τις προδιαγραφές του Ευρωπαϊκού Φαρμακοποιού.\r\n"
                                              "Να διαθέτει σήμανση CE και ημερομηνία λήξης τουλάχιστον δύο ετών.")},
                         {"CPV1", QStringLiteral("33140000-3")}});
        }
        writeContainer(*ds, folder);
    }
    {
        // The participant's key is drawn when the offer is read, so the file leaves it out.
        auto ds = plainLike(*brief.cdsSupplier, {QStringLiteral("RECSN")});
        append(*ds, {{"SUPPLIER_NATIONALITY", S("Ελλάδα")}, {"CATEGORY", 1}, {"LEGALFORM", 1}});
        writeContainer(*ds, folder);
    }
    // These are written empty so the package holds a file for each of them.
    for (TovClient *like : {brief.cdsProsfPapers, brief.cdsProsfEidhExa, brief.cdsProsfEidhAntal}) {
        auto ds = plainLike(*like);
        writeContainer(*ds, folder);
    }
    {
        auto ds = plainLike(*brief.cdsDiagExart);
        if (composite) {
            int key = 7001;
            for (int i = 0; i < lines; ++i) {
                const int count = 2 + i % 3;
                for (int c = 0; c < count; ++c)
                    append(*ds, {{"RECSN", key++}, {"EIDOSREC_SN", 5001 + i}, {"EIDOS_DESC", S(kComponents[c])},
                                 {"MASTER_SN", 9001 + i}, {"EIDOS_TECHICAL", S("Σύμφωνα με τις τεχνικές προδιαγραφές του είδους.")},
                                 {"AA", c + 1}});
            }
        }
        writeContainer(*ds, folder);
    }
    {
        auto ds = plainLike(*brief.cdsVersion);
        append(*ds, {{"VERSION", QStringLiteral("2026.12")}});
        writePlain(*ds, folder);
    }
}

// Needs an offer already loaded. The header record edited is whichever is current, while the
// supplier is moved to its first record first.
void FillDemoParticipant(TDmBrief &brief)
{
    const auto field = [](TovClient *ds, const char *name) { return ds->FieldByName(QLatin1String(name)); };
    TovClient *header = brief.cdsProsforesM;
    header->Edit();
    field(header, "OFFER_DATE_SUBMIT")->SetAsDateTime(QDateTime(QDate(2027, 2, 15), QTime(0, 0)));
    header->Post();
    TovClient *supplier = brief.cdsSupplier;
    supplier->First();
    supplier->Edit();
    field(supplier, "SUPPLIER_NAME")->SetAsString(QStringLiteral("Ιατρικά Είδη Α.Ε."));
    field(supplier, "SUPPLIER_AFM")->SetAsString(QStringLiteral("094123456"));
    field(supplier, "DOY")->SetAsString(QStringLiteral("ΦΑΕ Αθηνών"));
    supplier->Post();
}

void PriceDemoLine(TDmBrief &brief, int index, double price, qint64 quantity)
{
    TovClient *lines = brief.cdsProsforesD;
    // Record numbers start at 1, so index 0 is the first offer line.
    lines->SetRecNo(index + 1);
    lines->Edit();
    // The relation is set to 1 along with the given quantity and price, and the line is posted.
    lines->FieldByName(QStringLiteral("RELATION_MONADA_PROM"))->SetAsFloat(1);
    lines->FieldByName(QStringLiteral("SUPPL_POSOTHTA"))->SetAsInteger(quantity);
    lines->FieldByName(QStringLiteral("EIDOS_PRICE_PROM"))->SetAsFloat(price);
    lines->Post();
}
