#pragma once

// What the search dialog collects, per field, and the dataset filter it becomes. A value may hold
// several terms joined by the words "and" and "or"; the word "null" stands for an empty value.
// Text compares by LIKE with "%" as the wildcard, numbers within 0.0001.

#include <QChar>
#include <QString>

#include <vector>

class TovClient;

enum class TMatchType { mtExact, mtStart, mtAnywhere };

struct TFieldCriterion {
    QString FieldName;
    bool ByRange = false;
    // By value.
    QString Value;
    TMatchType Match = TMatchType::mtStart;
    bool NonMatching = false;   // the records that do not match
    // By range; either end may be empty.
    QString MinValue;
    QString MaxValue;

    bool IsSet() const;
};

struct TFilterCriteria {
    std::vector<TFieldCriterion> Fields;   // in the order the user first gave them
    bool CaseSensitive = false;

    // The criterion of a field, added (with the default match) when there is none yet.
    TFieldCriterion &Of(const QString &fieldName);
    const TFieldCriterion *Find(const QString &fieldName) const;
    bool IsEmpty() const;
    void Clear() { Fields.clear(); }
};

// The filter text for the criteria (empty when none is set). Raises EDatabaseError, in Greek, on
// a number that does not read in the regional form or on an unknown field.
QString FilterText(const TovClient &dataSet, const TFilterCriteria &criteria, QChar decimalSeparator);

// Puts the criteria in force on the dataset; without criteria the dataset is not filtered.
void ApplyFilterCriteria(TovClient &dataSet, const TFilterCriteria &criteria, QChar decimalSeparator);
