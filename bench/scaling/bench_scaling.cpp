// Every workflow at 1,000, 10,000 and 50,000 composite lines (three components and three spare
// parts per line on average), so that growth with the size of an offer shows at a glance. Each
// benchmark reports, beside the time, the process's peak resident memory during the timed work
// (peak_MB) and how far that peak rose above the memory held when the work began (rise_MB): the
// peak is reset before each run. Workflows that report progress also give the longest stretch
// between two reports (stall_ms): how long the window would go without repainting or hearing
// Cancel. Run through scripts/bench-scaling.sh, which prints the table.
#include "BriefData.h"
#include "Cp1253.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "LineSheets.h"
#include "OfferMedia.h"
#include "ReadDiag.h"
#include "RecoveryCopy.h"
#include "ReportPainter.h"
#include "SupplCatalogue.h"
#include "UiPort.h"
#include "WorkFiles.h"
#include "reportp.h"
#include "uDmPromLookup.h"

#include "../BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>

namespace {

// Memory figures of this process from the kernel, in MB; the peak can be reset (Linux 4.0 on).
double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest stretch without a progress report, the start of the work to the first report and
// the last one to the end included; reported only by work that reports progress at all.
class StallWatch {
public:
    void start()
    {
        m_last = Clock::now();
        m_longest = 0;
        m_ticks = 0;
    }
    void tick()
    {
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
        ++m_ticks;
    }
    void report(benchmark::State &state)
    {
        if (m_ticks == 0)
            return;
        tick();
        state.counters["stall_ms"] = m_longest;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_last;
    double m_longest = 0;
    int m_ticks = 0;
};

StallWatch stall;

// Resets the peak and the stall watch when built; report() puts the peak, its rise above the
// start and the longest stall in the counters.
class MemoryWatch {
public:
    MemoryWatch()
    {
        // Memory freed by the set-up goes back to the system first, or it would hide the rise.
        malloc_trim(0);
        resetPeak();
        m_start = statusMb("VmRSS");
        stall.start();
    }
    void report(benchmark::State &state) const
    {
        const double peak = statusMb("VmHWM");
        state.counters["peak_MB"] = peak;
        state.counters["rise_MB"] = peak - m_start;
        stall.report(state);
    }

private:
    double m_start = 0;
};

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
    void BeginProgress(const QString &, qint64, bool) override { stall.tick(); }
    bool Progress(qint64) override
    {
        stall.tick();
        return true;
    }
    void EndProgress() override { stall.tick(); }
};

const auto ticked = [](int, int) { stall.tick(); };

// Three spare parts per line, given to its components in turn, priced and with VAT.
void addSpareParts(TDmBrief &brief)
{
    TovClient &components = *brief.cdsProsfEidhExa;
    TovClient &parts = *brief.cdsProsfEidhAntal;
    std::vector<std::pair<QVariant, QVariant>> owners;   // RECSN, EIDOSREC_SN of each component
    {
        TField *key = components.FieldByName(QStringLiteral("RECSN"));
        TField *item = components.FieldByName(QStringLiteral("EIDOSREC_SN"));
        for (const TRecord *r : components.AllRecords())
            owners.emplace_back(components.RecordValue(r, key), components.RecordValue(r, item));
    }
    const auto field = [&parts](const char *name) { return parts.FieldByName(QLatin1String(name)); };
    TControlsGuard held(parts);
    parts.SetFiltered(false);
    const int lines = brief.cdsProsforesD->RecordCount();
    for (int i = 0; i < 3 * lines && !owners.empty(); ++i) {
        const auto &[key, item] = owners[static_cast<std::size_t>(i) % owners.size()];
        parts.Append();
        field("EXART_SN")->SetAsVariant(key);
        field("EIDOSRECSN")->SetAsVariant(item);
        field("EIDOS_CODIKOS_SUPPLIER")->SetAsString(QStringLiteral("ΑΝΤ-%1").arg(i + 1));
        field("DESCEIDOSSUPPL")->SetAsString(QStringLiteral("Ανταλλακτικό %1").arg(i + 1));
        field("SUPPL_POSOTHTA")->SetAsInteger(1 + i % 5);
        field("EIDOS_PRICE_PROM")->SetAsFloat(2.5 + i % 40);
        field("FPA")->SetAsInteger(24);
        parts.Post();
    }
}

// A tender package of `lines` composite lines, and the same offer read, its participant named,
// three lines in four priced, spare parts added and saved as a work folder.
struct Offer {
    QTemporaryDir dir;
    QString package, work;
    AnsweringUi ui;
    int lines;

