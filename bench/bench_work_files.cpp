// Work files and media on a large composite offer: the save, the reload, and both media with their
// archives. The hourglass pauses are left out (the port does not wait). Each benchmark reports the
// process's peak resident memory so far; run one at a time to compare it with the tender read's.
#include "BenchSupport.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "OfferMedia.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <deque>

#include <sys/resource.h>

namespace {

constexpr int kLines = 10000;

// Answers the choosers in turn (an empty answer keeps the start folder) and every question Yes.
class AnsweringUi : public TUiPort {
public:
    std::deque<QString> answers;
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &request) override
    {
        QString folder = answers.empty() ? request.startFolder : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (folder.isEmpty())
            folder = request.startFolder;
        return TChooserAnswer{WithTrailingSeparator(folder), {}};
    }
    void ShowMessage(const QString &) override {}
    bool Confirm(const QString &) override { return true; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool) override {}
    void SetCompositeTender(bool) override {}
    TAnswer Ask(const QString &, unsigned) override { return Yes; }
};

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A read tender of kLines lines, its participant named, three lines in four priced, saved once.
struct Offer {
    QTemporaryDir dir;
    QString package, work;
    AnsweringUi ui;

    Offer()
    {
        package = ReadPricedDemoOffer(ui, dir, kLines);
        work = dir.filePath(QStringLiteral("work")) + u'/';
        ui.answers = {work};
        SaveWorkFile(ui, *DmBrief, *dmPromLookup);
        // A copy for measuring the command-line tools on the same offer.
        const QString keep = qEnvironmentVariable("LYSSOR_BENCH_KEEP_WORK");
        if (!keep.isEmpty()) {
            ui.answers = {keep};
            SaveWorkFile(ui, *DmBrief, *dmPromLookup);
        }
    }
    ~Offer() { DestroyDataModules(); }
};

void BM_SaveWorkFile(benchmark::State &state)
{
    Offer offer;
    for (auto _ : state) {
        offer.ui.answers = {offer.work};
        benchmark::DoNotOptimize(SaveWorkFile(offer.ui, *DmBrief, *dmPromLookup));
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_SaveWorkFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReloadWorkFolder(benchmark::State &state)
{
    Offer offer;
    for (auto _ : state) {
        ReloadWorkFolder(offer.ui, *DmBrief, *dmPromLookup, offer.work);
        benchmark::DoNotOptimize(DmBrief->cdsProsforesD->RecordCount());
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReloadWorkFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both media and both archives, from a freshly reloaded offer each time.
void BM_WriteOfferMedia(benchmark::State &state)
{
    Offer offer;
    const QString economic = offer.dir.filePath(QStringLiteral("economic")) + u'/';
    const QString technical = offer.dir.filePath(QStringLiteral("technical")) + u'/';
    QDir().mkpath(economic);
    QDir().mkpath(technical);
    for (auto _ : state) {
        state.PauseTiming();
        ReloadWorkFolder(offer.ui, *DmBrief, *dmPromLookup, offer.work);
        offer.ui.answers = {economic, QString(), technical, QString()};
        state.ResumeTiming();
        benchmark::DoNotOptimize(WriteOfferMedia(offer.ui, *DmBrief, *dmPromLookup));
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_WriteOfferMedia)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reading alone, for the memory comparison.
void BM_ReadTenderForMemory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("pkg")) + u'/';
    WriteDemoTender(package, kLines, true);
    QDir::setCurrent(package);
    AnsweringUi ui;
    for (auto _ : state) {
        CreateDataModules();
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, package);
        DestroyDataModules();
    }
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReadTenderForMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// The parts of the save, each on its own.
void BM_SaveParts(benchmark::State &state)
{
    Offer offer;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            DmBrief->RenumberLines();
            break;
        case 1:
            WriteWorkFiles(offer.ui, *DmBrief, *dmPromLookup, offer.work);
            break;
        case 2:
            benchmark::DoNotOptimize(DmBrief->cdsProsforesD->Data().rows.size());
            break;
        }
    }
}
BENCHMARK(BM_SaveParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
