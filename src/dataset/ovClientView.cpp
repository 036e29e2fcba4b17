// The dataset: records in natural order, the index order and the filtered view.
#include "ovClientU.h"

#include "ovClientInternal.h"
#include "FilterExpr.h"
#include "TextOrder.h"

#include <algorithm>

using namespace ovclient;

std::unique_ptr<TRecord> TRecord::Make(std::size_t count)
{
    void *block = ::operator new(sizeof(TRecord) + count * sizeof(TRecordValue));
    auto *record = ::new (block) TRecord(count);
    std::uninitialized_value_construct_n(record->values.begin(), count);
    return std::unique_ptr<TRecord>(record);
}

std::unique_ptr<TRecord> TRecord::Copy(const TRecord &other)
{
    void *block = ::operator new(sizeof(TRecord) + other.values.size() * sizeof(TRecordValue));
    auto *record = ::new (block) TRecord(0);
    std::unique_ptr<TRecord> owned(record);
    std::uninitialized_copy(other.values.begin(), other.values.end(), record->values.begin());
    record->values.m_count = quint32(other.values.size());
    record->assigned = other.assigned;
    record->order = other.order;
    record->replaced = other.replaced;
    record->state = other.state;
    return owned;
}

TRecord::~TRecord()
{
    std::destroy(values.begin(), values.end());
}

TRecord *TovClient::newRecord() const
{
    TRecord *r = TRecord::Make(static_cast<std::size_t>(m_storedCount)).release();
    r->assigned.assign(static_cast<std::size_t>(m_storedCount), false);
    return r;
}

TRecord *TovClient::activeRecord() const
{
    if (m_state == TDataSetState::dsCalcFields && m_calcRecord)
        return m_calcRecord;
    if ((m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) && m_buffer)
        return m_buffer.get();
    if (m_cur >= 0 && m_cur < static_cast<int>(m_view.size()))
        return m_view[static_cast<std::size_t>(m_cur)];
    return nullptr;
}

