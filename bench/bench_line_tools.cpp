// The offer-line tools on a tender of ten thousand composite lines: what one move in the offer
// grid costs while the components and agency dialogs follow it, and one alternative line.
#include "BriefData.h"
#include "DataModules.h"
#include "LineTools.h"
#include "uDmPromLookup.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 10000;

// Sets a field by its name through its variant setter; every value in the fixture goes in this
// way.
void set(TovClient &ds, const char *field, const QVariant &value)
{
    ds.FieldByName(QString::fromLatin1(field))->SetAsVariant(value);
}

// Lines with three components each and two agencies per item, keys as a tender package gives them.
struct Offer {
    // Fills 10,000 lines, 30,000 components and 20,000 agency rows. A line's RECSN (−20,000,000 −
    // i) is its components' MASTER_SN, and its EIDOSREC_SN (5000 + i) is shared by its components
    // and by its agencies' EIDOSRECSN; cdsProsfEidhAntal is created empty.
    Offer()
    {
        CreateDataModules();
        TDmBrief &brief = *DmBrief;
        brief.cdsProsforesM->CreateDataSet();
        brief.cdsProsforesM->Append();
        set(*brief.cdsProsforesM, "FORCE_EXART", 1);
        brief.cdsProsforesM->Post();
        TovClient &lines = *brief.cdsProsforesD;
        TovClient &components = *brief.cdsProsfEidhExa;
        TovClient &agencies = *dmPromLookup->cdsLkpPerHospDiagLines;
        lines.CreateDataSet();
        components.CreateDataSet();
        brief.cdsProsfEidhAntal->CreateDataSet();
        agencies.CreateDataSet();
        // Pre-incremented, so component keys run from −49,999,999 to −49,970,000.
        int component = -50000000;
        for (int i = 1; i <= kLines; ++i) {
            lines.Append();
            set(lines, "codeaa", i);
            set(lines, "supplcodeaa", 1);
            set(lines, "EIDOSREC_SN", 5000 + i);
            set(lines, "RECSN", -20000000 - i);
            lines.Post();
            for (int c = 1; c <= 3; ++c) {
                components.Append();
                set(components, "RECSN", ++component);
                set(components, "MASTER_SN", -20000000 - i);
                set(components, "EIDOSREC_SN", 5000 + i);
                set(components, "AA", c);
                components.Post();
            }
            for (int a = 0; a < 2; ++a) {
                agencies.Append();
                set(agencies, "EIDOSRECSN", 5000 + i);
                set(agencies, "EIDOS_POSOTHTA", 10.0);
                agencies.Post();
            }
        }
        lines.First();
    }
    ~Offer() { DestroyDataModules(); }
};

// Both overrides do nothing, so the move benchmark times the data work and no widget.
struct NoView : TComponentsView {
    void SetEditableParts() override {}
    void ShowView() override {}
};

// Each iteration makes one move, shows the components view for the new line and runs
// FilterAgencyLines.
void BM_MoveWithDialogsFollowing(benchmark::State &state)
{
    Offer offer;
    TovClient &lines = *DmBrief->cdsProsforesD;
    NoView view;
    for (auto _ : state) {
        // Wrapping at Eof keeps every iteration a real move over the 10,000 lines.
        lines.Next();
        if (lines.Eof())
            lines.First();
        // The factory hands back the same view each time.
        ShowComponentsView(*DmBrief, [&]() -> TComponentsView & { return view; });
        FilterAgencyLines(*DmBrief, *dmPromLookup);
        benchmark::DoNotOptimize(DmBrief->cdsProsfEidhExa->RecordCount());
    }
}
BENCHMARK(BM_MoveWithDialogsFollowing)->Unit(benchmark::kMillisecond);

void BM_InsertAlternativeLine(benchmark::State &state)
{
    Offer offer;
    TovClient &lines = *DmBrief->cdsProsforesD;
    lines.SetRecNo(kLines / 2);
    for (auto _ : state)
        InsertAlternativeLine(*DmBrief);
    benchmark::DoNotOptimize(lines.RecordCount());
}
BENCHMARK(BM_InsertAlternativeLine)->Unit(benchmark::kMicrosecond);

} // namespace
