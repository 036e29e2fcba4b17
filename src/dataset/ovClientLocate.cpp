// The dataset: key search, Locate and Lookup.
#include "ovClientU.h"

#include "ovClientInternal.h"
#include "FilterExpr.h"
#include "TextOrder.h"

#include <algorithm>

using namespace ovclient;

namespace {

// The values to look for, one per key field: a single field takes a lone value or a list's first.
QVariantList keyValueList(const QVariant &keyValues, std::size_t fieldCount)
{
    if (fieldCount != 1)
        return keyValues.toList();
    return {keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList().value(0) : keyValues};
}

} // namespace

// Starts key entry. It remembers the state that GotoKey and Locate's error path go back to, and it
// gives each field an empty key slot with a cleared flag, so values from an earlier key do not
// carry over. It needs an active dataset in browse mode.
void TovClient::SetKey()
{
    checkActive();
    CheckBrowseMode();
    m_stateBeforeKey = m_state;
    m_keyBuffer.assign(m_fields.size(), QVariant());
    m_keyAssigned.assign(m_fields.size(), false);
    m_state = TDataSetState::dsSetKey;
}

bool TovClient::GotoKey()
{
    checkActive();
    // The key state is left here whether or not the search then finds a record.
    if (m_state == TDataSetState::dsSetKey)
        m_state = m_stateBeforeKey;
    // The key is the leading index fields that were given a value.
    std::size_t count = 0;
    // Counts only the leading order fields that have a key value and stops at the first one
    // without. With order (A, B, C) and values for A and C, the key is A alone. The size check
    // covers a buffer that SetKey never set up.
    while (count < m_orderFields.size() && m_keyAssigned.size() > static_cast<std::size_t>(m_orderFields[count]->m_index)
           && m_keyAssigned[static_cast<std::size_t>(m_orderFields[count]->m_index)])
        ++count;
    // No order, or no value for the first order field, means there is nothing to search by.
    if (count == 0)
        return false;
    // The search goes by the same sort keys as the order, computed once for the wanted values.
    std::vector<QString> wantedKeys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const QVariant &y = m_keyBuffer[static_cast<std::size_t>(m_orderFields[i]->m_index)];
        // Text sort keys are computed only for non-null wanted values, because nulls are settled
        // by the null rule in cmpKey.
        if (m_orderText[i] && !y.isNull())
            wantedKeys[i] = textOrderKey(storedText(y));
    }
    // Gives a negative, zero or positive result as record r sorts before, level with or after the
    // wanted key under the view's order, comparing one order field at a time over the first count
    // fields.
    const auto cmpKey = [&](const TRecord *r) {
        for (std::size_t i = 0; i < count; ++i) {
            const TField *f = m_orderFields[i];
            const QVariant x = r->values[static_cast<std::size_t>(f->m_storeIndex)].toVariant();
            const QVariant &y = m_keyBuffer[static_cast<std::size_t>(f->m_index)];
            int c;
            // A null sorts before any value, and two nulls are equal.
            if (x.isNull() || y.isNull())
                c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
            else if (m_orderText[i])
                c = compareOrderText(i, orderKey(r, i), x, wantedKeys[i], y);
            else
                c = compareFieldValues(x, y, m_orderCaseInsensitive[i]);
            // A descending field flips the result so that it agrees with the direction in which
            // the view is sorted.
            if (m_orderDescending[i])
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    };
    // Binary search, which requires m_view to be sorted consistently with cmpKey. partitionPoint
    // gives the first record that does not sort before the key, which is the first match if there
    // is one.
    const std::size_t at = m_view.partitionPoint([&](const TRecord *r) { return cmpKey(r) < 0; });
    // A key shorter than the order matches the first of the records that share those leading
    // values.
    if (at == m_view.size() || cmpKey(m_view[at]) != 0)
        return false;
    const int pos = static_cast<int>(at);
    // eof and bof are cleared because the cursor now stands on a real record.
    doScrollEvents([&] {
        moveCursorTo(pos);
        m_eof = m_bof = false;
    });
    return true;
}

