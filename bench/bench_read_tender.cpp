// Reading a large composite tender package: decoding, copying with every rule, attaching components.
#include "BriefData.h"
#include "CompressDataU.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>


namespace {

constexpr int kLines = 10000;

void BM_ReadTenderPackage(benchmark::State &state)
{
    // The package is built once, before the loop, so writing it to disk is never timed; every
    // iteration reads the same folder.
    DemoPackage pkg(static_cast<int>(state.range(0)), true);
    QuietUi ui;
    for (auto _ : state) {
        // Fresh data modules are created with the clock paused, so each timed read starts from
        // empty modules and their creation stays outside the figure.
        state.PauseTiming();
        CreateDataModules();
        state.ResumeTiming();
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, pkg.folder);
        // Touching the component count keeps the read's result in use, so the read cannot be
        // optimised away.
        benchmark::DoNotOptimize(DmBrief->cdsProsfEidhExa->RecordCount());
        state.PauseTiming();
        DestroyDataModules();
        state.ResumeTiming();
    }
}
// Arg(kLines) reaches the body as state.range(0), so this runs at 10,000 lines, three times.
BENCHMARK(BM_ReadTenderPackage)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// What zlib alone needs to read the same package: every file read from disk and the compressed
// ones inflated, nothing done with the bytes. The read above is measured against it.
void BM_InflateFloor(benchmark::State &state)
{
    DemoPackage pkg(kLines, true);
    const QStringList names = QDir(pkg.folder).entryList(QDir::Files);
    // Only files that open with this marker are inflated; the others are read from disk and then
    // dropped.
    const QByteArrayView magic(kContainerMagic, kContainerMagicSize);
    QByteArray bytes;
    qint64 inflated = 0;
    for (auto _ : state) {
        // Reset at the start of every pass, so the counter reports the bytes of one pass; for
        // example, 120,000,000 inflated bytes show as 120 MB.
        inflated = 0;
        for (const QString &name : names) {
            QFile file(pkg.folder + name);
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("a package file cannot be read");
            const QByteArray fileBytes = file.readAll();
            if (QByteArrayView(fileBytes).startsWith(magic)) {
                // The marker is cut off before inflating, and `bytes` is reused for every file, so
                // only its size after each call is added up.
                DecompressPacket(fileBytes.sliced(kContainerMagicSize), bytes);
                inflated += bytes.size();
            }
        }
    }
    state.counters["inflated_MB"] = double(inflated) / 1e6;
}
BENCHMARK(BM_InflateFloor)->Unit(benchmark::kMillisecond);

// The parts of the read, each on its own.
void BM_DecodeLinesFile(benchmark::State &state)
{
    DemoPackage pkg(kLines, true);
    for (auto _ : state) {
        // A new client in each pass, so every decode starts from an empty client and not from the
        // previous pass's records.
        TovClient tmp;
        tmp.LoadDataFile(pkg.folder + QStringLiteral("cdsProsforesD"));
        benchmark::DoNotOptimize(tmp.RecordCount());
    }
}
BENCHMARK(BM_DecodeLinesFile)->Unit(benchmark::kMillisecond);

void BM_CopyLinesWithRules(benchmark::State &state)
{
    DemoPackage pkg(kLines, true);
    CreateDataModules();
    // Lookups are loaded once, outside the loop, so only the copying with its rules is timed.
    LoadPackageLookups(*dmPromLookup, pkg.folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadProsforesD(*DmBrief, pkg.folder)->RecordCount());
    DestroyDataModules();
}
BENCHMARK(BM_CopyLinesWithRules)->Unit(benchmark::kMillisecond);

void BM_AttachLineComponents(benchmark::State &state)
{
    DemoPackage pkg(kLines, true);
    CreateDataModules();
    LoadPackageLookups(*dmPromLookup, pkg.folder);
    for (auto _ : state) {
        // The lines and both component files are reloaded with the clock paused, so each timed
        // attach works on the same freshly loaded input.
        state.PauseTiming();
        ReadProsforesD(*DmBrief, pkg.folder);
        DmBrief->cdsDiagExart->LoadDataFile(pkg.folder + QStringLiteral("cdsDiagExart"));
        DmBrief->cdsProsfEidhExa->LoadDataFile(pkg.folder + QStringLiteral("cdsProsfEidhExa"));
        state.ResumeTiming();
        AttachLineComponents(*DmBrief);
        benchmark::DoNotOptimize(DmBrief->cdsProsfEidhExa->RecordCount());
    }
    DestroyDataModules();
}
BENCHMARK(BM_AttachLineComponents)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
