// The dataset: listeners (the data-aware widgets) and the rows a grid shows.
#include "ovClientU.h"

#include "ovClientInternal.h"

#include <algorithm>

using namespace ovclient;

void TovClient::notify(const std::function<void(TDataSetObserver *)> &call)
{
    // While controls are disabled, events are not delivered and are only remembered. The final
    // EnableControls sends one dataSetChanged in place of all of them.
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    const auto observers = m_observers;   // an observer may detach itself
    for (TDataSetObserver *o : observers)
        call(o);
}

void TovClient::DisableControls() { ++m_disableCount; }

void TovClient::EnableControls()
{
    // Calls nest, and an extra EnableControls at zero is ignored. Only the call that brings the
    // count to zero flushes.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_pendingNotify) {
        m_pendingNotify = false;
        notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    }
}

void TovClient::AddObserver(TDataSetObserver *observer)
{
    // Adding the same observer twice has no effect.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TovClient::RemoveObserver(TDataSetObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

int TovClient::DisplayRowCount() const
{
    if (!Active())
        return 0;
    // During insert the unposted record is one extra grid row, placed at m_insertRow.
    return static_cast<int>(m_view.size()) + (m_state == TDataSetState::dsInsert ? 1 : 0);
}

int TovClient::DisplayCurrentRow() const
{
    if (!Active())
        return -1;
    if (m_state == TDataSetState::dsInsert)
        return m_insertRow;
    return m_view.empty() ? -1 : m_cur;
}

QVariant TovClient::DisplayValue(int row, const TField *field)
{
    if (!Active() || row < 0 || row >= DisplayRowCount())
        return {};
    const bool inserting = m_state == TDataSetState::dsInsert;
    if (row == DisplayCurrentRow() && (inserting || m_state == TDataSetState::dsEdit))
        return currentValue(field);
    // Grid rows after the insert row map one view row down. For example, with m_insertRow 2, grid
    // row 3 shows view row 2.
    const int viewRow = inserting && row > m_insertRow ? row - 1 : row;
    TRecord *r = m_view[static_cast<std::size_t>(viewRow)];
    if (field->m_storeIndex >= 0)
        return r->values[static_cast<std::size_t>(field->m_storeIndex)].toVariant();
    // The current row reads through currentValue and its kept calculated values. Any other row
    // computes its calculated fields again on every call.
    if (viewRow == m_cur && !inserting)
        return currentValue(field);
    std::vector<QVariant> calc;
    computeCalcFields(r, calc);
    if (field->m_kind == TFieldKind::fkLookup)
        return lookupValue(field, r, &calc);
    return field->m_calcIndex >= 0 ? calc[static_cast<std::size_t>(field->m_calcIndex)] : QVariant();
}

void TovClient::MoveToDisplayRow(int row)
{
    checkActive();
    if (row < 0 || row >= DisplayRowCount() || row == DisplayCurrentRow())
        return;
    const bool inserting = m_state == TDataSetState::dsInsert;
    const int viewRow = inserting && row > m_insertRow ? row - 1 : row;
    // The target record is taken before CheckBrowseMode and its position is found again
    // afterwards, because leaving edit or insert can shift rows. A record no longer in the view
    // leaves the cursor where it is.
    TRecord *target = m_view[static_cast<std::size_t>(viewRow)];
    CheckBrowseMode();
    const int pos = viewPosition(target);
    if (pos < 0 || pos == m_cur)
        return;
    doScrollEvents([&] {
        moveCursorTo(pos);
        m_eof = m_bof = false;
    });
}

std::vector<const TRecord *> TovClient::AllRecords() const
{
    std::vector<const TRecord *> out;
    out.reserve(m_all.size());
    // Without a filter the view already holds every record in index order.
    const bool viewIsAll = !m_filter;
    // With a filter the view lacks records, so all records are sorted by the index order instead.
    for (const TRecord *r : viewIsAll ? m_view : m_all)
        out.push_back(r);
    if (!viewIsAll && !m_orderFields.empty())
        std::sort(out.begin(), out.end(), [this](const TRecord *a, const TRecord *b) { return compareRecords(a, b) < 0; });
    return out;
}

std::vector<const TRecord *> TovClient::RecordsAsAdded() const
{
    std::vector<const TRecord *> out;
    out.reserve(m_all.size());
    // m_all holds every record, filtered or not, in natural order.
    for (const TRecord *r : m_all)
        out.push_back(r);
    return out;
}

QVariant TovClient::RecordValue(const TRecord *record, const TField *field) const
{
    return StoredValue(record, field).toVariant();
}

TRecordValue *TovClient::storedSlot(const TRecord *record, const TField *field) const
{
    // Null for a null record, a field with no stored slot, or a field of another dataset.
    // StoredValue then returns an empty TRecordValue.
    if (!record || field->m_storeIndex < 0 || field->DataSet() != this)
        return nullptr;
    // The records are this dataset's own; the pointer is const only for the readers.
    return &const_cast<TRecord *>(record)->values[static_cast<std::size_t>(field->m_storeIndex)];
}

TRecordValue TovClient::StoredValue(const TRecord *record, const TField *field) const
{
    const TRecordValue *slot = storedSlot(record, field);
    return slot ? *slot : TRecordValue();
}

TRecordValue TovClient::TakeRecordValue(const TRecord *record, const TField *field)
{
    TRecordValue *slot = storedSlot(record, field);
    // Moves the value out of the record, leaving the slot as the move leaves it.
    return slot ? std::move(*slot) : TRecordValue();
}
