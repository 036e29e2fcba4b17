/*
 * Gives each test fresh data modules: they are created in SetUp and destroyed in TearDown, so no
 * dataset or module state passes between tests. The fixture keeps the two module globals as
 * pointers, counts offer-change callbacks and collects shown messages. The helpers set and read
 * fields of the current record by name.
 */
#pragma once

// Fresh data modules per test, and small helpers to fill datasets by field name.

#include "BriefData.h"
#include "DataModules.h"
#include "uDmPromLookup.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <ostream>
#include <utility>

// Lets gtest print a QString in quotes as UTF-8 when an expectation fails.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace Qt::StringLiterals;

using FieldValues = std::initializer_list<std::pair<QString, QVariant>>;

inline void setFields(TovClient &ds, FieldValues values)
{
    // Values are set in the order given, on the current record.
    for (const auto &[name, value] : values)
        ds.FieldByName(name)->SetAsVariant(value);
}

// Appends one record and posts it.
inline void appendRecord(TovClient &ds, FieldValues values)
{
    ds.Append();
    setFields(ds, values);
    ds.Post();
}

inline QVariant value(TovClient &ds, const QString &field)
{
    return ds.FieldByName(field)->AsVariant();
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateDataModules();
        brief = DmBrief;
        lookup = dmPromLookup;
        // Both handlers capture this, so a test can read offerChanges and messages after acting on
        // the model.
        brief->OnOfferChanged = [this] { ++offerChanges; };
        brief->OnShowMessage = [this](const QString &text) { messages << text; };
    }
    void TearDown() override { DestroyDataModules(); }

    TDmBrief *brief = nullptr;
    TdmPromLookup *lookup = nullptr;
    int offerChanges = 0;
    QStringList messages;
};
