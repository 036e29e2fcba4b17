/*
 * Turns the search dialog's per-field criteria into a filter expression for a TovClient and puts
 * it in force. FilterText visits each criterion that is set, builds a TermBuilder for its field
 * and joins the fields' expressions with "and", so every field must match. ApplyFilterCriteria
 * hands that text and the case switch to the dataset. TermBuilder picks numeric bands or quoted
 * text comparisons by the field's value kind, and reads numbers with the decimal separator the
 * caller passes.
 */
#include "FilterCriteria.h"

#include "Errors.h"
#include "SupplCatalogue.h"
#include "ovClientU.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Numbers closer than this are equal.
constexpr double kTolerance = 0.0001;

// Integer, unsigned, float and decimal fields compare as numbers within kTolerance; every other
// kind, dates included, compares as quoted text.
bool isNumberField(const TField &field)
{
    const TValueKind kind = valueKind(field.DataType());
    return kind == TValueKind::Integer || kind == TValueKind::Unsigned || kind == TValueKind::Float
        || kind == TValueKind::Decimal;
}

// A literal of the filter language: quotes doubled, so that a value can never end the string.
QString quoted(const QString &text)
{
    QString inner = text;
    // Example: O'Neil becomes 'O''Neil'.
    inner.replace(u'\'', u"''"_s);
    return u'\'' + inner + u'\'';
}

QString numberText(double value)
{
    // Seventeen significant digits are enough for any double to read back unchanged, so a bound is
    // written without rounding.
    return QString::number(value, 'g', 17);
}

// Writes the filter terms for one field. It keeps a reference to the field, which must outlive it,
// as it does inside FilterText's loop.
class TermBuilder {
public:
    TermBuilder(const TField &field, QChar decimalSeparator)
        : m_field(field), m_name(u'[' + field.FieldName() + u']'), m_number(isNumberField(field)),
          m_decimalSeparator(decimalSeparator)
    {
    }

    // "a or b and c": the words split the value into terms, "and" binding closer.
    QString value(const QString &text, TMatchType match) const
    {
        // The words need whitespace on both sides, so "orange" or "band" stay whole, but a value
        // that itself contains " and " or " or " is split all the same. Example: "a or b and c"
        // with the default match gives ([F] like 'a%' or ([F] like 'b%' and [F] like 'c%')).
        static const QRegularExpression orWord(u"\\s+or\\s+"_s, QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression andWord(u"\\s+and\\s+"_s, QRegularExpression::CaseInsensitiveOption);
        QStringList alternatives;
        for (const QString &alternative : text.split(orWord)) {
            QStringList all;
            for (const QString &term : alternative.split(andWord))
                all << one(term, match);
            alternatives << (all.size() == 1 ? all.front() : u'(' + all.join(u" and "_s) + u')');
        }
        return alternatives.size() == 1 ? alternatives.front() : u'(' + alternatives.join(u" or "_s) + u')';
    }

    // IsSet keeps both ends from being empty here. Numeric ends widen by kTolerance: from "3" to
    // "7" gives the bounds 3 − 0.0001 and 7 + 0.0001. Text ends compare as strings.
    QString range(const QString &from, const QString &to) const
    {
        QStringList ends;
        if (!from.isEmpty())
            ends << m_name + u" >= "_s + (m_number ? numberText(number(from) - kTolerance) : quoted(from));
        if (!to.isEmpty())
            ends << m_name + u" <= "_s + (m_number ? numberText(number(to) + kTolerance) : quoted(to));
        return ends.size() == 1 ? ends.front() : u'(' + ends.join(u" and "_s) + u')';
    }

private:
    QString one(const QString &term, TMatchType match) const
    {
        if (term.trimmed().compare(u"null"_s, Qt::CaseInsensitive) == 0) {
            // An imported empty text is empty, not null; the user means both.
            return m_number ? m_name + u" is null"_s
                            : u'(' + m_name + u" is null or "_s + m_name + u" = ''"_s + u')';
        }
        // For numeric fields the match type plays no part: "5" matches from 5 − 0.0001 to 5 +
        // 0.0001.
        if (m_number) {
            const double v = number(term);
            return u'(' + m_name + u" >= "_s + numberText(v - kTolerance) + u" and "_s + m_name + u" <= "_s
                + numberText(v + kTolerance) + u')';
        }
        // mtAnywhere falls through to the pattern with '%' on both sides below.
        switch (match) {
        case TMatchType::mtExact:
            return m_name + u" = "_s + quoted(term);
        case TMatchType::mtStart:
            // The '%' is added before quoting, so it stays a wildcard, and so does any '%' the
            // user typed.
            return m_name + u" like "_s + quoted(term + u'%');
        case TMatchType::mtAnywhere:
            break;
        }
        return m_name + u" like "_s + quoted(u'%' + term + u'%');
    }

    // The term is trimmed first. A single term that does not read in the regional form raises
    // EDatabaseError, so no filter text is produced at all.
    double number(const QString &text) const
    {
        const std::optional<double> v = ReadRegionalNumber(text.trimmed(), m_decimalSeparator);
        if (!v)
            throw EDatabaseError(u"Η τιμή «%1» του πεδίου «%2» δεν είναι αριθμός."_s.arg(text, m_field.DisplayName()));
        return *v;
    }

    const TField &m_field;
    QString m_name;
    bool m_number;
    QChar m_decimalSeparator;
};

} // namespace

