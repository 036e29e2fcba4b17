// Reading a large composite tender package through the real main window (offscreen, or the display
// in DISPLAY when QT_QPA_PLATFORM says xcb), next to the same read without widgets, and paging
// through the lines grid afterwards.
#include "AppUiPort.h"
#include "Application.h"
#include "BriefData.h"
#include "DataModules.h"
#include "DbGrid.h"
#include "DemoTender.h"
#include "GetPath.h"
#include "ProsforaSuppl.h"
#include "ReadDiag.h"
#include "UiPort.h"
#include "uDmPromLookup.h"

#include "../BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

constexpr int kLines = 10000;

// No box may wait for an answer while the benchmark runs.
struct NoBoxes {
    NoBoxes()
    {
        TUiHooks::ErrorBoxHook = [](const QString &) {};
        TUiHooks::ConfirmHook = [](const QString &) { return false; };
        TUiHooks::MessageHook = [](const QString &) {};
    }
    ~NoBoxes()
    {
        TUiHooks::ErrorBoxHook = nullptr;
        TUiHooks::ConfirmHook = nullptr;
        TUiHooks::MessageHook = nullptr;
    }
};

void BM_ReadTenderHeadless(benchmark::State &state)
{
    DemoPackage pkg(kLines, true);
    QuietUi ui;
    for (auto _ : state) {
        state.PauseTiming();
        CreateDataModules();
        state.ResumeTiming();
        ReadTenderFolder(ui, *DmBrief, *dmPromLookup, pkg.folder);
        state.PauseTiming();
        DestroyDataModules();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadTenderHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

// The menu command of a shown window, up to the window having painted the result.
void BM_ReadTenderInWindow(benchmark::State &state)
{
    DemoPackage pkg(kLines, true);
    NoBoxes boxes;
    for (auto _ : state) {
        state.PauseTiming();
        CreateDataModules();
        auto window = std::make_unique<TfrmProsforaSuppl>();
        window->resize(1400, 900);
        window->show();
        QCoreApplication::processEvents();
        TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
            chooser.SetStartFolder(pkg.folder);
            return true;
        };
        state.ResumeTiming();
        window->mniDiagClick();
        QCoreApplication::processEvents();
        state.PauseTiming();
        TAppUiPort::ChooserHook = nullptr;
        state.counters["lines"] = window->wwDBGrid2->model()->rowCount();
        window->FOfferSaved = true;
        window.reset();
        DestroyDataModules();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadTenderInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Paging through the read lines (the cursor follows the grid), then to the end and back.
void BM_PageThroughLines(benchmark::State &state)
{
    DemoPackage pkg(kLines, true);
    NoBoxes boxes;
    CreateDataModules();
    {
        TfrmProsforaSuppl window;
        window.resize(1400, 900);
        window.show();
        TAppUiPort::ChooserHook = [&](TfrmGetDir &chooser) {
            chooser.SetStartFolder(pkg.folder);
            return true;
        };
        window.mniDiagClick();
        TAppUiPort::ChooserHook = nullptr;
        QCoreApplication::processEvents();
        QAbstractItemView *grid = window.wwDBGrid2;
        // Bring the grid's page to the front, as the user would.
        for (QWidget *w = grid; w->parentWidget(); w = w->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
                stack->setCurrentWidget(w);
        QCoreApplication::processEvents();
        QScrollBar *bar = grid->verticalScrollBar();
        int pages = 0;
        qint64 slowestPage = 0;   // the longest pause a page step makes, in microseconds
        for (auto _ : state) {
            bar->setValue(0);
            QCoreApplication::processEvents();
            pages = 0;
            while (bar->value() < bar->maximum()) {
                QElapsedTimer step;
                step.start();
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                QCoreApplication::processEvents();
                slowestPage = std::max(slowestPage, step.nsecsElapsed() / 1000);
                ++pages;
            }
            bar->setValue(0);
            QCoreApplication::processEvents();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
        }
        state.counters["pages"] = pages;
        state.counters["slowest_page_us"] = static_cast<double>(slowestPage);
        window.FOfferSaved = true;
    }
    DestroyDataModules();
}
BENCHMARK(BM_PageThroughLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
