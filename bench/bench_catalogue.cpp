// The supplier catalogue at 100,000 items: import of a tab-separated file with the save after it,
// the start-up load, the sort by description and the clear.
#include "BriefData.h"
#include "Cp1253.h"
#include "DataModules.h"
#include "SupplCatalogue.h"
#include "UiPort.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int kItems = 100000;

class SilentUi : public TUiPort {
public:
    QString folder, fileName;
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &) override
    {
        return TChooserAnswer{folder, fileName};
    }
    void ShowMessage(const QString &) override {}
    bool Confirm(const QString &) override { return true; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool) override {}
    void SetCompositeTender(bool) override {}
};

// A catalogue as suppliers keep them: Greek descriptions of a few words, prices with decimals,
// in code page 1253 with CR LF line ends.
struct ImportFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("items.txt"));
    QString catalogue = dir.filePath(QStringLiteral("cdsSupplData"));
    ImportFile()
    {
        static const QString words[] = {
            QStringLiteral(u"Σύριγγα"), QStringLiteral(u"γάντια"), QStringLiteral(u"εξέτασης"),
            QStringLiteral(u"αποστειρωμένο"), QStringLiteral(u"Ελαστικός"), QStringLiteral(u"επίδεσμος"),
            QStringLiteral(u"ΓΑΖΑ"), QStringLiteral(u"βελόνα"), QStringLiteral("latex"), QStringLiteral("10ml"),
            QStringLiteral(u"ουροσυλλέκτης"), QStringLiteral(u"Καθετήρας"), QStringLiteral("No 7"),
            QStringLiteral(u"άσηπτο"), QStringLiteral(u"ωτοσκόπιο")};
        static const QString units[] = {QStringLiteral(u"τεμ."), QStringLiteral(u"κιβ."), QStringLiteral(u"συσκ.")};
        QRandomGenerator random(14);
        QString text;
        for (int i = 0; i < kItems; ++i) {
            QString description;
            for (int w = 0, n = 2 + int(random.bounded(3)); w < n; ++w)
                description += (w ? QStringLiteral(" ") : QString()) + words[random.bounded(15)];
            text += QStringLiteral("ΚΩΔ-%1\t%2\t%3,%4\t1\t%5\r\n")
                        .arg(i, 6, 10, QLatin1Char('0'))
                        .arg(description)
                        .arg(random.bounded(1000))
                        .arg(random.bounded(100), 2, 10, QLatin1Char('0'))
                        .arg(units[random.bounded(3)]);
        }
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(encodeCp1253(text));
    }
};

ImportFile &importFile()
{
    static ImportFile file;
    return file;
}

// The catalogue after an import of the file, saved.
TovClient &importedCatalogue()
{
    CreateDataModules();
    TovClient &catalogue = *DmBrief->cdsSupplData;
    LoadSupplData(catalogue, {});
    ImportSupplDataFile(catalogue, importFile().path, u',');
    SaveSupplData(catalogue, importFile().catalogue);
    return catalogue;
}

void BM_ImportAndSave(benchmark::State &state)
{
    SilentUi ui;
    ui.folder = importFile().dir.path() + u'/';
    ui.fileName = QStringLiteral("items.txt");
    for (auto _ : state) {
        state.PauseTiming();
        CreateDataModules();
        LoadSupplData(*DmBrief->cdsSupplData, {});
        state.ResumeTiming();
        ImportSupplData(ui, *DmBrief->cdsSupplData, importFile().catalogue);
        benchmark::DoNotOptimize(DmBrief->cdsSupplData->RecordCount());
        state.PauseTiming();
        DestroyDataModules();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same import into a catalogue of 100,000 that the window shows sorted by description, or
// with a search in force, or both: each new record finds its place in the order and is checked
// against the search, and the cursor (before which each goes) is not at the natural start.
void BM_ImportIntoShownCatalogue(benchmark::State &state)
{
    const bool sorted = state.range(0) & 1;
    const bool searched = state.range(0) & 2;
    for (auto _ : state) {
        state.PauseTiming();
        TovClient &catalogue = importedCatalogue();
        if (sorted)
            SortSupplData(catalogue, QStringLiteral("DescEidosSuppl"));
        if (searched) {
            catalogue.SetFilter(QStringLiteral("DescEidosSuppl like '%latex%'"));
            catalogue.SetFiltered(true);
        }
        catalogue.MoveBy(catalogue.RecordCount() / 2);
        state.ResumeTiming();
        ImportSupplDataFile(catalogue, importFile().path, u',');
        ShowSupplDataFromStart(catalogue);
        benchmark::DoNotOptimize(catalogue.RecordCount());
        state.PauseTiming();
        DestroyDataModules();
        state.ResumeTiming();
    }
}
// 0: in natural order; 1: sorted; 2: searched; 3: sorted and searched.
BENCHMARK(BM_ImportIntoShownCatalogue)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StartUpLoad(benchmark::State &state)
{
    importedCatalogue();
    for (auto _ : state) {
        LoadSupplData(*DmBrief->cdsSupplData, {importFile().catalogue, {}});
        benchmark::DoNotOptimize(DmBrief->cdsSupplData->RecordCount());
    }
    DestroyDataModules();
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByDescription(benchmark::State &state)
{
    TovClient &catalogue = importedCatalogue();
    for (auto _ : state) {
        SortSupplData(catalogue, QStringLiteral("DescEidosSuppl"));
        state.PauseTiming();
        catalogue.SetIndexFieldNames(QString());
        state.ResumeTiming();
    }
    DestroyDataModules();
}
BENCHMARK(BM_SortByDescription)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ClearAll(benchmark::State &state)
{
    SilentUi ui;
    for (auto _ : state) {
        state.PauseTiming();
        TovClient &catalogue = importedCatalogue();
        state.ResumeTiming();
        ClearSupplData(ui, catalogue, importFile().catalogue);
        benchmark::DoNotOptimize(catalogue.RecordCount());
        state.PauseTiming();
        DestroyDataModules();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearAll)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
