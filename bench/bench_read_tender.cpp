// Reading a large composite tender package: decoding, copying with every rule, attaching components.
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

class SilentUi : public TUiPort {
public:
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &) override { return std::nullopt; }
    void ShowMessage(const QString &) override {}
    bool Confirm(const QString &) override { return false; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool) override {}
    void SetCompositeTender(bool) override {}
};

struct Package {
    QTemporaryDir dir;
    QString folder;
    explicit Package(int lines)
    {
        folder = dir.filePath(QStringLiteral("pkg")) + u'/';
        WriteDemoTender(folder, lines, true);
        QDir::setCurrent(folder);
    }
};

constexpr int kLines = 10000;

void BM_ReadTenderPackage(benchmark::State &state)
{
    Package pkg(static_cast<int>(state.range(0)));
    SilentUi ui;
    for (auto _ : state) {
        state.PauseTiming();
        CreateDataModules();
        state.ResumeTiming();
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, pkg.folder);
        benchmark::DoNotOptimize(DmBrief->cdsProsfEidhExa->RecordCount());
        state.PauseTiming();
        DestroyDataModules();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadTenderPackage)->Arg(kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The parts of the read, each on its own.
void BM_DecodeLinesFile(benchmark::State &state)
{
    Package pkg(kLines);
    for (auto _ : state) {
        TovClient tmp;
        tmp.LoadDataFile(pkg.folder + QStringLiteral("cdsProsforesD"));
        benchmark::DoNotOptimize(tmp.RecordCount());
    }
}
BENCHMARK(BM_DecodeLinesFile)->Unit(benchmark::kMillisecond);

void BM_CopyLinesWithRules(benchmark::State &state)
{
    Package pkg(kLines);
    CreateDataModules();
    LoadPackageLookups(*dmPromLookup, pkg.folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadProsforesD(*DmBrief, pkg.folder)->RecordCount());
    DestroyDataModules();
}
BENCHMARK(BM_CopyLinesWithRules)->Unit(benchmark::kMillisecond);

void BM_AttachLineComponents(benchmark::State &state)
{
    Package pkg(kLines);
    CreateDataModules();
    LoadPackageLookups(*dmPromLookup, pkg.folder);
    for (auto _ : state) {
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
