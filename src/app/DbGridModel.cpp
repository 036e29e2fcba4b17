/*
 * Backs the grid with a TovClient. The model registers as the dataset's observer and turns its
 * notifications (open or close, reset, scroll, record change, state change) into Qt model signals.
 * Each cell is read from the dataset by display row. m_rowCount is the count the views were last
 * told; syncRowCount() compares it with the live count and announces one inserted or one dropped
 * row, or else resets the whole model. Edits go through setData(), which moves the cursor, enters
 * edit and assigns the field inside RunGuarded. The file also parses and rebuilds the
 * tab-separated entries of the column list.
 */
#include "DbGridModel.h"

#include "Application.h"
#include "DbFieldText.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// A text split into lines as the platform's string list does it: a CR, an LF or the pair ends a
// line, empty lines are kept, and a break at the very end adds no empty line.
QStringList splitLines(const QString &text)
{
    // Walks the text once: each pass takes the characters up to the next CR or LF as a line, then
    // skips one CR and one LF, so a CRLF pair ends only one line. Example: "a\r\n\nb\n" gives "a",
    // "", "b"; an empty text gives an empty list.
    QStringList lines;
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        const qsizetype start = at;
        while (at < size && text.at(at) != u'\r' && text.at(at) != u'\n')
            ++at;
        lines << text.mid(start, at - start);
        if (at < size && text.at(at) == u'\r')
            ++at;
        if (at < size && text.at(at) == u'\n')
            ++at;
    }
    return lines;
}

} // namespace

// --- Column list -------------------------------------------------------------------------------

TGridColumn TGridColumn::Parse(const QString &entry)
{
    // Missing parts read as empty strings through value(). A width that is not a number becomes
    // 10. The title falls back to the field name only when there is no third part; an empty third
    // part stays an empty title. Only "T", in either case, makes the column read-only. Example:
    // "Price\tx" gives Price, width 10, title Price, editable.
    const QStringList parts = entry.split(u'\t');
    TGridColumn column;
    column.FieldName = parts.value(0);
    bool ok = false;
    const int width = parts.value(1).toInt(&ok);
    column.Width = ok ? width : 10;
    column.Title = parts.size() > 2 ? parts.at(2) : column.FieldName;
    column.ReadOnly = parts.value(3).compare(u"T"_s, Qt::CaseInsensitive) == 0;
    return column;
}

// Writes the four parts in the order Parse() reads them, so Parse(Entry("Qty", 8, "Quantity",
// true)) gives back the same field, width, title and flag.
QString TGridColumn::Entry(const QString &field, int width, const QString &title, bool readOnly)
{
    return field + u'\t' + QString::number(width) + u'\t' + title + u'\t'
        + (readOnly ? u"T"_s : u"F"_s);
}

void SetGridColumnTitle(QStringList &selected, const QString &fieldName, const QString &title)
{
    // Only the first entry whose field matches is changed. Entries with fewer than three parts are
    // passed over.
    for (qsizetype i = 0; i < selected.size(); ++i) {
        QString entry = selected.at(i);
        // Tabs become CRs so splitLines() can cut at them. Because splitLines() drops a break at
        // the very end, "Qty\t8\t" splits into two parts and is skipped.
        entry.replace(u'\t', u'\r');
        QStringList parts = splitLines(entry);
        if (parts.size() < 3)
            continue;
        if (parts.at(0).compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        parts[2] = title;
        // Every part gets a CRLF and each CRLF then becomes a tab, so the rebuilt entry ends in an
        // extra tab: "Qty\t8\tOld\tT" becomes "Qty\t8\tNew\tT\t". Parse() reads only the first
        // four parts, so it sees the same column.
        QString rebuilt;
        for (const QString &part : std::as_const(parts))
            rebuilt += part + u"\r\n"_s;
        rebuilt.replace(u"\r\n"_s, u"\t"_s);
        selected[i] = rebuilt;
        return;
    }
}

// --- Model -------------------------------------------------------------------------------------

TDbGridModel::TDbGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

TDbGridModel::~TDbGridModel()
{
    // Unregisters so the dataset stops notifying this model once it is destroyed.
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TDbGridModel::SetDataSet(TovClient *dataSet)
{
    // Setting the same dataset again does nothing, not even a reset.
    if (dataSet == m_dataSet)
        return;
    // The observer swap and the new row count happen inside one reset, and any insert tracked for
    // the old dataset is forgotten.
    beginResetModel();
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    m_rowCount = liveRowCount();
    m_lastRow = CurrentRow();
    m_insertRow = -1;
    endResetModel();
}

void TDbGridModel::SetReadOnly(bool value)
{
    m_readOnly = value;
    // With no rows or no columns there is no valid corner index, so nothing is signalled.
    // Otherwise one signal with an empty role list covers every cell.
    if (m_rowCount > 0 && !m_columns.empty())
        Q_EMIT dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1), {});
}