bool TovClient::locateScan(const std::vector<TField *> &fields, const QVariantList &values, TLocateOptions options, int *position)
{
    // This is a linear scan of the view from its first record, and it leaves the cursor where it
    // is.
    const bool ci = (options & loCaseInsensitive) != 0;
    const bool partial = (options & loPartialKey) != 0;
    std::vector<QVariant> wanted;
    for (std::size_t i = 0; i < fields.size(); ++i)
        wanted.push_back(fields[i]->Convert(values.value(static_cast<qsizetype>(i))));
    std::vector<QVariant> calc;
    for (std::size_t p = 0; p < m_view.size(); ++p) {
        TRecord *r = m_view[p];
        // Calculated values are computed at most once per record, and only when an unstored field
        // is one of the keys.
        bool calcDone = false;
        bool all = true;
        for (std::size_t i = 0; i < fields.size() && all; ++i) {
            const TField *f = fields[i];
            QVariant v;
            if (f->m_storeIndex >= 0)
                v = r->values[static_cast<std::size_t>(f->m_storeIndex)].toVariant();
            else {
                if (!calcDone) {
                    computeCalcFields(r, calc);
                    calcDone = true;
                }
                // Lookup fields are resolved through lookupValue with the record's calculated
                // values. Other unstored fields are read from calc at their m_calcIndex.
                v = f->m_kind == TFieldKind::fkLookup ? lookupValue(f, r, &calc)
                                                      : calc[static_cast<std::size_t>(f->m_calcIndex)];
            }
            const QVariant &w = wanted[i];
            // A null matches only a null.
            if (v.isNull() || w.isNull()) {
                all = v.isNull() && w.isNull();
            } else if (v.typeId() == QMetaType::QString) {
                const QString a = v.toString();
                const QString b = w.toString();
                const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // Only strings honour loPartialKey, as a prefix test. For example, "Ath" matches
                // "Athens". Values of other types must be equal.
                all = partial ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else {
                all = compareFieldValues(v, w, ci) == 0;
            }
        }
        if (all) {
            *position = static_cast<int>(p);
            return true;
        }
    }
    return false;
}

// Moves to the first record matching the key and reports whether one was found. When the current
// field-name order or a suitable index starts with the key fields, it uses GotoKey's binary search
// under that order. Otherwise, and for partial keys, it scans the view.
bool TovClient::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const QStringList names = splitFieldNames(keyFields);
    std::vector<TField *> fields;
    for (const QString &n : names)
        fields.push_back(FieldByName(n));
    const QVariantList values = keyValueList(keyValues, fields.size());

    const auto plainLocate = [&]() {
        int pos = -1;
        if (!locateScan(fields, values, options, &pos))
            return false;
        doScrollEvents([&] {
            moveCursorTo(pos);
            m_eof = m_bof = false;
        });
        return true;
    };
    // GotoKey compares whole values only, so a partial key always takes the scan.
    if (options & loPartialKey)
        return plainLocate();

    // Compares names without regard to case. With index fields [A, B] and key [A], the result is
    // true when exact is false and false when exact is true.
    const auto sameNames = [](const QStringList &index, const QStringList &key, bool exact) {
        if (index.size() < key.size() || (exact && index.size() != key.size()))
            return false;
        for (qsizetype i = 0; i < key.size(); ++i)
            if (index[i].compare(key[i], Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    // The current order is used only when it was given as field names and the key fields lead it.
    const bool currentUsable = !m_indexFieldNames.isEmpty() && sameNames(splitFieldNames(m_indexFieldNames), names, false);
    const TIndexDef *found = nullptr;
    if (!currentUsable) {
        // An index qualifies only when it is ascending and not an expression. For a
        // case-insensitive locate, the index must be case-insensitive too.
        const auto qualifies = [&](const TIndexDef &d) {
            if (d.Options & (ixDescending | ixExpression))
                return false;
            if ((options & loCaseInsensitive) && !(d.Options & ixCaseInsensitive))
                return false;
            return true;
        };
        // The first pass looks for an index with exactly the key fields. The second pass accepts
        // an index whose leading fields are the key fields.
        for (const TIndexDef &d : IndexDefs)
            if (qualifies(d) && sameNames(splitFieldNames(d.Fields), names, true)) {
                found = &d;
                break;
            }
        if (!found)
            for (const TIndexDef &d : IndexDefs)
                if (qualifies(d) && sameNames(splitFieldNames(d.Fields), names, false)) {
                    found = &d;
                    break;
                }
        if (!found)
            return plainLocate();
    }

    const QString savedIndexName = m_indexName;
    const QString savedFieldNames = m_indexFieldNames;
    // Puts back the order that was in force before: the field names if there were any, otherwise
    // the index name. It does nothing unless an index was switched to.
    const auto restore = [&]() {
        if (!found)
            return;
        if (!savedFieldNames.isEmpty())
            SetIndexFieldNames(savedFieldNames);
        else
            SetIndexName(savedIndexName);
    };
    bool result = false;
    try {
        if (found)
            SetIndexName(found->Name);
        SetKey();
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i]->SetAsVariant(values.value(static_cast<qsizetype>(i)));
        result = GotoKey();
    } catch (...) {
        // On any error, the key state is left and the order restored before the exception goes on,
        // so the dataset is not stuck in dsSetKey or under the borrowed index.
        if (m_state == TDataSetState::dsSetKey)
            m_state = m_stateBeforeKey;
        restore();
        throw;
    }
    restore();
    return result;
}

// Returns the values of resultFields from the first matching record without moving the cursor. It
// always scans with whole, case-sensitive values. An inactive dataset or no match gives an invalid
// QVariant.
QVariant TovClient::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!Active())
        return {};
    const QStringList names = splitFieldNames(keyFields);
    std::vector<TField *> fields;
    for (const QString &n : names)
        fields.push_back(FieldByName(n));
    const QVariantList values = keyValueList(keyValues, fields.size());
    int pos = -1;
    if (!locateScan(fields, values, 0, &pos))
        return {};
    TRecord *r = m_view[static_cast<std::size_t>(pos)];
    std::vector<QVariant> calc;
    computeCalcFields(r, calc);
    QVariantList out;
    for (const QString &n : splitFieldNames(resultFields)) {
        const TField *f = FieldByName(n);
        if (f->m_storeIndex >= 0)
            out << r->values[static_cast<std::size_t>(f->m_storeIndex)].toVariant();
        else if (f->m_kind == TFieldKind::fkLookup)
            out << lookupValue(f, r, &calc);
        else
            out << calc.at(static_cast<std::size_t>(f->m_calcIndex));
    }
    // One result field gives its value alone. Several give a list in resultFields order.
    return out.size() == 1 ? out.first() : QVariant(out);
}
