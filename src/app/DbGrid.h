#pragma once

// The data-aware grid: a table model over a TovClient and a column list, and the view that shows
// it. The dataset cursor is the grid's only current row: moving in the grid moves the cursor and a
// cursor move moves the grid. Typing puts the record into edit; leaving the row posts it.

#include "DbGridModel.h"
#include "ovClientU.h"

#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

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
