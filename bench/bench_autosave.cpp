// The autosave of the recovery copy on the 10,000-line composite offer: the time the interface
// thread spends per copy (taking the packets; the goal is under 100 ms) and the time until the copy
// is on disk. Each iteration changes one line's price, as typing does; the first copy after a read
// also takes the tender's tables and components, which later copies reuse.
#include "AutoSave.h"
#include "BenchSupport.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "RecoveryCopy.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int kLines = 10000;

// The read offer, its participant named, three lines in four priced, and its autosave.
struct AutosavedOffer {
    QTemporaryDir dir;
    QuietUi ui;
    std::unique_ptr<TRecoveryInstance> instance;
    std::unique_ptr<TAutoSaver> saver;
    int next = 0;

    AutosavedOffer()
    {
        EnsureApplication();
        const QString package = dir.filePath(QStringLiteral("pkg")) + u'/';
        WriteDemoTender(package, kLines, true);
        QDir::setCurrent(package);
        CreateDataModules();
        SetSavesFolders(dir.filePath(QStringLiteral("saves")));
        CreateSavesFolders(ui);
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, package);
        FillDemoParticipant(*DmBrief);
        for (int i = 0; i < DmBrief->cdsProsforesD->RecordCount(); ++i)
            if (i % 4 != 3)
                PriceDemoLine(*DmBrief, i, 1.5 + i % 7);
        instance = std::make_unique<TRecoveryInstance>(QStringLiteral("bench"));
        saver = std::make_unique<TAutoSaver>(ui, *DmBrief, *dmPromLookup, instance->Name(), instance->Folder(),
                                             std::chrono::hours(1));
    }
    ~AutosavedOffer()
    {
        saver.reset();
        instance.reset();
        DestroyDataModules();
    }
    void typeOnePrice()
    {
        PriceDemoLine(*DmBrief, (next * 37) % kLines, 2.0 + next % 11);
        ++next;
    }
};

double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// Interface thread per copy, steady typing: the lines' packet is taken again, the rest reused.
void BM_AutosaveInterfaceThread(benchmark::State &state)
{
    AutosavedOffer offer;
    offer.saver->WriteIfChanged();   // the first copy after the read
    offer.saver->WaitForWrite();
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        offer.typeOnePrice();
        state.ResumeTiming();
        const bool started = offer.saver->WriteIfChanged();
        state.PauseTiming();
        if (!started)
            state.SkipWithError("no write started");
        worst = std::max(worst, ms(offer.saver->LastSnapshotTime().count()));
        offer.saver->WaitForWrite();
        state.ResumeTiming();
    }
    state.counters["snapshot_worst_ms"] = worst;
}
BENCHMARK(BM_AutosaveInterfaceThread)->Unit(benchmark::kMillisecond)->Iterations(20);

// Interface thread for the first copy after a read: every dataset's packet is taken.
void BM_AutosaveInterfaceThreadFirstCopy(benchmark::State &state)
{
    AutosavedOffer offer;
    for (auto _ : state) {
        state.PauseTiming();
        offer.saver = std::make_unique<TAutoSaver>(offer.ui, *DmBrief, *dmPromLookup, offer.instance->Name(),
                                                   offer.instance->Folder(), std::chrono::hours(1));
        offer.typeOnePrice();
        state.ResumeTiming();
        benchmark::DoNotOptimize(offer.saver->WriteIfChanged());
        state.PauseTiming();
        offer.saver->WaitForWrite();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutosaveInterfaceThreadFirstCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the change to the copy on disk, steady typing: packets, encoding, compression, writes.
void BM_AutosaveUntilOnDisk(benchmark::State &state)
{
    AutosavedOffer offer;
    offer.saver->WriteIfChanged();
    offer.saver->WaitForWrite();
    for (auto _ : state) {
        state.PauseTiming();
        offer.typeOnePrice();
        state.ResumeTiming();
        offer.saver->WriteIfChanged();
        offer.saver->WaitForWrite();
    }
}
BENCHMARK(BM_AutosaveUntilOnDisk)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
