// The economic report on A4 of a 10,000-line offer: laid out, then written to PDF.
#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "ReportPainter.h"
#include "UiPort.h"
#include "reportp.h"
#include "uDmPromLookup.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

// A read 10,000-line tender with every line priced and a technical text on each.
struct PricedOffer {
    // As a member initialiser, the package exists before the constructor body reads its folder.
    DemoPackage package{10000, false};
    PricedOffer()
    {
        EnsureApplication();
        const QString &folder = package.folder;
        CreateDataModules();
        QuietUi ui;
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, folder);
        TovClient &lines = *DmBrief->cdsProsforesD;
        for (lines.First(); !lines.Eof(); lines.Next()) {
            const qint64 aa = lines.FieldByName(QStringLiteral("codeaa"))->AsInteger();
            lines.Edit();
            lines.FieldByName(QStringLiteral("EIDOS_CODIKOS_SUPPLIER"))->SetAsString(QStringLiteral("ΠΡ-%1").arg(aa));
            lines.FieldByName(QStringLiteral("DESCEIDOSSUPPL"))->SetAsString(QStringLiteral("Είδος προμηθευτή %1").arg(aa));
            lines.FieldByName(QStringLiteral("EIDOS_PRICE"))->SetAsFloat(aa + 0.25);
            lines.FieldByName(QStringLiteral("EIDOS_HAS_FPA"))->SetAsFloat(24);
            lines.FieldByName(QStringLiteral("PROM_TEXNIKH"))->SetAsString(
                QStringLiteral("Τεχνικά χαρακτηριστικά: πιστοποίηση CE, συσκευασία ανά δέκα τεμάχια, διάρκεια ζωής "
                               "τρία έτη από την παράδοση, οδηγίες χρήσης στα ελληνικά."));
            lines.Post();
        }
    }
    // The destructor removes the data modules, so the offer must outlive any report built on
    // DmBrief.
    ~PricedOffer() { DestroyDataModules(); }
};

void BM_EconomicA4ToPdf(benchmark::State &state)
{
    PricedOffer offer;
    // This needs DmBrief, which the offer created just above, so the two declarations cannot swap
    // places.
    TDtmreport reports(DmBrief);
    const QString pdf = offer.package.dir.filePath(QStringLiteral("economic.pdf"));
    std::size_t pages = 0;
    // The PDF is written inside the preview handler, so its cost falls within each timed print;
    // pages keeps the page count of the last document handed over.
    reports.OnPreview = [&](const TRptDocument &doc) {
        pages = doc.pages.size();
        WriteReportPdf(doc, pdf);
    };
    for (auto _ : state)
        reports.PrintOikonomikiA4();
    // If the handler never runs, pages stays 0.
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_EconomicA4ToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {

// The layout alone, to tell its share from the PDF writer's.
void BM_EconomicA4Layout(benchmark::State &state)
{
    PricedOffer offer;
    TDtmreport reports(DmBrief);
    // With no preview handler set here, nothing in this benchmark calls the PDF writer.
    for (auto _ : state)
        reports.PrintOikonomikiA4();
}
BENCHMARK(BM_EconomicA4Layout)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