    explicit Offer(int lines) : lines(lines)
    {
        EnsureApplication();
        package = dir.filePath(QStringLiteral("pkg")) + u'/';
        work = dir.filePath(QStringLiteral("work")) + u'/';
        WriteDemoTender(package, lines, true);
        QDir::setCurrent(package);
        SetSavesFolders(dir.filePath(QStringLiteral("saves")));
        CreateSavesFolders(ui);
        CreateDataModules();
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, package);
        FillDemoParticipant(*DmBrief);
        for (int i = 0; i < DmBrief->cdsProsforesD->RecordCount(); ++i)
            if (i % 4 != 3)
                PriceDemoLine(*DmBrief, i, 1.5 + i % 7);
        addSpareParts(*DmBrief);
        ui.answers = {work};
        SaveWorkFile(ui, *DmBrief, *dmPromLookup);
        DestroyDataModules();
    }
    // The saved offer in fresh data modules, as after the reload command.
    void reload()
    {
        DestroyDataModules();
        CreateDataModules();
        ReloadWorkFolder(ui, *DmBrief, *dmPromLookup, work);
    }
};

// One offer per size for the whole run; building a 50,000-line one takes a while. An offer
// between workflows is only its folders on disk: its data modules are gone.
Offer &offer(int lines)
{
    static std::map<int, std::unique_ptr<Offer>> offers;
    auto &slot = offers[lines];
    if (!slot)
        slot = std::make_unique<Offer>(lines);
    return *slot;
}

