// Cancel pressed at every point of a long task: the save, the tender read, the reload and the
// media leave the files and the offer as a user who cancels expects.
#include "WorkFixture.h"

#include "Errors.h"
#include "OfferMedia.h"
#include "WorkGuards.h"

#include <QCryptographicHash>
#include <QDirIterator>

namespace {

// Every file under a folder with a hash of its bytes.
std::string folderState(const QString &folder)
{
    QStringList state;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        state << QDir(folder).relativeFilePath(path) + u' '
                + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    state.sort();
    return state.join(u'\n').toStdString();
}

} // namespace

class Cancel : public WorkFixture {
protected:
    // How many times a task that runs to its end asks whether it should stop.
    template <typename Task>
    int progressCallsOf(Task task)
    {
        ui.cancelAtProgress = 0;
        ui.progressCalls = 0;
        task();
        EXPECT_GT(ui.progressCalls, 1) << "the task never asks whether it should stop";
        return ui.progressCalls;
    }

    // Runs task with Cancel pressed at each of its calls in turn; check(stopped) runs after every
    // try. Returns how many tries the cancel stopped.
    template <typename Task, typename Check>
    int cancelAtEveryStep(int calls, Task task, Check check)
    {
        int aborted = 0;
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE(at);
            ui.progressCalls = 0;
            ui.cancelAtProgress = at;
            bool stopped = false;
            try {
                task();
            } catch (const EAbort &) {
                stopped = true;
                ++aborted;
            }
            EXPECT_EQ(ui.progressDepth, 0);
            check(stopped);
        }
        ui.cancelAtProgress = 0;
        return aborted;
    }
};

TEST_F(Cancel, SaveLeavesTheSavedFolderAsItWas)
{
    readTender(40, true);
    priceLine(0, 12.5);
    const QString folder = saveTo(QStringLiteral("work"));
    const std::string saved = folderState(folder);
    priceLine(1, 7.0);
    const auto save = [&] {
        ui.answerFolder(folder);
        SaveWorkFile(ui, *brief, *lookups);
    };
    // A save that runs to its end holds the new price.
    const int calls = progressCallsOf(save);
    const std::string before = folderState(folder);
    EXPECT_NE(before, saved);
    priceLine(2, 8.0);
    cancelAtEveryStep(calls, save, [&](bool stopped) {
        ASSERT_TRUE(stopped);
        EXPECT_EQ(folderState(folder), before);
        EXPECT_FALSE(ui.offerSaved);
    });
}

TEST_F(Cancel, TenderReadLeavesNoHalfReadTender)
{
    const QString package = dir.filePath(QStringLiteral("pkg"));
    WriteDemoTender(package, 300, true);
    const auto read = [&] {
        ui.answerFolder(package);
        ReadTenderPackage(ui, *brief, *lookups);
    };
    const int calls = progressCallsOf(read);
    cancelAtEveryStep(calls, read, [&](bool stopped) {
            ASSERT_TRUE(stopped);
            for (TovClient *ds : {brief->cdsProsforesM, brief->cdsProsforesD, brief->cdsSupplier,
                                  brief->cdsProsfEidhExa, brief->cdsProsfEidhAntal})
                EXPECT_FALSE(ds->Active()) << ds->Name.toStdString();
            EXPECT_EQ(ui.composite, false);
            EXPECT_EQ(ui.statusTexts.back(), QStringLiteral("Η ανάγνωση της προκήρυξης ακυρώθηκε."));
        });
    // Read again to its end, the whole tender is there.
    read();
    EXPECT_EQ(brief->cdsProsforesD->RecordCount(), 300);
    EXPECT_EQ(brief->cdsProsfEidhExa->AllRecords().size(), 900u);
}

TEST_F(Cancel, ReloadWhileTheFilesAreReadKeepsTheOfferInMemory)
{
    readTender(40, true);
    priceLine(0, 12.5);
    const QString folder = saveTo(QStringLiteral("work"));
    const auto reload = [&] { ReloadWorkFolder(ui, *brief, *lookups, folder); };
    const int calls = progressCallsOf(reload);
    // A price typed after the reload is still there after every cancelled one.
    priceLine(0, 99.0);
    const std::string changed = contents(*brief->cdsProsforesD);
    cancelAtEveryStep(calls, reload, [&](bool stopped) {
        ASSERT_TRUE(stopped);
        EXPECT_EQ(contents(*brief->cdsProsforesD), changed);
    });
}

