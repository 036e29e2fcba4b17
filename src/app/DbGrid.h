#pragma once

// The data-aware grid: a table model over a TovClient and a column list, and the view that shows
// it. The dataset cursor is the grid's only current row: moving in the grid moves the cursor and a
// cursor move moves the grid. Typing puts the record into edit; leaving the row posts it.

#include "ovClientU.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

// One column of a grid as the column list describes it: "field<TAB>width<TAB>title<TAB>T|F...".
struct TGridColumn {
    QString FieldName;
    int Width = 10;           // characters
    QString Title;            // "~" breaks the title into lines
    bool ReadOnly = false;

    static TGridColumn Parse(const QString &entry);
    static QString Entry(const QString &field, int width, const QString &title, bool readOnly);
};

// Replaces the title of the column that shows fieldName (compared without regard to case) in a
// column list; a list without such a column is left as it is.
void SetGridColumnTitle(QStringList &selected, const QString &fieldName, const QString &title);

class TDbGridModel : public QAbstractTableModel, private TDataSetObserver {
    Q_OBJECT
public:
    explicit TDbGridModel(QObject *parent = nullptr);
    ~TDbGridModel() override;

    void SetDataSet(TovClient *dataSet);
    TovClient *DataSet() const { return m_dataSet; }
    // Without auto-edit, typing does not put a browsing record into edit.
    void SetAutoEdit(bool value) { m_autoEdit = value; }
    void SetReadOnly(bool value);
    bool ReadOnly() const { return m_readOnly; }

    QStringList Selected() const { return m_selected; }
    void SetSelected(const QStringList &selected);
    const TGridColumn &Column(int column) const { return m_columns.at(std::size_t(column)); }
    TField *ColumnField(int column) const;
    int ColumnOf(const QString &fieldName) const;

    // The dataset's current display row (-1: none).
    int CurrentRow() const;
    // True when the last reset only ended an edit (post, cancel, delete): the other rows kept
    // their values. Any other reset may have brought new data.
    bool LastResetEndedAnEdit() const { return m_lastResetEndedEdit; }
    // Moves the dataset to a row; a pending edit is posted first. Raises what the dataset raises.
    void MoveToRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Assigns the field of that cell (putting the record into edit first) and reports whether it
    // took; an error of the dataset's rules is shown in the error box.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // The dataset's cursor moved to this display row.
    void currentRowChanged(int row);
    // The dataset is about to post: a cell being typed into must hand over its text.
    void updateRecordRequested();

private:
    void activeChanged() override;
    void dataSetChanged() override;
    void dataSetScrolled() override;
    void recordChanged(TField *field) override;
    void stateChanged() override;
    void updateRecord() override { Q_EMIT updateRecordRequested(); }

    void reset();
    int liveRowCount() const;
    void syncRowCount();
    void rowChangedAll(int row);
    void assign(TField *field, const QVariant &value);

    TovClient *m_dataSet = nullptr;
    QStringList m_selected;
    std::vector<TGridColumn> m_columns;
    bool m_autoEdit = true;
    bool m_readOnly = false;
    int m_rowCount = 0;          // the row count the views were last told
    int m_lastRow = -1;          // current row when last seen
    int m_insertRow = -1;        // row of the record being inserted
    bool m_editJustEnded = false;       // the last notification put the dataset back to browse
    bool m_lastResetEndedEdit = false;
    int m_announcedInsert = -1;  // row being announced as inserted (already in the dataset)
    int m_announcedRemove = -1;  // row being announced as removed (already gone)
};

// Editors of the grid's cells: a line edit sized to the field, a list of the lookup values for a
// lookup column.
// A value the dataset refuses stays in its editor: the grid keeps the editor open on that cell.
class TDbGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The editor whose text was last refused, until the grid has seen it.
    QWidget *TakeRefused(QWidget *editor) const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    mutable QPointer<QWidget> m_refused;
    mutable bool m_committing = false;
};

class TwwDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TwwDBGrid(QWidget *parent = nullptr);

    TDbGridModel *Model() const { return m_model; }
    void SetDataSet(TovClient *dataSet);
    TovClient *DataSet() const { return m_model->DataSet(); }
    QStringList Selected() const { return m_model->Selected(); }
    void SetSelected(const QStringList &selected);
    void SetReadOnly(bool value);
    void SetTitleLines(int lines);
    // Columns at the left that stay in place while the grid scrolls sideways.
    void SetFixedCols(int count);
    int FixedCols() const { return m_fixedCols; }
    void SetTitleButtons(bool value) { m_titleButtons = value; }
    // Hands a cell being typed into to the dataset (for commands started while a cell is open).
    void CommitEditor();
    // Makes the first editable column of the current row the current cell and focuses the grid;
    // false when the row has no editable cell.
    bool FocusFirstEditableCell();
    // The width the grid needs to show every column without scrolling sideways.
    int ColumnsWidth() const;

Q_SIGNALS:
    void RowChanged();
    void TitleButtonClick(const QString &fieldName);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Keeps an editor whose value the dataset refused open on its cell.
    bool keepRefusedEditor(QWidget *editor);
    void followDataSet(int row);
    void showRow(int row, int column);
    void applyColumnWidths();
    // Widens the number and date columns to their widest text in the given rows.
    void fitValueColumns(int firstRow, int lastRow);
    int titleWidth(const QString &title, int minWidth) const;
    void updateFixedView();
    void updateFixedGeometry();
    int fixedColumnsWidth() const;
    // The sideways scroll position nearest value, towards the right when up, at which a scrolling
    // column starts just right of the fixed ones.
    int alignedScroll(int value, bool up) const;

    TDbGridModel *m_model;
    QTableView *m_fixedView = nullptr;
    int m_fixedCols = 0;
    int m_titleLines = 1;
    bool m_titleButtons = false;
    bool m_syncing = false;
    bool m_refusedOpen = false;   // an editor stays open on a refused value
    int m_shownRow = -1;
    int m_fittedRows = -1;       // row count when every line was last measured
    int m_column = 0;
    int m_scrolledTo = 0;         // the last sideways scroll position, aligned
    bool m_aligning = false;
};

// Sets the title of the grid's column that shows fieldName.
void SetGridColumnTitle(TwwDBGrid *grid, const QString &fieldName, const QString &title);
