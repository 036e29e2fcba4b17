// Inserts go before the current record whatever the pattern of a long run of them: before the
// record inserted last, before the same record again, or mixed, as an import into a searched view.
#include "RecordSeq.h"
#include "ovClientU.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <list>

namespace {

TEST(InsertOrder, LongRunsInEveryPatternKeepTheNaturalOrder)
{
    for (int pattern = 0; pattern < 3; ++pattern) {
        SCOPED_TRACE(pattern);
        TovClient ds;
        ds.AddField(QStringLiteral("N"), TFieldType::ftInteger);
        ds.CreateDataSet();
        ds.SetLogChanges(false);
        std::list<int> model;
        for (int n : {-1, -2, -3}) {
            ds.Append();
            ds.FieldByName(QStringLiteral("N"))->SetAsInteger(n);
            ds.Post();
            model.push_back(n);
        }
        ds.First();
        ds.Next();   // in the middle: before -2
        auto current = std::next(model.begin());
        QRandomGenerator random(pattern);
        for (int n = 0; n < 3000; ++n) {
            const int anchor = ds.FieldByName(QStringLiteral("N"))->AsInteger();
            ds.Insert();
            ds.FieldByName(QStringLiteral("N"))->SetAsInteger(n);
            ds.Post();
            const auto inserted = model.insert(current, n);
            // 0: the new record stays current; 1: back to the record before which it went; 2: mixed.
            const bool back = pattern == 1 || (pattern == 2 && random.bounded(2) == 0);
            if (back) {
                ASSERT_TRUE(ds.Locate(QStringLiteral("N"), anchor));
            }
            else
                current = inserted;
        }
        std::vector<int> shown;
        for (ds.First(); !ds.Eof(); ds.Next())
            shown.push_back(int(ds.FieldByName(QStringLiteral("N"))->AsInteger()));
        EXPECT_EQ(shown, std::vector<int>(model.begin(), model.end()));
    }
}

// A long run of inserts spreads out the keys of the records around it; a version taken back by an
// undo must come back at its place all the same, and later inserts still land where they go.
TEST(InsertOrder, UndoAfterTheKeysWereSpreadOutKeepsTheNaturalOrder)
{
    TovClient ds;
    ds.AddField(QStringLiteral("N"), TFieldType::ftInteger);
    ds.CreateDataSet();
    TField *n = ds.FieldByName(QStringLiteral("N"));
    for (int i = 1; i <= 20; ++i) {
        ds.Append();
        n->SetAsInteger(i * 10000);
        ds.Post();
    }
    ASSERT_TRUE(ds.Locate(QStringLiteral("N"), 100000));
    ds.Edit();
    n->SetAsInteger(100001);
    ds.Post();
    // Just before the record before the edited one: before the newest record or back before the
    // one it went before, at random.
    ASSERT_TRUE(ds.Locate(QStringLiteral("N"), 90000));
    QRandomGenerator random(7);
    for (int i = 1; i <= 3000; ++i) {
        const int anchor = n->AsInteger();
        ds.Insert();
        n->SetAsInteger(i);
        ds.Post();
        if (random.bounded(2) == 0) {
            ASSERT_TRUE(ds.Locate(QStringLiteral("N"), anchor));
        }
    }
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(ds.UndoLastChange(false));
    ASSERT_TRUE(ds.UndoLastChange(false));   // the edit
    ASSERT_TRUE(ds.Locate(QStringLiteral("N"), 110000));
    ds.Insert();
    n->SetAsInteger(105000);
    ds.Post();
    std::vector<int> shown;
    for (ds.First(); !ds.Eof(); ds.Next())
        shown.push_back(int(n->AsInteger()));
    std::vector<int> expected;
    for (int i = 1; i <= 20; ++i) {
        if (i == 11)
            expected.push_back(105000);
        expected.push_back(i * 10000);
    }
    EXPECT_EQ(shown, expected);
}

// The view's block sequence against a plain vector: runs of inserts at the front, anywhere, and
// in order through partitionPoint, with erases between, so that the starts of the blocks are
// left stale and then needed again at every kind of position.
TEST(InsertOrder, RecordSequenceAgreesWithAPlainVectorUnderEveryKindOfEdit)
{
    std::vector<std::unique_ptr<TRecord>> pool;
    for (int i = 0; i < 30000; ++i)
        pool.push_back(TRecord::Make(0));
    for (int pattern = 0; pattern < 3; ++pattern) {
        SCOPED_TRACE(pattern);
        TRecordSeq seq;
        std::vector<TRecord *> model;
        QRandomGenerator random(pattern);
        std::size_t next = 0;
        for (int step = 0; step < 9000; ++step) {
            const auto bounded = [&](std::size_t n) { return std::size_t(random.bounded(quint32(n))); };
            if (!model.empty() && bounded(4) == 0) {
                const std::size_t pos = bounded(model.size());
                seq.erase(pos);
                model.erase(model.begin() + std::ptrdiff_t(pos));
            } else if (pattern == 2) {
                TRecord *record = pool[bounded(pool.size())].get();
                const auto before = [record](const TRecord *r) { return r < record; };
                const std::size_t pos = seq.partitionPoint(before);
                ASSERT_EQ(pos, std::size_t(std::partition_point(model.begin(), model.end(), before) - model.begin()));
                seq.insert(pos, record);
                model.insert(model.begin() + std::ptrdiff_t(pos), record);
            } else {
                const std::size_t pos = pattern == 0 ? bounded(std::min<std::size_t>(3, model.size() + 1))
                                                     : bounded(model.size() + 1);
                TRecord *record = pool[next++ % pool.size()].get();
                seq.insert(pos, record);
                model.insert(model.begin() + std::ptrdiff_t(pos), record);
            }
            ASSERT_EQ(seq.size(), model.size());
            if (!model.empty()) {
                const std::size_t pos = bounded(model.size());
                ASSERT_EQ(seq[pos], model[pos]) << "step " << step << ", position " << pos;
                if (step % 7 == 0) {
                    seq.set(pos, pool[pool.size() - 1 - pos].get());
                    model[pos] = pool[pool.size() - 1 - pos].get();
                    if (pattern == 2)   // keep it in order for the searches
                        std::sort(model.begin(), model.end()), seq.assign(model);
                }
            }
            if (step % 1000 == 999) {
                std::vector<TRecord *> walked;
                for (TRecord *record : seq)
                    walked.push_back(record);
                ASSERT_EQ(walked, model);
                ASSERT_EQ(seq.back(), model.back());
                const TRecord *middle = model[model.size() / 2];
                ASSERT_EQ(seq.find(middle), std::size_t(std::find(model.begin(), model.end(), middle) - model.begin()));
            }
        }
    }
}

} // namespace