void TDbGridModel::SetSelected(const QStringList &selected)
{
    std::vector<TGridColumn> columns;
    for (const QString &entry : selected)
        columns.push_back(TGridColumn::Parse(entry));
    // A list with the same fields in the same order (names compared without case) and the same
    // read-only flags changes only titles and widths.
    bool sameFields = columns.size() == m_columns.size();
    for (std::size_t i = 0; sameFields && i < columns.size(); ++i)
        sameFields = columns[i].FieldName.compare(m_columns[i].FieldName, Qt::CaseInsensitive) == 0
            && columns[i].ReadOnly == m_columns[i].ReadOnly;
    m_selected = selected;
    if (sameFields) {
        // Titles and widths only: the cells stay.
        m_columns = std::move(columns);
        if (!m_columns.empty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        return;
    }
    // A different field list can change the column count, so the model resets and re-reads the row
    // count.
    beginResetModel();
    m_columns = std::move(columns);
    m_rowCount = liveRowCount();
    endResetModel();
}

TField *TDbGridModel::ColumnField(int column) const
{
    // Null without a dataset or for a column outside the list. data(), flags() and recordChanged()
    // treat a null field as a column with nothing to show.
    if (!m_dataSet || column < 0 || column >= columnCount())
        return nullptr;
    return m_dataSet->FindField(m_columns.at(std::size_t(column)).FieldName);
}

int TDbGridModel::ColumnOf(const QString &fieldName) const
{
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TDbGridModel::CurrentRow() const
{
    if (!m_dataSet || !m_dataSet->Active())
        return -1;
    return m_dataSet->DisplayCurrentRow();
}

void TDbGridModel::MoveToRow(int row)
{
    // Moving to the row that is already current is skipped, so a pending edit on it is not posted
    // by a needless move.
    if (!m_dataSet || !m_dataSet->Active() || row < 0 || row == CurrentRow())
        return;
    m_dataSet->MoveToDisplayRow(row);
}

int TDbGridModel::liveRowCount() const
{
    if (!m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->DisplayRowCount();
}

int TDbGridModel::rowCount(const QModelIndex &parent) const
{
    // Returns the cached count, not the live one, so the model and its views agree between a
    // dataset change and the signal that announces it.
    return parent.isValid() ? 0 : m_rowCount;
}

int TDbGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDbGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    TField *field = ColumnField(index.column());
    if (!field)
        return {};
    if (role == Qt::TextAlignmentRole) {
        // Numeric fields are right-aligned. Other fields get an invalid variant and keep the
        // view's default alignment.
        if (IsNumericField(field))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // While the views are told of a row that came or went, the rows keep their old places.
    int row = index.row();
    // Views may read the model during beginInsertRows or beginRemoveRows, still using the old row
    // numbers, although the dataset has already changed. The lines below map an old row number to
    // its place in the dataset. Example: with a row inserted at 2, old row 3 reads dataset row 4.
    // With row 2 removed, old row 2 shows nothing and old row 5 reads dataset row 4.
    if (m_announcedInsert >= 0 && row >= m_announcedInsert)
        ++row;
    if (m_announcedRemove >= 0) {
        if (row == m_announcedRemove)
            return {};
        if (row > m_announcedRemove)
            --row;
    }
    // A row past the live count shows nothing, since the views can lag behind the dataset.
    if (row >= liveRowCount())
        return {};
    const QVariant value = m_dataSet->DisplayValue(row, field);
    return FieldDisplayText(field, value);
}

QVariant TDbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return {};
        QString title = m_columns.at(std::size_t(section)).Title;
        title.replace(u'~', u'\n');
        return title;
    }
    // Only the current row gets a record indicator; every other row header is an empty string.
    if (section < 0 || section >= m_rowCount || !m_dataSet || section != CurrentRow())
        return QString();
    // The record indicator of the current row.
    switch (m_dataSet->State()) {
    case TDataSetState::dsEdit: return u"I"_s;
    case TDataSetState::dsInsert: return u"*"_s;
    default: return u"\u25B6"_s;
    }
}

Qt::ItemFlags TDbGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const TField *field = ColumnField(index.column());
    // A cell is editable only when the model, the column entry and the field all allow it and the
    // field is not calculated. Lookup fields stay editable because assign() writes their key.
    if (!m_readOnly && field && !m_columns.at(std::size_t(index.column())).ReadOnly && !field->ReadOnly()
        && field->FieldKind() != TFieldKind::fkCalculated)
        result |= Qt::ItemIsEditable;
    return result;
}

