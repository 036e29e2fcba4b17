// The dataset: insert, edit, post, cancel and delete with their events.
#include "ovClientU.h"

#include "ovClientInternal.h"

#include <algorithm>

using namespace ovclient;

void TovClient::setState(TDataSetState state)
{
    // Observers hear of a state change only when the state actually differs.
    if (m_state == state)
        return;
    m_state = state;
    notify([](TDataSetObserver *o) { o->stateChanged(); });
}

void TovClient::CheckBrowseMode()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        // Observers first write any pending control edits into the buffer, so that m_modified
        // reflects them before choosing between Post and Cancel.
        notify([](TDataSetObserver *o) { o->updateRecord(); });
        if (m_modified)
            Post();
        else
            Cancel();
    } else if (m_state == TDataSetState::dsSetKey) {
        // Leaving key state restores the earlier state with no notification.
        m_state = m_stateBeforeKey;
    }
}

void TovClient::raiseNotEditing() const
{
    raise(Name.isEmpty() ? QStringLiteral("Ο πίνακας δεν είναι σε επεξεργασία ή εισαγωγή")
                         : QStringLiteral("%1: Ο πίνακας δεν είναι σε επεξεργασία ή εισαγωγή").arg(Name));
}

void TovClient::beginInsert(bool append)
{
    checkActive();
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    // The new record is owned here until it becomes the buffer, so a throw from the steps below
    // frees it.
    std::unique_ptr<TRecord> rec(newRecord());
    // The record goes before the current one, or at the end when appending or when there is none.
    TRecord *next = nullptr;
    if (!append && m_cur >= 0 && m_cur < static_cast<int>(m_view.size()))
        next = m_view[static_cast<std::size_t>(m_cur)];
    rec->order = orderKeyBefore(next);
    // This is where a cancelled insert returns the cursor: with 3 rows and the cursor on 1, an
    // insert gives 1 and an append gives 3.
    m_insertRow = append || m_view.empty() ? static_cast<int>(m_view.size()) : std::max(m_cur, 0);
    for (const auto &f : m_fields) {
        // Only stored fields with a non-null default are filled; each is marked assigned.
        if (f->m_storeIndex >= 0 && !f->DefaultValue.isNull()) {
            rec->values[static_cast<std::size_t>(f->m_storeIndex)] = f->Convert(f->DefaultValue);
            rec->assigned.set(static_cast<std::size_t>(f->m_storeIndex), true);
        }
    }
    m_buffer = std::move(rec);
    // Defaults do not count as changes, so leaving the record untouched cancels it rather than
    // posting it.
    m_modified = false;
    // The new record stands past the last one when appended; inserted into an empty dataset it is
    // at both ends.
    m_eof = append || m_view.empty();
    m_bof = !append && m_view.empty();
    setState(TDataSetState::dsInsert);
    refreshCurrentCalc();
    try {
        // The component's own new-record steps (remote key, master field) are inert here.
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        // A throwing OnNewRecord unwinds the insert and rethrows; BeforeInsert and BeforeScroll
        // have already fired, but AfterInsert and AfterScroll do not.
        m_buffer.reset();
        m_modified = false;
        setState(TDataSetState::dsBrowse);
        moveCursorTo(m_cur);
        m_eof = m_bof = m_view.empty();
        notify([](TDataSetObserver *o) { o->dataSetChanged(); });
        throw;
    }
    // Values assigned by OnNewRecord do not count as user changes either.
    m_modified = false;
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterInsert)
        AfterInsert(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

void TovClient::Insert() { beginInsert(false); }

void TovClient::Append() { beginInsert(true); }

void TovClient::Edit()
{
    checkActive();
    // Editing while already editing or inserting does nothing and fires no events.
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    if (m_view.empty()) {
        // Editing an empty dataset starts an insert instead.
        Insert();
        return;
    }
    CheckBrowseMode();
    if (BeforeEdit)
        BeforeEdit(*this);
    TRecord *cur = m_view[static_cast<std::size_t>(m_cur)];
    // Edits go to a copy; the record in the view stays as it was until Post.
    m_buffer = TRecord::Copy(*cur);
    m_modified = false;
    setState(TDataSetState::dsEdit);
    if (AfterEdit)
        AfterEdit(*this);
}

void TovClient::logChange(TRecord *record, quint32 kind, TRecord *replaced)
{
    m_changeLog.push_back(TChangeEntry{record, replaced, kind});
}

void TovClient::Post()
{
    checkActive();
    // As on the platform, posting a record that is not being edited is the caller's mistake.
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        raiseNotEditing();
    // As in CheckBrowseMode, observers push their pending edits into the buffer before the checks.
    notify([](TDataSetObserver *o) { o->updateRecord(); });
    if (BeforePost)
        BeforePost(*this);
    for (const auto &f : m_fields) {
        // A missing required value raises before anything changes, so the record stays in edit or
        // insert.
        if (f->Required && f->m_storeIndex >= 0 && m_buffer->values[static_cast<std::size_t>(f->m_storeIndex)].isNull())
            raise(QStringLiteral("Το πεδίο '%1' πρέπει να έχει τιμή").arg(f->DisplayName()));
    }
    TRecord *posted = nullptr;
    if (m_state == TDataSetState::dsInsert) {
        posted = m_buffer.release();
        // The released buffer is now owned by m_versions.
        m_versions.emplace_back(posted);
        m_all.insert(naturalPosition(posted->order + 1), posted);
        if (m_logChanges) {
            posted->state = packet::rsInserted;
            logChange(posted, packet::ckInsert, nullptr);
        }
    } else {
        TRecord *old = m_view[static_cast<std::size_t>(m_cur)];
        if (m_logChanges) {
            posted = m_buffer.release();
            posted->replaced = old;
            // The new version keeps the rsInserted mark of the one it replaces, so a modified
            // insert still reads as inserted, and the old version is kept and marked original.
            posted->state = static_cast<quint8>(packet::rsModified | (old->state & packet::rsInserted));
            old->state |= packet::rsOriginal;
            m_versions.emplace_back(posted);
            m_all.set(naturalPosition(old->order), posted);
            logChange(posted, packet::ckModify, old);
        } else {
            // With no log, the values move into the existing record in place and no new version is
            // made.
            old->values = std::move(m_buffer->values);
            old->orderKeyStamp = 0;
            old->assigned = std::move(m_buffer->assigned);
            m_buffer.reset();
            posted = old;
        }
    }
    // With the log on, the post only added a version: the earlier ones are as they were.
    if (m_logChanges)
        touchAppended();
    else
        touchData();
    // If the posted record gets no place in the view, the cursor goes back to the row it stood on,
    // or the row of the insert.
    const int oldCur = m_state == TDataSetState::dsInsert ? m_insertRow : m_cur;
    const int pos = m_state == TDataSetState::dsInsert ? placeInView(posted)
                                                       : replaceInView(static_cast<std::size_t>(m_cur), posted);
    m_modified = false;
    // The state is set directly, so stateChanged is sent once, after the cursor has settled.
    m_state = TDataSetState::dsBrowse;
    moveCursorTo(pos >= 0 ? pos : oldCur);
    m_eof = m_bof = m_view.empty();
    notify([](TDataSetObserver *o) { o->stateChanged(); });
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterPost)
        AfterPost(*this);
}