void TovClient::resolveOrder()
{
    m_orderFields.clear();
    m_orderDescending.clear();
    m_orderCaseInsensitive.clear();
    m_orderText.clear();
    ++m_orderStamp;
    if (!Active())
        return;
    QString fields;
    QStringList desc;
    QStringList caseIns;
    TIndexOptions options = 0;
    if (!m_indexFieldNames.isEmpty()) {
        fields = m_indexFieldNames;
    } else if (!m_indexName.isEmpty()) {
        const auto it = std::find_if(IndexDefs.begin(), IndexDefs.end(), [&](const TIndexDef &d) {
            return d.Name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (it == IndexDefs.end())
            raise(QStringLiteral("Το ευρετήριο '%1' δεν βρέθηκε").arg(m_indexName));
        fields = it->Fields;
        options = it->Options;
        desc = splitFieldNames(it->DescFields);
        caseIns = splitFieldNames(it->CaseInsFields);
    }
    for (const QString &name : splitFieldNames(fields)) {
        TField *f = FieldByName(name);
        m_orderFields.push_back(f);
        const auto listed = [&](const QStringList &l) {
            return std::any_of(l.begin(), l.end(), [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        };
        m_orderDescending.push_back((options & ixDescending) != 0 || listed(desc));
        m_orderCaseInsensitive.push_back((options & ixCaseInsensitive) != 0 || listed(caseIns));
        m_orderText.push_back(f->m_storeIndex >= 0 && valueKind(f->m_type) == TValueKind::Text);
    }
}

const QString &TovClient::orderKey(const TRecord *record, std::size_t orderField) const
{
    if (record->orderKeyStamp != m_orderStamp) {
        record->orderKeys = std::make_unique<QString[]>(m_orderFields.size());
        for (std::size_t i = 0; i < m_orderFields.size(); ++i) {
            const TRecordValue &v = record->values[static_cast<std::size_t>(m_orderFields[i]->m_storeIndex)];
            if (m_orderText[i] && v.isValid())
                record->orderKeys[i] = textOrderKey(storedText(v.toVariant()));
        }
        record->orderKeyStamp = m_orderStamp;
    }
    return record->orderKeys[orderField];
}

int TovClient::compareOrderText(std::size_t orderField, const QString &keyA, const QVariant &a,
                                const QString &keyB, const QVariant &b) const
{
    const int c = QString::compare(keyA, keyB, Qt::CaseSensitive);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return compareTextTies(storedText(a), storedText(b), m_orderCaseInsensitive[orderField]);
}

int TovClient::compareRecords(const TRecord *a, const TRecord *b) const
{
    for (std::size_t i = 0; i < m_orderFields.size(); ++i) {
        const TField *f = m_orderFields[i];
        int c = 0;
        if (f->m_storeIndex >= 0) {
            // Stored nulls are always invalid values, which is cheaper to test than isNull().
            const TRecordValue &x = a->values[static_cast<std::size_t>(f->m_storeIndex)];
            const TRecordValue &y = b->values[static_cast<std::size_t>(f->m_storeIndex)];
            qint64 p = 0, q = 0;
            if (!x.isValid() || !y.isValid()) {
                c = x.isValid() == y.isValid() ? 0 : (x.isValid() ? 1 : -1);
            } else if (x.integer(p) && y.integer(q)) {   // keys and ordinals: no QVariant needed
                c = p < q ? -1 : p > q ? 1 : 0;
            } else if (m_orderText[i]) {
                c = compareOrderText(i, orderKey(a, i), x.toVariant(), orderKey(b, i), y.toVariant());
            } else {
                c = compareFieldValues(x.toVariant(), y.toVariant(), m_orderCaseInsensitive[i]);
            }
        }
        if (c != 0)
            return m_orderDescending[i] ? -c : c;
    }
    return a->order < b->order ? -1 : a->order > b->order ? 1 : 0;
}

struct TovClient::ViewLess {
    const TovClient *ds;
    bool operator()(const TRecord *a, const TRecord *b) const { return ds->compareRecords(a, b) < 0; }
};

bool TovClient::passesFilter(const TRecord *record)
{
    if (!m_filtered || !m_filter)
        return true;
    std::vector<QVariant> calc;
    bool calcDone = false;
    return m_filter->matches([&](const TField *f) -> QVariant {
        if (f->m_storeIndex >= 0)
            return record->values[static_cast<std::size_t>(f->m_storeIndex)].toVariant();
        if (f->m_kind == TFieldKind::fkLookup)
            return lookupValue(f, record, nullptr);
        if (!calcDone) {
            computeCalcFields(const_cast<TRecord *>(record), calc);
            calcDone = true;
        }
        return f->m_calcIndex >= 0 && f->m_calcIndex < static_cast<int>(calc.size())
            ? calc[static_cast<std::size_t>(f->m_calcIndex)] : QVariant();
    }, FilterCaseInsensitive);
}

void TovClient::buildView()
{
    std::vector<TRecord *> view;
    view.reserve(m_all.size());
    for (TRecord *r : m_all)
        if (passesFilter(r))
            view.push_back(r);
    // Records mostly arrive in index order already (files are written that way): one pass then
    // replaces the sort.
    if (!m_orderFields.empty() && !std::is_sorted(view.begin(), view.end(), ViewLess{this}))
        sortView(view);
    m_view.assign(std::move(view));
}

namespace {

// The first four characters of a text sort key packed so that comparing two packs as numbers
// orders them as the keys' starts; most comparisons of a sort end there, without touching the
// keys' characters.
quint64 keyPrefix(QStringView key)
{
    quint64 prefix = 0;
    for (qsizetype i = 0; i < 4; ++i)
        prefix = (prefix << 16) | (i < key.size() ? key[i].unicode() : 0);
    return prefix;
}

} // namespace

// Sorts records by the index order. A leading whole-number or text field is compared from a copy
// of its values (or sort keys) taken once, the rest of the order only on ties.
void TovClient::sortView(std::vector<TRecord *> &view) const
{
    const TField *first = m_orderFields.front();
    if (first->m_storeIndex >= 0 && m_orderText.front() && sortViewByText(view))
        return;
    if (first->m_storeIndex < 0 || valueKind(first->m_type) != TValueKind::Integer) {
        std::sort(view.begin(), view.end(), ViewLess{this});
        return;
    }
    struct Item {
        qint64 key;
        bool valid;
        TRecord *record;
    };
    std::vector<Item> items;
    items.reserve(view.size());
    for (TRecord *r : view) {
        const TRecordValue &v = r->values[static_cast<std::size_t>(first->m_storeIndex)];
        const bool valid = v.isValid();
        if (valid && v.typeId() != QMetaType::LongLong) {
            std::sort(view.begin(), view.end(), ViewLess{this});
            return;
        }
        items.push_back({valid ? v.toVariant().toLongLong() : 0, valid, r});
    }
    const bool descending = m_orderDescending.front();
    const bool single = m_orderFields.size() == 1;
    // The view comes in natural order, so a stable sort leaves ties of a one-field order in it.
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        // Nulls first, as compareRecords has it; a descending order turns that round too.
        const int c = a.valid != b.valid ? (a.valid ? 1 : -1) : a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return !single && compareRecords(a.record, b.record) < 0;
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        view[i] = items[i].record;
}

// The sort of a view led by a text field; false (view untouched) when a value is not stored as
// text, which the general comparison then handles.
bool TovClient::sortViewByText(std::vector<TRecord *> &view) const
{
    const std::size_t storeIndex = static_cast<std::size_t>(m_orderFields.front()->m_storeIndex);
    struct Item {
        quint64 prefix;
        QStringView key;    // into the record's cached sort key
        QStringView text;   // into the stored value
        bool valid;
        TRecord *record;
    };
    std::vector<Item> items;
    items.reserve(view.size());
    for (TRecord *r : view) {
        const TRecordValue &v = r->values[storeIndex];
        if (!v.isValid()) {
            items.push_back({0, {}, {}, false, r});
            continue;
        }
        if (v.typeId() != QMetaType::QString)
            return false;
        const QString &key = orderKey(r, 0);
        items.push_back({keyPrefix(key), key, v.textView(), true, r});
    }
    const bool descending = m_orderDescending.front();
    const bool caseInsensitive = m_orderCaseInsensitive.front();
    const bool single = m_orderFields.size() == 1;
    const auto compare = [caseInsensitive](const Item &a, const Item &b) {
        if (a.valid != b.valid)   // nulls first, as compareRecords has it
            return a.valid ? 1 : -1;
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        if (!a.valid)
            return 0;
        const int c = a.key.compare(b.key);
        if (c != 0)
            return c < 0 ? -1 : 1;
        return compareTextTies(a.text, b.text, caseInsensitive);
    };
    // The view comes in natural order, so a stable sort leaves ties of a one-field order in it.
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        const int c = compare(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return !single && compareRecords(a.record, b.record) < 0;
    });
    for (std::size_t i = 0; i < items.size(); ++i)
        view[i] = items[i].record;
    return true;
}

int TovClient::placeInView(TRecord *record)
{
    if (!passesFilter(record))
        return -1;
    const ViewLess less{this};
    // Records are mostly posted in the order of the view (a read, a copy, components line by
    // line): one comparison with the last record places those.
    const std::size_t pos = m_view.empty() || !less(record, m_view.back())
                                ? m_view.size()
                                : m_view.partitionPoint([&](const TRecord *r) { return !less(record, r); });
    m_view.insert(pos, record);
    return static_cast<int>(pos);
}

int TovClient::replaceInView(std::size_t at, TRecord *record)
{
    // An edit seldom moves a record in the order: when it still sorts between its neighbours it
    // keeps its place.
    const ViewLess less{this};
    if (passesFilter(record) && (at == 0 || !less(record, m_view[at - 1]))
        && (at + 1 == m_view.size() || less(record, m_view[at + 1]))) {
        m_view.set(at, record);
        return static_cast<int>(at);
    }
    m_view.erase(at);
    return placeInView(record);
}

int TovClient::viewPosition(const TRecord *record) const
{
    const ViewLess less{this};
    const std::size_t pos = m_view.partitionPoint([&](const TRecord *r) { return less(r, record); });
    if (pos < m_view.size() && m_view[pos] == record)
        return static_cast<int>(pos);
    // The record's values changed since it was placed: fall back to a scan.
    const std::size_t found = m_view.find(record);
    return found == m_view.size() ? -1 : static_cast<int>(found);
}

void TovClient::removeFromView(TRecord *record)
{
    const int pos = viewPosition(record);
    if (pos >= 0)
        m_view.erase(static_cast<std::size_t>(pos));
}

// Spreads out the natural-order keys around position pos (the record there and the one before it)
// so that there is room between them. Only a neighbourhood is renumbered: the smallest window
// around pos whose records fit in the keys it spans at a gap of kMinGap or more, so that a long
// run of inserts in one place costs about the same per insert however large the dataset is.
void TovClient::spreadOrder(std::size_t pos)
{
    constexpr std::int64_t kMinGap = std::int64_t(1) << 12;
    const std::size_t n = m_all.size();
    for (std::size_t half = 8;; half *= 2) {
        const std::size_t a = pos > half ? pos - half : 0;
        const std::size_t b = std::min(n, pos + half);
        const auto count = static_cast<std::int64_t>(b - a);
        // Past either end of the dataset the keys are free.
        const std::int64_t low = a > 0 ? m_all[a - 1]->order : m_all[0]->order - count * kOrderGap;
        const std::int64_t high = b < n ? m_all[b]->order : m_all[n - 1]->order + count * kOrderGap;
        const std::int64_t gap = (high - low) / (count + 1);
        if (gap < kMinGap && (a > 0 || b < n))   // a window over everything always has room
            continue;
        const std::int64_t last = m_lastInsertOrder;
        std::int64_t key = low;
        for (std::size_t i = a; i < b; ++i) {
            TRecord *r = m_all[i];
            key += gap;
            if (r->order == last)
                m_lastInsertOrder = key;
            r->order = key;
        }
        return;
    }
}

// A natural-order key just before `next` (at the end when next is null), making room when needed.
std::int64_t TovClient::orderKeyBefore(const TRecord *next)
{
    // A run of inserts goes on from the record inserted last: before it (it is current after its
    // post) or just after it (it left a filtered view and the cursor came back to next). Such a run
    // keys in short steps away from that record, so that a long one (an import) seldom renumbers;
    // any other insert takes the middle of the room.
    constexpr std::int64_t kRunStep = std::int64_t(1) << 12;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!next)
            return m_lastInsertOrder = m_all.empty() ? kOrderGap : m_all.back()->order + kOrderGap;
        const std::size_t pos = naturalPosition(next->order);
        const std::int64_t hi = next->order;
        const std::int64_t lo = pos == 0 ? hi - 2 * kOrderGap : m_all[pos - 1]->order;
        const std::int64_t room = hi - lo;
        if (room >= 2) {
            std::int64_t key = lo + room / 2;
            if (room > 2 * kRunStep && hi == m_lastInsertOrder)
                key = hi - kRunStep;
            else if (room > 2 * kRunStep && lo == m_lastInsertOrder)
                key = lo + kRunStep;
            return m_lastInsertOrder = key;
        }
        spreadOrder(pos);
    }
    raise(QStringLiteral("Εξαντλήθηκε η σειρά εγγραφών"));
}

std::size_t TovClient::naturalPosition(std::int64_t order) const
{
    return m_all.partitionPoint([order](const TRecord *r) { return r->order < order; });
}