// Posts under an index and a filter against a model: every edit, whether it keeps the record
// between its neighbours, moves it, ties it with others or hides it, and every insert in or out
// of order, leaves the view sorted by the index with ties in natural order, and the cursor on the
// posted record while the filter shows it.
TEST(InsertOrder, PostsUnderAnIndexKeepTheViewInOrder)
{
    for (const bool logChanges : {false, true}) {
        SCOPED_TRACE(logChanges);
        TovClient ds;
        ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
        ds.AddField(QStringLiteral("K"), TFieldType::ftString, 4);
        ds.SetIndexFieldNames(QStringLiteral("K"));
        ds.CreateDataSet();
        ds.SetLogChanges(logChanges);
        ds.SetFilter(QStringLiteral("K <> 'x'"));
        ds.SetFiltered(true);
        TField *id = ds.FieldByName(QStringLiteral("ID"));
        TField *k = ds.FieldByName(QStringLiteral("K"));
        std::vector<QString> model;   // K by ID, in natural (insert) order
        QRandomGenerator random(7);
        const auto key = [&] { return QString(QChar(u"abcdx"[random.bounded(5)])); };
        for (int step = 0; step < 1500; ++step) {
            const bool insert = model.empty() || ds.Eof() || random.bounded(3) == 0;
            const int target = insert ? int(model.size()) : int(id->AsInteger());
            if (insert) {
                ds.Append();
                id->SetAsInteger(target);
                model.emplace_back();
            } else
                ds.Edit();
            model[std::size_t(target)] = key();
            k->SetAsString(model[std::size_t(target)]);
            ds.Post();
            std::vector<int> expected;
            for (int i = 0; i < int(model.size()); ++i)
                if (model[std::size_t(i)] != u"x")
                    expected.push_back(i);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int a, int b) { return model[std::size_t(a)] < model[std::size_t(b)]; });
            if (model[std::size_t(target)] != u"x") {
                ASSERT_EQ(id->AsInteger(), target) << "step " << step;
            }
            const int at = ds.RecNo();
            std::vector<int> shown;
            for (ds.First(); !ds.Eof(); ds.Next())
                shown.push_back(int(id->AsInteger()));
            ASSERT_EQ(shown, expected) << "step " << step;
            if (!shown.empty())
                ds.SetRecNo(random.bounded(2) ? std::max(at, 1) : int(random.bounded(quint32(shown.size()))) + 1);
        }
    }
}
