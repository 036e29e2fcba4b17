// Inserts go before the current record whatever the pattern of a long run of them: before the
// record inserted last, before the same record again, or mixed, as an import into a searched view.
#include "ovClientU.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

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
            if (back)
                ASSERT_TRUE(ds.Locate(QStringLiteral("N"), anchor));
            else
                current = inserted;
        }
        std::vector<int> shown;
        for (ds.First(); !ds.Eof(); ds.Next())
            shown.push_back(int(ds.FieldByName(QStringLiteral("N"))->AsInteger()));
        EXPECT_EQ(shown, std::vector<int>(model.begin(), model.end()));
    }
}

} // namespace
