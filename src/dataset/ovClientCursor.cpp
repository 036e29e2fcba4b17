// The dataset: the cursor over the view and the scroll events.
#include "ovClientU.h"

#include "ovClientInternal.h"

#include <algorithm>

using namespace ovclient;

// An insert in progress counts as not empty even when the view has no rows, since the new record
// sits in the buffer and not in the view.
bool TovClient::IsEmpty() const
{
    return m_view.empty() && m_state != TDataSetState::dsInsert;
}

int TovClient::RecordCount() const
{
    checkActive();
    // Only the view's rows are counted, so a record being inserted is not counted until it is
    // posted.
    return static_cast<int>(m_view.size());
}

int TovClient::RecNo() const
{
    // While inserting there is no row for the new record yet, so -1 is returned, as it is when
    // closed or with no current row.
    if (!Active() || m_state == TDataSetState::dsInsert || m_cur < 0)
        return -1;
    // 1-based: m_cur 0 gives 1.
    return m_cur + 1;
}

void TovClient::refreshCurrentCalc()
{
    // Calculated values are computed when first read: rules assign many fields per record and
    // each assignment would otherwise run OnCalcFields again.
    m_calcDirty = true;
}

void TovClient::ensureCurrentCalc()
{
    if (!m_calcDirty)
        return;
    // The flag is cleared before computing, and set again on a throw so that the next read retries
    // instead of keeping half-computed values.
    m_calcDirty = false;
    TRecord *r = activeRecord();
    if (r && m_calcCount > 0) {
        try {
            computeCalcFields(r, m_calc);
        } catch (...) {
            m_calcDirty = true;
            throw;
        }
    } else {
        // With no current record or no calculated fields, m_calc holds m_calcCount null values.
        m_calc.assign(static_cast<std::size_t>(m_calcCount), QVariant());
    }
}

void TovClient::moveCursorTo(int position)
{
    const int n = static_cast<int>(m_view.size());
    // On an empty view the cursor is -1 and both ends are set; otherwise the caller sets m_bof and
    // m_eof.
    if (n == 0) {
        m_cur = -1;
        m_eof = m_bof = true;
    } else {
        // For example, with 5 rows, position 7 gives 4 and -1 gives 0.
        m_cur = std::clamp(position, 0, n - 1);
    }
    refreshCurrentCalc();
}

void TovClient::doScrollEvents(const std::function<void()> &move)
{
    // If BeforeScroll throws, the move and the later notifications do not happen.
    if (BeforeScroll)
        BeforeScroll(*this);
    move();
    notify([](TDataSetObserver *o) { o->dataSetScrolled(); });
    if (AfterScroll)
        AfterScroll(*this);
}

// A freshly opened dataset stands on its first record; like the platform it reports a scroll only
// when there is a record to stand on.
void TovClient::openCursor()
{
    moveCursorTo(0);
    m_bof = true;
    m_eof = m_view.empty();
    // Observers are told even for an empty view.
    notify([](TDataSetObserver *o) { o->dataSetScrolled(); });
    if (!m_view.empty() && AfterScroll)
        AfterScroll(*this);
}

void TovClient::First()
{
    checkActive();
    // A pending edit or insert is posted or cancelled before the cursor moves.
    CheckBrowseMode();
    doScrollEvents([this] {
        moveCursorTo(0);
        m_bof = true;
        m_eof = m_view.empty();
    });
}

void TovClient::Last()
{
    checkActive();
    CheckBrowseMode();
    doScrollEvents([this] {
        // On an empty view this passes -1, which moveCursorTo turns into cursor -1.
        moveCursorTo(static_cast<int>(m_view.size()) - 1);
        m_eof = true;
        m_bof = m_view.empty();
    });
}

int TovClient::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    // When no move is possible, BeforeScroll still fires, but no move, notification or AfterScroll
    // follows, and 0 is returned.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof)) {
        if (BeforeScroll)
            BeforeScroll(*this);
        return 0;
    }
    int moved = 0;
    doScrollEvents([&] {
        const int n = static_cast<int>(m_view.size());
        m_eof = m_bof = false;
        const long target = static_cast<long>(m_cur) + distance;
        // With 5 rows, m_cur 3 and distance 4, the target is 7, so moved is 1 and the cursor lands
        // on 4 with m_eof set; distance -10 gives moved -3, cursor 0 and m_bof.
        if (target >= n) {
            moved = n - 1 - m_cur;
            m_eof = true;
            moveCursorTo(n - 1);
        } else if (target < 0) {
            moved = -m_cur;
            m_bof = true;
            moveCursorTo(0);
        } else {
            moved = distance;
            moveCursorTo(static_cast<int>(target));
        }
        if (n == 0)
            m_eof = m_bof = true;
    });
    return moved;
}

void TovClient::Next() { MoveBy(1); }

void TovClient::Prior() { MoveBy(-1); }

void TovClient::SetRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    // A number out of range, or the current one, returns silently with no scroll events.
    if (recNo < 1 || recNo > static_cast<int>(m_view.size()) || recNo == m_cur + 1)
        return;
    doScrollEvents([&] {
        moveCursorTo(recNo - 1);
        // Both ends are cleared even when the new record is the first or last.
        m_eof = m_bof = false;
    });
}
