// open-work, save-work, make-media and check-medium run as processes on a priced work folder that
// the workflow itself saved.
#include "BriefData.h"
#include "DemoTender.h"
#include "ToolTestSupport.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads a JSON array as a list of strings: a value that is not an array gives an empty list, and
// an element that is not a string gives an empty string.
QStringList strings(const QJsonValue &v)
{
    QStringList result;
    for (const QJsonValue &e : v.toArray())
        result << e.toString();
    return result;
}

// Shares one temporary folder across the whole suite, so the costly save runs once. Each test
// writes into its own subfolders (copy, eco, pair-eco, rel-out and so on), so tests do not clash
// in the shared tree.
class WorkCommands : public ::testing::Test {
protected:
    // A composite tender of six lines, four of them priced, saved as a work folder.
    static void SetUpTestSuite()
    {
        // Held on the heap behind a static pointer so it outlives each single test. It is deleted
        // in TearDownTestSuite, which removes the tree.
        dir = new QTemporaryDir;
        SaveDemoWork(*dir, true, [](TDmBrief &brief) {
            for (int i : {0, 1, 3, 5})
                PriceDemoLine(brief, i, 2.5 + i);
        });
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    // Joins a name under the shared folder. The tests rely on the saved "work" and "pkg" folders
    // being there, and treat "nothing" as a folder that does not exist.
    static QString path(const char16_t *name) { return dir->filePath(QString::fromUtf16(name)); }

    static QTemporaryDir *dir;
};

QTemporaryDir *WorkCommands::dir = nullptr;

TEST_F(WorkCommands, OpenWorkGivesTheOfferAsOpenTenderWould)
{
    const ToolRun run = tool({QStringLiteral("open-work"), path(u"work"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject json = run.json();
    EXPECT_TRUE(strings(json[u"messages"]).isEmpty());
    EXPECT_FALSE(json[u"offerSaved"].toBool());
    EXPECT_TRUE(json[u"composite"].toBool());
    // The work folder keeps all six lines, unpriced ones included.
    EXPECT_EQ(json[u"datasets"][u"cdsProsforesD"].toArray().size(), 6);
    EXPECT_EQ(json[u"datasets"][u"cdsProsforesM"].toArray().at(0)[u"IMPORT"].toInt(), 1);

    // Compares only the shape of the output, meaning the top-level keys and the dataset names, not
    // the values. So open-work and open-tender must stay in step when either gains a key.
    const ToolRun tender = tool({QStringLiteral("open-tender"), path(u"pkg"), QStringLiteral("--json")});
    EXPECT_EQ(tender.json().keys(), json.keys());
    EXPECT_EQ(tender.json()[u"datasets"].toObject().keys(), json[u"datasets"].toObject().keys());

    // A missing folder still gives JSON output: exit code 1 and exactly one message.
    const ToolRun missing = tool({QStringLiteral("open-work"), path(u"nothing"), QStringLiteral("--json")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(strings(missing.json()[u"messages"]).size(), 1);
}

TEST_F(WorkCommands, SaveWorkCompletesOnlyWithAWholeOffer)
{
    // The target is three levels deep and does not exist yet, so a zero exit here means the
    // command creates the parent folders.
    const ToolRun saved = tool({QStringLiteral("save-work"), path(u"work"), path(u"copy/of/work")});
    EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_TRUE(QFile::exists(path(u"copy/of/work/cdsProsforesD")));
    // A bare tender has a participant without a name.
    const ToolRun refused = tool({QStringLiteral("save-work"), path(u"pkg"), path(u"tender-copy"), QStringLiteral("--tender")});
    // A refused save must write nothing, not even a partial folder, as the next two checks show.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(refused.err).contains(QStringLiteral("Το πεδίο \"Επωνυμία\" είναι υποχρεωτικό.")));
    EXPECT_FALSE(QFile::exists(path(u"tender-copy/cdsProsforesD")));
}

TEST_F(WorkCommands, MakeMediaWritesBothMediaAndArchivesThenCheckMediumTellsThemApart)
{
    const ToolRun run = tool({QStringLiteral("make-media"), path(u"work"), QStringLiteral("--economic"), path(u"eco"),
                          QStringLiteral("--technical"), path(u"tech"), QStringLiteral("--saves"), path(u"media-saves"),
                          QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonObject json = run.json();
    EXPECT_TRUE(json[u"offerSaved"].toBool());
    const QStringList economic = strings(json[u"written"][u"economic"]);
    // Asserted first so that mid(0, 4) really compares four names. The order of the first four
    // files is part of the contract.
    ASSERT_GE(economic.size(), 4);
    EXPECT_EQ(economic.mid(0, 4), (QStringList{QStringLiteral("cdsProsforesM"), QStringLiteral("cdsSupplier"),
                                               QStringLiteral("cdsProsforesD"), QStringLiteral("cdsProsfPapers")}));
    // The files put in place: cdsDiagExart, staged twice for the technical medium, lands once.
    EXPECT_EQ(strings(json[u"written"][u"technical"]).size(), economic.size());
    EXPECT_FALSE(strings(json[u"written"][u"archiveEconomic"]).isEmpty());
    EXPECT_TRUE(QFile::exists(path(u"media-saves/Oikonomiki/cdsProsforesD")));
    EXPECT_TRUE(QFile::exists(path(u"media-saves/Texniki/cdsProsforesD")));

    struct Case {
        const char16_t *folder;
        const char *kind;
        int exitCode;
    };
    // The work folder is read as economic but fails with exit 1, because it still holds the two
    // unpriced lines.
    for (const Case &c : {Case{u"eco", "economic", 0}, Case{u"tech", "technical", 0}, Case{u"work", "economic", 1}}) {
        const ToolRun check = tool({QStringLiteral("check-medium"), path(c.folder), QStringLiteral("--json")});
        EXPECT_EQ(check.exitCode, c.exitCode) << check.out.toStdString();
        EXPECT_EQ(check.json()[u"kind"].toString(), QLatin1String(c.kind));
    }
    // Only the four priced lines reach the economic medium. If cdsProsforesD were absent from the
    // list, this loop would check nothing.
    const ToolRun check = tool({QStringLiteral("check-medium"), path(u"eco"), QStringLiteral("--json")});
    for (const QJsonValue &f : check.json()[u"files"].toArray())
        if (f[u"name"].toString() == u"cdsProsforesD") {
            EXPECT_EQ(f[u"records"].toInt(), 4);
        }
    // The work folder still holds the unpriced lines: each is named.
    const QStringList problems = strings(tool({QStringLiteral("check-medium"), path(u"work"), QStringLiteral("--json")}).json()[u"problems"]);
    EXPECT_EQ(problems.size(), 2) << problems.join(u'\n').toStdString();
}

TEST_F(WorkCommands, CheckMediumTakesBothMediaOfAnOffer)
{
    // Uses its own pair-* folders so the media from the earlier test in the shared tree are not
    // overwritten.
    const ToolRun made = tool({QStringLiteral("make-media"), path(u"work"), QStringLiteral("--economic"), path(u"pair-eco"),
                               QStringLiteral("--technical"), path(u"pair-tech"), QStringLiteral("--saves"), path(u"pair-saves")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const ToolRun pair = tool({QStringLiteral("check-medium"), path(u"pair-eco"), QStringLiteral("--technical"), path(u"pair-tech"),
                               QStringLiteral("--json")});
    // Checks the pair together: both kinds are right, so the offer is submittable with no
    // problems.
    EXPECT_EQ(pair.exitCode, 0) << pair.out.toStdString();
    EXPECT_TRUE(pair.json()[u"submittable"].toBool());
    EXPECT_EQ(pair.json()[u"economic"][u"kind"].toString(), QStringLiteral("economic"));
    EXPECT_EQ(pair.json()[u"technical"][u"kind"].toString(), QStringLiteral("technical"));
    EXPECT_TRUE(strings(pair.json()[u"problems"]).isEmpty());

    // The other way round neither medium is what it is given as, and the text says so in Greek,
    // one record in the singular.
    const ToolRun swapped = tool({QStringLiteral("check-medium"), path(u"pair-tech"), QStringLiteral("--technical"), path(u"pair-eco")});
    EXPECT_EQ(swapped.exitCode, 1);
    const QString text = QString::fromUtf8(swapped.out);
    // With a record count of one, the text uses the singular form; the next line checks that the
    // plural form never follows a count of one.
    EXPECT_TRUE(text.contains(QStringLiteral("cdsProsforesM: 1 εγγραφή\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(" 1 εγγραφές")));
    EXPECT_TRUE(text.contains(QStringLiteral("Η τεχνική προσφορά έχει τιμή")));
    EXPECT_TRUE(text.contains(QStringLiteral("Οι δύο δισκέτες δεν μπορούν να υποβληθούν ως έχουν.")));
}

// Relative paths mean the caller's folder, whatever folder a command makes current on its way.
TEST_F(WorkCommands, RelativePathsAreTheCallersFolder)
{
    // Passed as the process's working folder, so every relative argument below must resolve
    // against it.
    const QString here = dir->path();
    const ToolRun saved = tool({QStringLiteral("save-work"), QStringLiteral("work"), QStringLiteral("rel-out"), QStringLiteral("--tender")}, here);
    EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_TRUE(QFile::exists(path(u"rel-out/cdsProsforesD")));
    // The output must not land inside the source folder, which would happen if it were resolved
    // after the command changed folder.
    EXPECT_FALSE(QFile::exists(path(u"work/rel-out")));

    const ToolRun media = tool({QStringLiteral("make-media"), QStringLiteral("work"), QStringLiteral("--economic"), QStringLiteral("rel-eco"),
                                QStringLiteral("--technical"), QStringLiteral("rel-tech"), QStringLiteral("--saves"), QStringLiteral("rel-saves")},
                               here);
    EXPECT_EQ(media.exitCode, 0) << media.err.toStdString();
    for (const char16_t *written : {u"rel-eco/cdsProsforesD", u"rel-tech/cdsProsforesD", u"rel-saves/Texniki/cdsProsforesD"})
        EXPECT_TRUE(QFile::exists(path(written))) << QString::fromUtf16(written).toStdString();
    // The technical medium must not be resolved under the economic one.
    EXPECT_FALSE(QFileInfo::exists(path(u"rel-eco/rel-tech")));
    EXPECT_EQ(tool({QStringLiteral("check-medium"), QStringLiteral("rel-eco"), QStringLiteral("--technical"), QStringLiteral("rel-tech")}, here)
                  .exitCode,
              0);
}

TEST_F(WorkCommands, CheckMediumNamesWhatStopsASubmission)
{
    // The bare package fails for two named reasons: a participant without a name, and a line
    // without its components.
    const ToolRun run = tool({QStringLiteral("check-medium"), path(u"pkg"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1);
    const QStringList problems = strings(run.json()[u"problems"]);
    EXPECT_TRUE(problems.contains(QStringLiteral("Ένας συμμετέχων δεν έχει επωνυμία.")));
    EXPECT_TRUE(problems.contains(QStringLiteral("Η γραμμή 1.1 (ΥΓ-0101-0001) δεν έχει τα εξαρτήματά της.")));
    // Without --json the report goes as text to standard output, and a folder with no files names
    // the first missing one, cdsProsforesM.
    const ToolRun empty = tool({QStringLiteral("check-medium"), path(u"nothing")});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(empty.out).contains(QStringLiteral("Λείπει το αρχείο \"cdsProsforesM\".")));
}

} // namespace