void TDbGridModel::assign(TField *field, const QVariant &value)
{
    if (field->FieldKind() != TFieldKind::fkLookup) {
        field->SetAsVariant(value);
        return;
    }
    // A lookup column takes one of the lookup's results and stores its key.
    TField *key = m_dataSet->FieldByName(field->KeyFields);
    if (value.isNull() || value.toString().isEmpty() || !field->LookupDataSet) {
        key->Clear();
        return;
    }
    // The shown value goes to the lookup dataset together with LookupResultField and
    // LookupKeyFields, and the result is stored in the key field.
    key->SetAsVariant(field->LookupDataSet->Lookup(field->LookupResultField, value,
                                                   field->LookupKeyFields));
}

bool TDbGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() is checked again here, so an editor opened before the column or the model became
    // read-only cannot write.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    TField *field = ColumnField(index.column());
    // RunGuarded yields whether the block completed. An error from the move, from Edit() or from
    // the assignment makes setData() return false.
    return RunGuarded([&] {
        // The cursor moves to the edited row first, because Edit() and the assignment act on the
        // current record.
        MoveToRow(index.row());
        if (m_dataSet->State() == TDataSetState::dsBrowse) {
            // Without auto-edit, Abort() is called before Edit(), so typing does not put a
            // browsing record into edit.
            if (!m_autoEdit)
                Abort();
            m_dataSet->Edit();
        }
        assign(field, value);
    });
}

// --- Dataset notifications ---------------------------------------------------------------------

void TDbGridModel::reset()
{
    // The flag is used once: LastResetEndedAnEdit() is true for this reset only if the
    // notification just before it was a stateChanged() back to browse.
    m_lastResetEndedEdit = m_editJustEnded;
    m_editJustEnded = false;
    beginResetModel();
    m_rowCount = liveRowCount();
    m_lastRow = CurrentRow();
    // A reset forgets the insert row, so a later shrink by one is not taken as a dropped insert.
    m_insertRow = -1;
    endResetModel();
}

