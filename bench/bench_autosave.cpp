// The autosave of the recovery copy on the 10,000-line composite offer: the time the interface
// thread is held per copy (taking the packets; the goal is under 100 ms) and the time until the
// copy is on disk. Each iteration changes one line's price, as typing does; the first copy after a
// read also takes the tender's tables and components, which later copies reuse.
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
        ReadPricedDemoOffer(ui, dir, kLines);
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

double ms(std::chrono::nanoseconds time) { return ms(time.count()); }

// The first copy, as the timer takes it: the packets one dataset after another in turns of the
// event loop, then the write. Returns the longest time the interface thread was held.
double firstCopyLongestTurn(AutosavedOffer &offer)
{
    double longest = 0;
    QElapsedTimer turn;
    for (bool done = false; !done;) {
        turn.start();
        done = offer.saver->TakePackets(std::chrono::milliseconds(30));
        longest = std::max(longest, ms(turn.nsecsElapsed()));
    }
    if (!offer.saver->WriteIfChanged())
        return -1;
    longest = std::max(longest, ms(offer.saver->LastSnapshotTime()));
    offer.saver->WaitForWrite();
    return longest;
}

// Interface thread per copy, steady typing: the versions posted since the last copy are taken.
void BM_AutosaveInterfaceThread(benchmark::State &state)
{
    AutosavedOffer offer;
    offer.typeOnePrice();
    if (firstCopyLongestTurn(offer) < 0)
        state.SkipWithError("no first copy");
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        offer.typeOnePrice();
        state.ResumeTiming();
        const bool started = offer.saver->WriteIfChanged();
        state.PauseTiming();
        if (!started)
            state.SkipWithError("no write started");
        worst = std::max(worst, ms(offer.saver->LastSnapshotTime()));
        offer.saver->WaitForWrite();
        state.ResumeTiming();
    }
    state.counters["snapshot_worst_ms"] = worst;
}
BENCHMARK(BM_AutosaveInterfaceThread)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first copy after a read, where every dataset's packet is taken: the longest turn.
void BM_AutosaveFirstCopyLongestTurn(benchmark::State &state)
{
    AutosavedOffer offer;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        offer.saver = std::make_unique<TAutoSaver>(offer.ui, *DmBrief, *dmPromLookup, offer.instance->Name(),
                                                   offer.instance->Folder(), std::chrono::hours(1));
        offer.typeOnePrice();
        state.ResumeTiming();
        const double longest = firstCopyLongestTurn(offer);
        if (longest < 0)
            state.SkipWithError("no first copy");
        worst = std::max(worst, longest);
        state.SetIterationTime(longest / 1000);
    }
    state.counters["turn_worst_ms"] = worst;
}
BENCHMARK(BM_AutosaveFirstCopyLongestTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From the change to the copy on disk, steady typing: packets, encoding, compression, writes.
void BM_AutosaveUntilOnDisk(benchmark::State &state)
{
    AutosavedOffer offer;
    offer.typeOnePrice();
    firstCopyLongestTurn(offer);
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