void TovClient::Cancel()
{
    checkActive();
    if (m_state == TDataSetState::dsSetKey) {
        // Cancelling key state fires no cancel events.
        m_state = m_stateBeforeKey;
        return;
    }
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    // Cancelling an insert brings another record (or none) back under the cursor: a scroll, as
    // the platform reports it, so that the rules follow the record that is current again.
    const bool wasInsert = m_state == TDataSetState::dsInsert;
    // Only a cancelled insert counts as a scroll; a cancelled edit leaves the same record current.
    if (wasInsert && BeforeScroll)
        BeforeScroll(*this);
    m_buffer.reset();
    m_modified = false;
    m_state = TDataSetState::dsBrowse;
    // A cancelled append returns to m_insertRow, which equals the old row count: with 3 rows it is
    // 3, clamped to the last row, 2.
    moveCursorTo(wasInsert ? m_insertRow : m_cur);
    if (m_view.empty())
        m_eof = m_bof = true;
    notify([](TDataSetObserver *o) { o->stateChanged(); });
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterCancel)
        AfterCancel(*this);
    if (wasInsert && AfterScroll)
        AfterScroll(*this);
}

void TovClient::Delete()
{
    checkActive();
    // Deleting during an insert or key state only cancels it.
    if (m_state == TDataSetState::dsInsert || m_state == TDataSetState::dsSetKey) {
        Cancel();
        return;
    }
    // On an empty view this raises before any event fires.
    if (m_view.empty())
        raise(QStringLiteral("Η ενέργεια δεν γίνεται σε κενό πίνακα"));
    if (BeforeDelete)
        BeforeDelete(*this);
    if (BeforeScroll)
        BeforeScroll(*this);
    TRecord *victim = m_view[static_cast<std::size_t>(m_cur)];
    // In edit mode the pending changes are dropped without cancel events.
    m_buffer.reset();
    m_modified = false;
    const int cur = m_cur;
    m_view.erase(static_cast<std::size_t>(cur));
    const std::size_t pos = naturalPosition(victim->order);
    // m_all loses the record only when the entry at its natural position is that very record.
    if (pos < m_all.size() && m_all[pos] == victim)
        m_all.erase(pos);
    if (m_logChanges) {
        victim->state |= packet::rsDeleted;
        logChange(victim, packet::ckDelete, nullptr);
    } else if (victim->state == packet::rsUnchanged) {
        // Without a log, a never-changed record is marked unused, which keeps it out of the packet
        // rows; a record with other marks is flagged deleted instead.
        victim->state = packet::rsUnused;
    } else {
        victim->state |= packet::rsDeleted;
    }
    touchData();
    m_state = TDataSetState::dsBrowse;
    // The cursor stands on the following record, or the previous one at the end.
    moveCursorTo(cur);
    m_eof = m_bof = m_view.empty();
    notify([](TDataSetObserver *o) { o->stateChanged(); });
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}