void TDbGridModel::syncRowCount()
{
    const int live = liveRowCount();
    if (live == m_rowCount)
        return;
    const bool inserting = m_dataSet && m_dataSet->State() == TDataSetState::dsInsert;
    const int row = CurrentRow();
    // One more row while inserting, with the cursor inside the old range or just past it, is
    // announced as an insert at the cursor. Example: with 10 rows and a record inserted at row 4,
    // live is 11, so row 4 is announced and stored in m_insertRow.
    if (inserting && live == m_rowCount + 1 && row >= 0 && row <= m_rowCount) {
        // Set only for the beginInsertRows call, so data() maps old row numbers during it;
        // m_rowCount takes the new count before endInsertRows.
        m_announcedInsert = row;
        beginInsertRows({}, row, row);
        m_announcedInsert = -1;
        m_rowCount = live;
        m_insertRow = row;
        endInsertRows();
    } else if (!inserting && live == m_rowCount - 1 && m_insertRow >= 0 && m_insertRow < m_rowCount) {
        // The record being inserted was given up.
        m_announcedRemove = m_insertRow;
        // One row fewer outside insert, with an insert row tracked, means that row was dropped. In
        // the example above, live going back to 10 removes row 4.
        beginRemoveRows({}, m_insertRow, m_insertRow);
        m_announcedRemove = -1;
        m_rowCount = live;
        m_insertRow = -1;
        endRemoveRows();
    } else {
        // Any other difference, such as several rows at once, resets the whole model.
        reset();
    }
}

void TDbGridModel::rowChangedAll(int row)
{
    if (row >= 0 && row < m_rowCount && !m_columns.empty())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

void TDbGridModel::activeChanged()
{
    // Opening or closing the dataset never counts as the end of an edit.
    m_editJustEnded = false;
    reset();
}

void TDbGridModel::dataSetChanged()
{
    // Unlike activeChanged(), this keeps the flag set by a preceding stateChanged(), which reset()
    // then passes to LastResetEndedAnEdit().
    reset();
}

void TDbGridModel::dataSetScrolled()
{
    m_editJustEnded = false;
    syncRowCount();
    const int row = CurrentRow();
    const int previous = m_lastRow;
    m_lastRow = row;
    // The old and new current rows both get a header change, so the indicator moves.
    // currentRowChanged is emitted even when the row stayed the same.
    if (previous >= 0 && previous < m_rowCount)
        Q_EMIT headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < m_rowCount)
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    Q_EMIT currentRowChanged(row);
}

void TDbGridModel::recordChanged(TField *field)
{
    m_editJustEnded = false;
    syncRowCount();
    const int row = CurrentRow();
    if (row < 0 || row >= m_rowCount)
        return;
    if (!field) {
        rowChangedAll(row);
        return;
    }
    // The columns of the field, of lookups keyed on it and of calculated fields.
    for (int column = 0; column < columnCount(); ++column) {
        const TField *shown = ColumnField(column);
        if (!shown)
            continue;
        bool affected = shown == field || shown->FieldKind() == TFieldKind::fkCalculated;
        if (!affected && shown->FieldKind() == TFieldKind::fkLookup) {
            const QStringList keys = splitFieldNames(shown->KeyFields);
            for (const QString &key : keys)
                affected = affected || key.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
        }
        if (affected)
            Q_EMIT dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
    }
}

void TDbGridModel::stateChanged()
{
    // The previous row is read before syncRowCount(), and m_insertRow is cleared only after it,
    // because syncRowCount() needs the insert row to announce a dropped insert as a removal.
    const int previous = m_lastRow;
    syncRowCount();
    if (m_dataSet && m_dataSet->State() != TDataSetState::dsInsert)
        m_insertRow = -1;
    const int row = CurrentRow();
    // Posting or cancelling rewrites the record that was being edited.
    rowChangedAll(previous);
    if (row != previous)
        rowChangedAll(row);
    if (row >= 0 && row < m_rowCount)
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    m_lastRow = row;
    // A post or cancel follows with a reset that changed no other row.
    m_editJustEnded = m_dataSet && m_dataSet->State() == TDataSetState::dsBrowse;
}
