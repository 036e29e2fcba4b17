// The offer lines of a 10,000-line offer through a spreadsheet: the export to .xlsx and .csv, and
// the read of a sheet that changes every price (report, trial on a copy, apply). Each benchmark
// reports the resident memory it added over what the offer itself holds and the process's peak;
// run one at a time (--benchmark_filter) for a peak of its own.
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "LineSheets.h"
#include "ReadDiag.h"
#include "SheetFiles.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kLines = 10000;

class SilentUi : public TUiPort {
public:
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &) override { return std::nullopt; }
    void ShowMessage(const QString &) override {}
    bool Confirm(const QString &) override { return true; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool) override {}
    void SetCompositeTender(bool) override {}
};

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double rssMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// A tender of kLines lines read, every line with a price.
struct Offer {
    QTemporaryDir dir;
    SilentUi ui;
    Offer()
    {
        const QString package = dir.filePath(QStringLiteral("pkg")) + u'/';
        WriteDemoTender(package, kLines, false);
        QDir::setCurrent(package);
        CreateDataModules();
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, package);
        for (int i = 0; i < kLines; ++i)
            PriceDemoLine(*DmBrief, i, 1.5 + i % 7);
    }
    ~Offer() { DestroyDataModules(); }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

void BM_ExportLines(benchmark::State &state)
{
    Offer offer;
    const QString file = offer.path(state.range(0) == 0 ? "lines.xlsx" : "lines.csv");
    const double before = rssMb();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportLines(*DmBrief, file));
    state.counters["added_rss_MB"] = rssMb() - before;
    state.counters["peak_rss_MB"] = peakRssMb();
    state.counters["file_MB"] = double(QFile(file).size()) / (1024.0 * 1024.0);
    state.SetLabel(state.range(0) == 0 ? "xlsx" : "csv");
}
BENCHMARK(BM_ExportLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every price changed in the sheet: the whole read, trial and apply.
void BM_ImportLines(benchmark::State &state)
{
    Offer offer;
    const bool xlsx = state.range(0) == 0;
    const QString exported = offer.path("lines.csv");
    ExportLines(*DmBrief, exported);
    QFile in(exported);
    in.open(QIODevice::ReadOnly);
    TSheet sheet = ParseCsvText(DecodeCsvText(in.readAll()));
    std::vector<TSheetColumn> columns;
    std::size_t priceAt = 0;
    for (std::size_t c = 0; c < sheet.rows[0].size(); ++c) {
        if (sheet.rows[0][c].text == u"Τιμή μον. προμηθ.")
            priceAt = c;
        columns.push_back({sheet.rows[0][c].text, false, false});
    }
    for (std::size_t r = 1; r < sheet.rows.size(); ++r)
        sheet.rows[r][priceAt] = xlsx ? TSheetCell::Number(2.25 + double(r % 11)) : TSheetCell::Text(QStringLiteral("2,25"));
    const QString file = offer.path(xlsx ? "prices.xlsx" : "prices.csv");
    WriteSheetFile(file, {}, columns, {sheet.rows.begin() + 1, sheet.rows.end()});

    const double before = rssMb();
    int changed = 0;
    for (auto _ : state) {
        const TLineImport plan = PlanLineImport(*DmBrief, *dmPromLookup, file);
        changed = plan.report.changed;
        ApplyLineImport(*DmBrief, plan);
        state.PauseTiming();
        const TLineImport back = PlanLineImport(*DmBrief, *dmPromLookup, exported);
        ApplyLineImport(*DmBrief, back);
        state.ResumeTiming();
    }
    state.counters["changed"] = changed;
    state.counters["added_rss_MB"] = rssMb() - before;
    state.counters["peak_rss_MB"] = peakRssMb();
    state.SetLabel(xlsx ? "xlsx" : "csv");
}
BENCHMARK(BM_ImportLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
