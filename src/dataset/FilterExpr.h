#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TField;

// A parsed filter text: comparisons (= <> < > <= >=), and, or, not, parentheses, is [not] null,
// [not] like with % and _ as wildcards, in (...), numbers, quoted strings, field names (optionally
// in square brackets) matched without regard to letter case. A comparison with a null side is
// false, as in the platform's filters.
class FilterExpression {
public:
    using Resolver = std::function<TField *(const QString &name)>;   // raises for an unknown name
    using Reader = std::function<QVariant(const TField *field)>;

    // Raises EDatabaseError on a syntax error or an unknown field.
    FilterExpression(const QString &text, const Resolver &resolve);
    ~FilterExpression();

    bool matches(const Reader &read, bool caseInsensitive) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

// Compares two non-null values of the same field (numbers numerically, text by text, dates by time).
int compareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive);
// SQL LIKE with % (any run) and _ (any one character).
bool likeMatch(const QString &text, const QString &pattern, bool caseInsensitive);
