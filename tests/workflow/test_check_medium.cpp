// check-medium as a gate: both media of one offer written by the workflow, then damaged the ways a
// hurried copy or a tampered medium would be; each fault must be named, each clean medium pass.
#include "WorkFixture.h"

#include "CheckMedium.h"
#include "DataFiles.h"
#include "FolderWrite.h"
#include "OfferMedia.h"

#include <QDate>
#include <QFile>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using Kind = TMediumCheck::Kind;

// Fixture for the medium checks. SetUp builds one offer and writes both of its media and both
// archives. Each test then checks those folders as written, or damages a copy made by copyOf, so
// the originals stay intact for every case of a table-driven test.
class CheckMediumGate : public WorkFixture {
protected:
    // Six lines of a composite tender, four priced, a priced spare part under the first line's
    // first component; both media and both archives written.
    void SetUp() override
    {
        // The base fixture is set up before any tender is read into it.
        WorkFixture::SetUp();
        readTender(6, true);
        TovClient &m = *brief->cdsProsforesM;
        // Edit and Post bracket the change, so the submit date is stored in the master record
        // before the media are written.
        m.Edit();
        F(m, "OFFER_DATE_SUBMIT")->SetAsDateTime(QDateTime(QDate(2027, 2, 15), QTime(0, 0)));
        m.Post();
        for (int i : {0, 2, 3, 4})
            priceLine(i, 10.0 + i);
        // A spare part of the first line's first component.
        brief->cdsProsforesD->First();
        TovClient &components = *brief->cdsProsfEidhExa;
        // With the filter off, Locate searches every component record, not only those shown under
        // the current line. It stops on the first whose MASTER_SN equals the first line's RECSN,
        // so that component is current when the part is appended.
        components.SetFiltered(false);
        ASSERT_TRUE(components.Locate(QStringLiteral("MASTER_SN"), F(*brief->cdsProsforesD, "RECSN")->AsVariant()));
        TovClient &parts = *brief->cdsProsfEidhAntal;
        parts.Append();
        F(parts, "DESCEIDOSSUPPL")->SetAsString(QStringLiteral("Φίλτρο αέρα"));
        F(parts, "EIDOS_PRICE_PROM")->SetAsFloat(4.2);
        F(parts, "FPA")->SetAsInteger(24);
        parts.Post();
        // The folders are created before the write. The ASSERT stops SetUp, so no test runs
        // without them.
        ASSERT_TRUE(QDir().mkpath(economic) && QDir().mkpath(technical));
        // Two Yes answers and four folders are queued for the questions WriteOfferMedia asks: the
        // economic medium, its archive, the technical medium and its archive, in that order.
        ui.answers = {TUiPort::Yes, TUiPort::Yes};
        ui.answerFolder(economic);
        ui.answerFolder(SavesFolderOikonomiki);
        ui.answerFolder(technical);
        ui.answerFolder(SavesFolderTexniki);
        // A failed write stops SetUp, so no test runs against half-written media.
        ASSERT_TRUE(WriteOfferMedia(ui, *brief, *lookups));
    }

    // A copy of a folder's files, to be damaged without touching the original.
    QString copyOf(const QString &folder, const QString &name)
    {
        // The target ends in '/' because callers join file names by plain concatenation. For the
        // same reason the source folder must also end in '/', as economic and technical do. Only
        // top-level files are copied; subfolders are not.
        const QString target = dir.filePath(name) + u'/';
        QDir().mkpath(target);
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(folder + f, target + f));
        return target;
    }

    // Built from the fixture's dir when the fixture is constructed, with a trailing '/' for the
    // same concatenation reason as in copyOf.
    QString economic = dir.filePath(QStringLiteral("economic")) + u'/';
    QString technical = dir.filePath(QStringLiteral("technical")) + u'/';
};