TEST_F(Cancel, MediaAreWrittenWholeOrNotAtAllAndPricesAreNeverLeftHalfZeroed)
{
    const QString economic = dir.filePath(QStringLiteral("economic")) + u'/';
    const QString technical = dir.filePath(QStringLiteral("technical")) + u'/';
    const auto files = [](const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    };
    const auto pricedLines = [&] {
        TField *price = F(*brief->cdsProsforesD, "EIDOS_PRICE_PROM");
        int priced = 0;
        for (const TRecord *r : brief->cdsProsforesD->AllRecords())
            priced += brief->cdsProsforesD->RecordValue(r, price).toDouble() != 0;
        return priced;
    };
    // Empty folders and a fresh priced offer: the media change the offer in memory.
    const auto writeAll = [&] {
        for (const QString &folder : {economic, technical, SavesFolderOikonomiki, SavesFolderTexniki}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        const int cancelAt = std::exchange(ui.cancelAtProgress, 0);
        ui.folders.clear();   // the answers a cancelled try did not use
        readTender(12, true);
        TovClient &header = *brief->cdsProsforesM;
        header.Edit();
        F(header, "OFFER_DATE_SUBMIT")->SetAsDateTime(QDateTime(QDate(2027, 2, 15), QTime(0, 0)));
        header.Post();
        for (int i = 0; i < 12; i += 2)
            priceLine(i, 5.0 + i);
        ui.progressCalls = 0;
        ui.cancelAtProgress = cancelAt;
        return writeMedia(economic, technical);
    };
    const int calls = progressCallsOf(writeAll);
    const QStringList economicFiles = files(economic);
    const QStringList technicalFiles = files(technical);
    ASSERT_FALSE(technicalFiles.isEmpty());
    int technicalWritten = 0;
    const int stopped = cancelAtEveryStep(calls, writeAll, [&](bool) {
        const QStringList e = files(economic);
        const QStringList t = files(technical);
        EXPECT_TRUE(e.isEmpty() || e == economicFiles) << e.join(u' ').toStdString();
        EXPECT_TRUE(t.isEmpty() || t == technicalFiles) << t.join(u' ').toStdString();
        // Until the economic medium is on disk no line leaves the offer in memory, and until the
        // technical one is, the offer keeps its prices.
        if (e.isEmpty()) {
            EXPECT_EQ(brief->cdsProsforesD->AllRecords().size(), 12u);
        }
        if (t.isEmpty())
            EXPECT_EQ(pricedLines(), 6);
        else
            ++technicalWritten;
    });
    // Cancel stops the media before either medium starts to change the offer in memory, and
    // after the technical medium is on disk (its archive copy).
    EXPECT_GT(stopped, 0);
    EXPECT_GT(technicalWritten, 0);
}

TEST_F(Cancel, SpreadsheetExportWritesNothingImportPutsEveryLineBack)
{
    readTender(700, false);
    const QString folder = dir.filePath(QStringLiteral("sheets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *name : {"lines.csv", "lines.xlsx"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 700; ++i)
            priceLine(i, 5.0);
        const QString sheet = QDir(folder).filePath(QLatin1String(name));
        const auto exportLines = [&] {
            QFile::remove(sheet);
            ui.files.clear();
            ui.files.push_back(sheet);
            ExportLinesToSheet(ui, *brief);
        };
        const int exportCalls = progressCallsOf(exportLines);
        ASSERT_TRUE(QFileInfo::exists(sheet));
        const QByteArray exported = [&] {
            QFile f(sheet);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Nothing at all is left in the folder: neither the file nor a half-written one beside it.
        cancelAtEveryStep(exportCalls, exportLines, [&](bool stopped) {
            ASSERT_TRUE(stopped);
            const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        });

        // The sheet holds the prices of 5; the offer now has others, which the import would undo.
        {
            QFile f(sheet);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(exported);
        }
        for (int i = 0; i < 700; ++i)
            priceLine(i, 7.0);
        const std::string repriced = contents(*brief->cdsProsforesD);
        const auto importLines = [&] {
            ui.files.clear();
            ui.files.push_back(sheet);
            ui.previewAnswers = {true};
            ImportLinesFromSheet(ui, *brief, *lookups);
        };
        const int importCalls = progressCallsOf(importLines);
        EXPECT_NE(contents(*brief->cdsProsforesD), repriced);
        for (int i = 0; i < 700; ++i)
            priceLine(i, 7.0);
        ASSERT_EQ(contents(*brief->cdsProsforesD), repriced);
        cancelAtEveryStep(importCalls, importLines, [&](bool stopped) {
            ASSERT_TRUE(stopped);
            EXPECT_EQ(contents(*brief->cdsProsforesD), repriced);
        });
        QFile::remove(sheet);
    }
}
