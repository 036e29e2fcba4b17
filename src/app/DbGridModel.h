#pragma once

// The grid's table model: a TovClient shown through a column list. It follows the dataset's
// cursor and changes, and signals exactly the cells that changed.

#include "ovClientU.h"

#include <QAbstractTableModel>
#include <QStringList>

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