// Matches case-insensitively, so "supplcodeaa" finds its field whatever case the file stores. On a
// miss it records a failure and returns 0, so the caller writes into column 0 instead of indexing
// out of range.
int fieldIndex(const packet::DataPacket &p, const char *name)
{
    for (std::size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// Rewrites one dataset file of a folder, its change log applied first.
void tamper(const QString &folder, const char *name, const std::function<void(packet::DataPacket &)> &change)
{
    // The file is read, and currentRows folds the change log into the rows. Every row is then
    // marked unchanged and the CHANGE_LOG property is dropped, so the rewritten file carries no
    // earlier versions. That way a check sees only the injected damage, not history such as the
    // archive test reads from a log.
    const QString path = folder + QLatin1String(name);
    packet::DataPacket p = loadPacketFile(path);
    p.rows = currentRows(p);
    for (packet::Row &r : p.rows)
        r.state = packet::rsUnchanged;
    for (auto it = p.properties.begin(); it != p.properties.end(); ++it)
        if (it->name.compare(QStringLiteral("CHANGE_LOG"), Qt::CaseInsensitive) == 0) {
            // Only the first CHANGE_LOG property is removed. The break also keeps the loop from
            // stepping an iterator that erase has invalidated.
            p.properties.erase(it);
            break;
        }
    change(p);
    // Written back under the same path, with the fastest compression level.
    savePacketFile(path, p, clFastest);
}

// at() throws std::out_of_range for a row the packet lacks. For example, row 3 needs at least four
// rows; the lines file has six.
void set(packet::DataPacket &p, std::size_t row, const char *field, const QVariant &value)
{
    p.rows.at(row).values.at(std::size_t(fieldIndex(p, field))) = value;
}

// True only if a single problem contains every word. Words spread over different problems do not
// count. An empty word list is met by any problem, and an empty problem list always gives false.
bool mentions(const QStringList &problems, const QStringList &words)
{
    for (const QString &p : problems) {
        bool all = true;
        for (const QString &w : words)
            all = all && p.contains(w);
        if (all)
            return true;
    }
    return false;
}

// Each case copies one medium into a folder named after the case, damages the copy, and expects
// the check to refuse it with the given kind and a problem naming all the words.
TEST_F(CheckMediumGate, EachFaultIsNamedByFileLineAndField)
{
    struct Case {
        const char *name;
        bool technicalMedium;   // which medium is damaged
        std::function<void(const QString &folder)> damage;
        Kind kind;
        QStringList words;      // one problem holds all of them
    };
    // Used by the "not a number" case, whose lambda captures it by reference.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"technical medium with the economic lines file", true,
         [&](const QString &f) {
             // The old file is removed first because QFile::copy does not overwrite an existing
             // file.
             QFile::remove(f + QStringLiteral("cdsProsforesD"));
             QFile::copy(economic + QStringLiteral("cdsProsforesD"), f + QStringLiteral("cdsProsforesD"));
         },
         Kind::Economic, {QStringLiteral("ανταλλακτικό"), QStringLiteral("Φίλτρο αέρα"), QStringLiteral("EIDOS_PRICE_PROM = 0")}},
        {"economic medium with its spare-part prices zeroed", false,
         [](const QString &f) { tamper(f, "cdsProsfEidhAntal", [](packet::DataPacket &p) { set(p, 0, "EIDOS_PRICE_PROM", 0.0); }); },
         Kind::Economic, {QStringLiteral("Φίλτρο αέρα"), QStringLiteral("δεν έχει τιμή")}},
        {"technical medium with one price left", true,
         [](const QString &f) { tamper(f, "cdsProsforesD", [](packet::DataPacket &p) { set(p, 1, "EIDOS_PRICE_PROM", 13.0); }); },
         Kind::Technical, {QStringLiteral("τεχνική προσφορά έχει τιμή"), QStringLiteral("γραμμή 3.1"), QStringLiteral("EIDOS_PRICE_PROM = 13")}},
        {"two lines under one key", false,
         [](const QString &f) {
             tamper(f, "cdsProsforesD", [](packet::DataPacket &p) {
                 // Row 0 is duplicated, keeping its key, and only supplcodeaa of the copy becomes
                 // 2. The two rows then share one RECSN, and the expected problem names both 1.1
                 // and 1.2.
                 p.rows.push_back(p.rows[0]);
                 set(p, p.rows.size() - 1, "supplcodeaa", 2);
             });
         },
         Kind::Economic, {QStringLiteral("cdsProsforesD"), QStringLiteral("ίδιο κλειδί RECSN"), QStringLiteral("1.1"), QStringLiteral("1.2")}},
        {"a line whose offer does not exist", false,
         [](const QString &f) { tamper(f, "cdsProsforesD", [](packet::DataPacket &p) { set(p, 2, "PROSFORASN", 77); }); },
         Kind::Economic, {QStringLiteral("Η γραμμή 4.1"), QStringLiteral("PROSFORASN = 77")}},
        {"two master records", false,
         [](const QString &f) { tamper(f, "cdsProsforesM", [](packet::DataPacket &p) { p.rows.push_back(p.rows[0]); }); },
         Kind::Economic, {QStringLiteral("cdsProsforesM"), QStringLiteral("2 εγγραφές προσφοράς")}},
        {"a price of -1e308", false,
         [](const QString &f) { tamper(f, "cdsProsforesD", [](packet::DataPacket &p) { set(p, 0, "EIDOS_PRICE_PROM", -1e308); }); },
         Kind::Economic, {QStringLiteral("1.1"), QStringLiteral("EIDOS_PRICE_PROM"), QStringLiteral("αρνητική")}},
        {"a price that is not a number", false,
         [&](const QString &f) { tamper(f, "cdsProsforesD", [&](packet::DataPacket &p) { set(p, 0, "EIDOS_PRICE", nan); }); },
         Kind::Economic, {QStringLiteral("1.1"), QStringLiteral("EIDOS_PRICE "), QStringLiteral("δεν είναι αριθμός")}},
        {"an absurd price", false,
         [](const QString &f) { tamper(f, "cdsProsfEidhAntal", [](packet::DataPacket &p) { set(p, 0, "EIDOS_PRICE_PROM", 1e300); }); },
         Kind::Economic, {QStringLiteral("Φίλτρο αέρα"), QStringLiteral("παράλογα μεγάλη")}},
        {"a line with only one of its prices", false,
         [](const QString &f) { tamper(f, "cdsProsforesD", [](packet::DataPacket &p) { set(p, 3, "EIDOS_PRICE", 0.0); }); },
         Kind::Economic, {QStringLiteral("5.1"), QStringLiteral("μόνο στο πεδίο EIDOS_PRICE_PROM")}},
        {"a spare part whose component is gone", false,
         [](const QString &f) { tamper(f, "cdsProsfEidhAntal", [](packet::DataPacket &p) { set(p, 0, "EXART_SN", -5); }); },
         Kind::Economic, {QStringLiteral("Φίλτρο αέρα"), QStringLiteral("EXART_SN = -5")}},
        {"another dataset's file under the master's name", false,
         [](const QString &f) {
             // Removed first for the same reason as above: QFile::copy will not replace the master
             // file.
             QFile::remove(f + QStringLiteral("cdsProsforesM"));
             QFile::copy(f + QStringLiteral("cdsSupplier"), f + QStringLiteral("cdsProsforesM"));
         },
         Kind::Economic, {QStringLiteral("cdsProsforesM"), QStringLiteral("δεν έχει το πεδίο")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = copyOf(c.technicalMedium ? technical : economic, QString::fromLatin1(c.name));
        c.damage(folder);
        // The kind comes from the files' contents, not from which medium was copied. The first
        // case copies the technical medium yet expects Economic, because its lines file came from
        // the economic one.
        const TMediumCheck check = CheckMedium(folder);
        EXPECT_FALSE(check.Submittable());
        EXPECT_EQ(check.kind, c.kind);
        EXPECT_TRUE(mentions(check.problems, c.words)) << check.problems.join(u'\n').toStdString();
    }
}

// Both media pass as written, each recognised as its own kind. The technical archive fails, and
// the pair check also passes.
TEST_F(CheckMediumGate, TheMediaAsWrittenPassAndTheTechnicalArchiveDoesNot)
{
    const TMediumCheck eco = CheckMedium(economic);
    EXPECT_EQ(eco.kind, Kind::Economic);
    EXPECT_TRUE(eco.Submittable()) << eco.problems.join(u'\n').toStdString();
    const TMediumCheck tech = CheckMedium(technical);
    EXPECT_EQ(tech.kind, Kind::Technical);
    EXPECT_TRUE(tech.Submittable()) << tech.problems.join(u'\n').toStdString();

    // The zeroed archive still has the prices in its change log, as earlier versions of its records.
    const TMediumCheck archive = CheckMedium(SavesFolderTexniki);
    // The archive is still recognised as technical. Its fault is the price 10 of the first priced
    // line, kept in its change log.
    EXPECT_EQ(archive.kind, Kind::Technical);
    EXPECT_TRUE(mentions(archive.problems, {QStringLiteral("αρχείο αλλαγών"), QStringLiteral("EIDOS_PRICE_PROM = 10")}))
        << archive.problems.join(u'\n').toStdString();

    // On failure all three problem lists are printed: the pair's own and each medium's.
    const TMediaPairCheck pair = CheckMediaPair(economic, technical);
    EXPECT_TRUE(pair.Submittable()) << pair.problems.join(u'\n').toStdString()
                                    << pair.economic.problems.join(u'\n').toStdString()
                                    << pair.technical.problems.join(u'\n').toStdString();
}

// A folder of ours keeps a manifest of its files: a file changed after the save is named.
TEST_F(CheckMediumGate, AFileThatNoLongerMatchesTheManifestIsNamed)
{
    // The economic medium's files are rewritten through TFolderWrite with a manifest, into a fresh
    // folder.
    const QString folder = dir.filePath(QStringLiteral("with-manifest")) + u'/';
    {
        // The designated initialisers must follow the declaration order of the options struct, as
        // C++20 requires.
        TFolderWrite write(folder, {.ownedNames = QDir(economic).entryList(QDir::Files), .manifest = true, .saveId = {}});
        for (const QString &f : QDir(economic).entryList(QDir::Files)) {
            QFile in(economic + f);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            write.AddBytes(f, in.readAll());
        }
        // Commit is called before the block ends and write goes out of scope.
        write.Commit();
    }
    // The folder passes before the tamper. CheckMedium is called a second time only to print its
    // problems on failure.
    EXPECT_TRUE(CheckMedium(folder).Submittable()) << CheckMedium(folder).problems.join(u'\n').toStdString();
    // A price of 5.0 is a valid positive price, so the only fault left is that the file's bytes no
    // longer match the manifest.
    tamper(folder, "cdsProsfEidhAntal", [](packet::DataPacket &p) { set(p, 0, "EIDOS_PRICE_PROM", 5.0); });
    const TMediumCheck check = CheckMedium(folder);
    EXPECT_FALSE(check.Submittable());
    EXPECT_TRUE(mentions(check.problems, {QStringLiteral("cdsProsfEidhAntal")})) << check.problems.join(u'\n').toStdString();
}

// Each case damages one medium in a way that leaves it consistent on its own. Each medium must
// pass alone, while the pair fails and names the difference.
TEST_F(CheckMediumGate, TwoMediaMustBeOneOffer)
{
    struct Case {
        const char *name;
        bool technicalMedium;
        std::function<void(const QString &folder)> damage;
        QStringList words;
    };
    const Case cases[] = {
        {"another participant on the technical medium", true,
         [](const QString &f) {
             tamper(f, "cdsSupplier", [](packet::DataPacket &p) { set(p, 0, "SUPPLIER_NAME", QStringLiteral("Άλλη Α.Ε.")); });
         },
         {QStringLiteral("cdsSupplier"), QStringLiteral("SUPPLIER_NAME"), QStringLiteral("Άλλη Α.Ε.")}},
        {"another tender on the economic medium", false,
         [](const QString &f) { tamper(f, "cdsProsforesM", [](packet::DataPacket &p) { set(p, 0, "DIAGONISMOS_SN", 99); }); },
         {QStringLiteral("cdsProsforesM"), QStringLiteral("DIAGONISMOS_SN"), QStringLiteral("99")}},
        {"a line missing from the technical medium", true,
         [](const QString &f) { tamper(f, "cdsProsforesD", [](packet::DataPacket &p) { p.rows.pop_back(); }); },
         {QStringLiteral("γραμμή 5.1"), QStringLiteral("μόνο στην οικονομική")}},
        {"a changed quantity on the technical medium", true,
         [](const QString &f) { tamper(f, "cdsProsforesD", [](packet::DataPacket &p) { set(p, 0, "SUPPL_POSOTHTA", 999); }); },
         {QStringLiteral("γραμμή 1.1"), QStringLiteral("SUPPL_POSOTHTA"), QStringLiteral("999")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the damaged side is copied; the other side is the original written in SetUp.
        const QString eco = c.technicalMedium ? economic : copyOf(economic, QString::fromLatin1(c.name));
        const QString tech = c.technicalMedium ? copyOf(technical, QString::fromLatin1(c.name)) : technical;
        c.damage(c.technicalMedium ? tech : eco);
        const TMediaPairCheck pair = CheckMediaPair(eco, tech);
        EXPECT_FALSE(pair.Submittable());
        EXPECT_TRUE(pair.economic.Submittable()) << pair.economic.problems.join(u'\n').toStdString();
        EXPECT_TRUE(pair.technical.Submittable()) << pair.technical.problems.join(u'\n').toStdString();
        EXPECT_TRUE(mentions(pair.problems, c.words)) << pair.problems.join(u'\n').toStdString();
    }
    // Media of two runs of the same offer are one offer; swapped, each is named as the wrong kind.
    const TMediaPairCheck swapped = CheckMediaPair(technical, economic);
    // Passed the wrong way round, each medium's own check reports a fault of pricing: the economic
    // one as a technical medium, the technical one as an economic medium.
    EXPECT_TRUE(mentions(swapped.technical.problems, {QStringLiteral("τεχνική προσφορά έχει τιμή")}));
    EXPECT_TRUE(mentions(swapped.economic.problems, {QStringLiteral("δεν έχει τιμή")}));
}

} // namespace
