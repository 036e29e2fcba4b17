// The client dataset under the sizes of a large tender: ordered inserts, filtered walks, Locate.
#include "ovClientU.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Record count for every benchmark except the 10,000 argument of the insert benchmark; it also
// bounds the codes Locate draws, from 0 to kRecords / 2 − 1.
constexpr int kRecords = 100000;

// The order codeaa;supplcodeaa is set before CreateDataSet, so the dataset has that order from its
// first record and each post fill makes goes into an ordered set.
std::unique_ptr<TovClient> makeLines()
{
    auto ds = std::make_unique<TovClient>(QStringLiteral("cdsLines"));
    ds->AddField(QStringLiteral("codeaa"), TFieldType::ftInteger);
    ds->AddField(QStringLiteral("supplcodeaa"), TFieldType::ftInteger);
    ds->AddField(QStringLiteral("DESCR"), TFieldType::ftString, 60);
    ds->AddField(QStringLiteral("PRICE"), TFieldType::ftFloat);
    ds->SetIndexFieldNames(QStringLiteral("codeaa;supplcodeaa"));
    ds->CreateDataSet();
    return ds;
}

// Seed 7 gives the same records on every run. Codes fall in 0..count / 2, so 100,000 records share
// about 50,001 codes, two each on average, and equal keys occur; supplcodeaa cycles 1, 2, 3 and
// PRICE cycles 0..9.
void fill(TovClient &ds, int count)
{
    std::mt19937 rng(7);
    TField *code = ds.FieldByName(QStringLiteral("codeaa"));
    TField *sub = ds.FieldByName(QStringLiteral("supplcodeaa"));
    TField *descr = ds.FieldByName(QStringLiteral("DESCR"));
    TField *price = ds.FieldByName(QStringLiteral("PRICE"));
    const QString text = QStringLiteral("Περιγραφή είδους προμηθευτή");
    for (int i = 0; i < count; ++i) {
        ds.Insert();
        code->SetAsInteger(static_cast<qint64>(rng() % (count / 2 + 1)));
        sub->SetAsInteger(i % 3 + 1);
        descr->SetAsString(text);
        price->SetAsFloat(i % 10);
        ds.Post();
    }
}

void BM_InsertPostOrdered(benchmark::State &state)
{
    for (auto _ : state) {
        auto ds = makeLines();
        fill(*ds, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(ds->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertPostOrdered)->Arg(10000)->Arg(kRecords)->Unit(benchmark::kMillisecond);

void BM_WalkFiltered(benchmark::State &state)
{
    auto ds = makeLines();
    fill(*ds, kRecords);
    ds->SetFilter(QStringLiteral("price >= 0"));   // every record passes: the walk sees all of them
    ds->SetFiltered(true);
    TField *price = ds->FieldByName(QStringLiteral("PRICE"));
    for (auto _ : state) {
        double sum = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            sum += price->AsFloat();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkFiltered)->Unit(benchmark::kMillisecond);

// Of 100,000 records, 16,667 pass. supplcodeaa is 1 when i % 3 == 0, and the price exceeds 4 when
// i % 10 is 5..9; both hold for five i in thirty (6, 9, 15, 18, 27). The filter is switched off
// after each count, so every iteration applies it again.
void BM_ApplyFilter(benchmark::State &state)
{
    auto ds = makeLines();
    fill(*ds, kRecords);
    ds->SetFilter(QStringLiteral("supplcodeaa = 1 and price > 4"));
    for (auto _ : state) {
        ds->SetFiltered(true);
        benchmark::DoNotOptimize(ds->RecordCount());
        ds->SetFiltered(false);
    }
}
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond);

// Keys come from a second generator (seed 11) that fill did not use, so some pairs are absent and
// misses are timed along with hits; found counts the hits.
void BM_LocateOnIndex(benchmark::State &state)
{
    auto ds = makeLines();
    fill(*ds, kRecords);
    std::mt19937 rng(11);
    for (auto _ : state) {
        int found = 0;
        for (int i = 0; i < 10000; ++i) {
            const QVariantList key{static_cast<qint64>(rng() % (kRecords / 2)), static_cast<qint64>(rng() % 3 + 1)};
            found += ds->Locate(QStringLiteral("codeaa;supplcodeaa"), key, 0) ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LocateOnIndex)->Unit(benchmark::kMillisecond);

// From the first record, 1,000 steps of 37 reach record 37,001. From the last, 1,000 steps of 41
// go back 41,000. Neither walk runs into an end of the 100,000.
void BM_Scroll(benchmark::State &state)
{
    auto ds = makeLines();
    fill(*ds, kRecords);
    for (auto _ : state) {
        ds->First();
        for (int i = 0; i < 1000; ++i)
            ds->MoveBy(37);
        ds->Last();
        for (int i = 0; i < 1000; ++i)
            ds->MoveBy(-41);
        benchmark::DoNotOptimize(ds->RecNo());
    }
}
BENCHMARK(BM_Scroll)->Unit(benchmark::kMicrosecond);

} // namespace