// A range counts when either end is given; a value criterion counts only when its text is not
// empty, even with NonMatching set.
bool TFieldCriterion::IsSet() const
{
    return ByRange ? !MinValue.isEmpty() || !MaxValue.isEmpty() : !Value.isEmpty();
}

// Names match without regard to case, so "Price" and "PRICE" share one criterion. A new one goes
// at the end, keeping the order in which fields were first given.
TFieldCriterion &TFilterCriteria::Of(const QString &fieldName)
{
    for (TFieldCriterion &c : Fields)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    TFieldCriterion &added = Fields.emplace_back();
    added.FieldName = fieldName;
    return added;
}

// The pointer points into Fields and stays valid only until Of adds a criterion or Clear runs.
const TFieldCriterion *TFilterCriteria::Find(const QString &fieldName) const
{
    for (const TFieldCriterion &c : Fields)
        if (c.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool TFilterCriteria::IsEmpty() const
{
    for (const TFieldCriterion &c : Fields)
        if (c.IsSet())
            return false;
    return true;
}

// Criteria not set are skipped; an empty result means no field had one.
QString FilterText(const TovClient &dataSet, const TFilterCriteria &criteria, QChar decimalSeparator)
{
    QStringList parts;
    for (const TFieldCriterion &c : criteria.Fields) {
        if (!c.IsSet())
            continue;
        const TermBuilder build(*dataSet.FieldByName(c.FieldName), decimalSeparator);
        QString part = c.ByRange ? build.range(c.MinValue, c.MaxValue) : build.value(c.Value, c.Match);
        // NonMatching negates the whole field expression. It is wrapped when it does not already
        // open with a parenthesis: [F] like 'a%' becomes not ([F] like 'a%').
        if (c.NonMatching)
            part = u"not "_s + (part.startsWith(u'(') ? part : u'(' + part + u')');
        parts << part;
    }
    return parts.join(u" and "_s);
}

void ApplyFilterCriteria(TovClient &dataSet, const TFilterCriteria &criteria, QChar decimalSeparator)
{
    const QString text = FilterText(dataSet, criteria, decimalSeparator);
    if (text.isEmpty()) {
        // Without a filter in force the cursor stays where it is.
        if (dataSet.Filtered())
            dataSet.SetFiltered(false);
        dataSet.SetFilter(QString());
        return;
    }
    dataSet.FilterCaseInsensitive = !criteria.CaseSensitive;
    dataSet.SetFilter(text);
    dataSet.SetFiltered(true);   // also when only the case switch changed
}
