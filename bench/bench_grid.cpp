// Showing the lines of a large tender in the offer grid: the number and date columns are measured
// against every line so that none is cut.
#include "BriefData.h"
#include "DataModules.h"
#include "DbGrid.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>


namespace {

void BM_OfferGrid(benchmark::State &state)
{
    EnsureApplication();
    DemoPackage pkg(static_cast<int>(state.range(0)), true);
    const QString &folder = pkg.folder;
    QuietUi ui;
    CreateDataModules();
    ReadTenderFolder(ui, *DmBrief, *dmPromLookup, folder);
    TwwDBGrid grid;
    grid.SetSelected({TGridColumn::Entry(QStringLiteral("codeaa"), 6, QStringLiteral("Α/A Γ.Π."), true),
                      TGridColumn::Entry(QStringLiteral("DESCEIDOSPROMOF"), 60, QStringLiteral("Περιγραφή"), false),
                      TGridColumn::Entry(QStringLiteral("EIDOS_POSOTHTA"), 6, QStringLiteral("Ποσότητα"), false),
                      TGridColumn::Entry(QStringLiteral("MIN_PARAGELIA"), 6, QStringLiteral("Ελάχ. παραγγελία"), false),
                      TGridColumn::Entry(QStringLiteral("EIDOS_PRICE_PROM"), 6, QStringLiteral("Τιμή"), false),
                      TGridColumn::Entry(QStringLiteral("EIDOS_HAS_FPA"), 4, QStringLiteral("Φ.Π.Α."), false),
                      TGridColumn::Entry(QStringLiteral("DATE_LHXHS"), 8, QStringLiteral("Ημερ. λήξης"), false)});
    grid.resize(1200, 600);
    if (state.range(1) == 0) {
        for (auto _ : state) {
            grid.SetDataSet(DmBrief->cdsProsforesD);
            benchmark::DoNotOptimize(grid.columnWidth(2));
            state.PauseTiming();
            grid.SetDataSet(nullptr);
            state.ResumeTiming();
        }
    } else {
        // A price typed into one line and posted, as the user does all day.
        grid.SetDataSet(DmBrief->cdsProsforesD);
        TovClient *lines = DmBrief->cdsProsforesD;
        lines->First();
        double price = 1.25;
        for (auto _ : state) {
            lines->Edit();
            lines->FieldByName(QStringLiteral("EIDOS_PRICE_PROM"))->SetAsFloat(price += 1);
            lines->Post();
            benchmark::DoNotOptimize(grid.columnWidth(4));
        }
    }
    DestroyDataModules();
}
// Second argument: 0 shows the lines, 1 posts one line.
BENCHMARK(BM_OfferGrid)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