void setItems(benchmark::State &state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_ReadTender(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        DestroyDataModules();
        CreateDataModules();
        QDir::setCurrent(o.package);
        MemoryWatch memory;
        state.ResumeTiming();
        ReadTenderFolder(o.ui, *DmBrief, *dmPromLookup, o.package);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    DestroyDataModules();
    setItems(state);
}

void BM_SaveWork(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    o.reload();
    const QString target = o.dir.filePath(QStringLiteral("saved")) + u'/';
    for (auto _ : state) {
        state.PauseTiming();
        o.ui.answers = {target};
        MemoryWatch memory;
        state.ResumeTiming();
        SaveWorkFile(o.ui, *DmBrief, *dmPromLookup);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    DestroyDataModules();
    setItems(state);
}

void BM_ReloadWork(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    CreateDataModules();
    for (auto _ : state) {
        MemoryWatch memory;
        ReloadWorkFolder(o.ui, *DmBrief, *dmPromLookup, o.work);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    DestroyDataModules();
    setItems(state);
}

// Both media with both archives, from the reloaded offer each time.
void BM_MakeMedia(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    const QString economic = o.dir.filePath(QStringLiteral("economic")) + u'/';
    const QString technical = o.dir.filePath(QStringLiteral("technical")) + u'/';
    QDir().mkpath(economic);
    QDir().mkpath(technical);
    for (auto _ : state) {
        state.PauseTiming();
        o.reload();
        o.ui.answers = {economic, QString(), technical, QString()};
        MemoryWatch memory;
        state.ResumeTiming();
        WriteOfferMedia(o.ui, *DmBrief, *dmPromLookup);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    DestroyDataModules();
    setItems(state);
}

// The recovery copy the session end writes (the whole offer into a folder of its own).
void BM_RecoveryCopy(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    o.reload();
    for (auto _ : state) {
        MemoryWatch memory;
        SaveRecoveryCopy(*DmBrief, *dmPromLookup);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    DestroyDataModules();
    setItems(state);
}

// One report of the reloaded offer, laid out and written to PDF; the second argument picks it.
void BM_ReportToPdf(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    const QString name = TDtmreport::RoutineNames().value(static_cast<int>(state.range(1)));
    state.SetLabel(name.toStdString());
    o.reload();
    TDtmreport reports(DmBrief);
    const QString pdf = o.dir.filePath(QStringLiteral("report.pdf"));
    std::size_t pages = 0;
    reports.OnProgress = [](qint64, qint64) { stall.tick(); };
    reports.OnPreview = [&](const TRptDocument &doc) {
        pages = doc.pages.size();
        WriteReportPdf(doc, pdf, ticked);
    };
    for (auto _ : state) {
        MemoryWatch memory;
        reports.PrintByName(name);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(pages);
    DestroyDataModules();
    setItems(state);
}

// A catalogue file of `items` lines as suppliers keep them, in code page 1253 with CR LF ends.
QString catalogueFile(const QTemporaryDir &dir, int items)
{
    const QString path = dir.filePath(QStringLiteral("items-%1.txt").arg(items));
    if (QFile::exists(path))
        return path;
    static const QString words[] = {QStringLiteral(u"Σύριγγα"), QStringLiteral(u"γάντια"), QStringLiteral(u"εξέτασης"),
                                    QStringLiteral(u"αποστειρωμένο"), QStringLiteral(u"Ελαστικός"),
                                    QStringLiteral(u"επίδεσμος"), QStringLiteral("latex"), QStringLiteral("10ml")};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return path;
    QString text;
    for (int i = 0; i < items; ++i) {
        text += QStringLiteral(u"ΚΩΔ-%1\t%2 %3 %4\t%5,%6\t1\tτεμ.\r\n")
                    .arg(i, 7, 10, QLatin1Char('0'))
                    .arg(words[i % 8], words[(i / 8) % 8], words[(i / 64) % 8])
                    .arg(i % 1000)
                    .arg(i % 100, 2, 10, QLatin1Char('0'));
        if (text.size() > (1 << 20)) {
            f.write(encodeCp1253(text));
            text.clear();
        }
    }
    f.write(encodeCp1253(text));
    return path;
}

// Catalogue import of ten items per offer line into an empty catalogue.
void BM_CatalogueImport(benchmark::State &state)
{
    static QTemporaryDir dir;
    const int items = static_cast<int>(state.range(0)) * 10;
    const QString file = catalogueFile(dir, items);
    EnsureApplication();
    for (auto _ : state) {
        state.PauseTiming();
        CreateDataModules();
        LoadSupplData(*DmBrief->cdsSupplData, {});
        MemoryWatch memory;
        state.ResumeTiming();
        ImportSupplDataFile(*DmBrief->cdsSupplData, file, u',', [](int, double) { stall.tick(); });
        state.PauseTiming();
        memory.report(state);
        DestroyDataModules();
        state.ResumeTiming();
    }
    setItems(state);
}

// The offer lines written to an .xlsx sheet.
void BM_SheetExport(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    o.reload();
    const QString sheet = o.dir.filePath(QStringLiteral("lines.xlsx"));
    for (auto _ : state) {
        MemoryWatch memory;
        ExportLines(*DmBrief, sheet, ticked);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    DestroyDataModules();
    setItems(state);
}

// A sheet that prices every line otherwise, read and applied to the saved offer: each line changes.
void BM_SheetImport(benchmark::State &state)
{
    Offer &o = offer(static_cast<int>(state.range(0)));
    const QString sheet = o.dir.filePath(QStringLiteral("repriced.xlsx"));
    o.reload();
    for (int i = 0; i < DmBrief->cdsProsforesD->RecordCount(); ++i)
        PriceDemoLine(*DmBrief, i, 2.25 + i % 5);
    ExportLines(*DmBrief, sheet);
    for (auto _ : state) {
        state.PauseTiming();
        o.reload();
        MemoryWatch memory;
        state.ResumeTiming();
        ApplyLineImport(*DmBrief, PlanLineImport(*DmBrief, *dmPromLookup, sheet, ticked), ticked);
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
    }
    DestroyDataModules();
    setItems(state);
}

// One run is one measurement: a workflow at 50,000 lines takes seconds. CPU time is the whole
// process's, so that work handed to a second thread still counts.
benchmark::internal::Benchmark *once(benchmark::internal::Benchmark *b)
{
    return b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime();
}

} // namespace

// Registered workflow by workflow, each at the three sizes in a row. The script runs the
// repetitions of all of them in a shuffled order, so that a machine whose speed drifts over the
// minutes of a whole run slows every size alike instead of distorting the growth.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const int sizes[] = {1000, 10000, 50000};
    const std::pair<const char *, void (*)(benchmark::State &)> workflows[] = {
        {"BM_ReadTender", BM_ReadTender}, {"BM_SaveWork", BM_SaveWork},
        {"BM_ReloadWork", BM_ReloadWork}, {"BM_MakeMedia", BM_MakeMedia},
        {"BM_RecoveryCopy", BM_RecoveryCopy}, {"BM_SheetExport", BM_SheetExport},
        {"BM_SheetImport", BM_SheetImport}};
    for (const auto &[name, run] : workflows)
        for (int lines : sizes)
            once(benchmark::RegisterBenchmark(name, run)->Arg(lines)->ArgName("lines"));
    for (int report = 0; report < TDtmreport::RoutineNames().size(); ++report)
        for (int lines : sizes)
            once(benchmark::RegisterBenchmark("BM_ReportToPdf", BM_ReportToPdf)
                     ->Args({lines, report})
                     ->ArgNames({"lines", "report"}));
    for (int lines : sizes)
        once(benchmark::RegisterBenchmark("BM_CatalogueImport", BM_CatalogueImport)->Arg(lines)->ArgName("lines"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
