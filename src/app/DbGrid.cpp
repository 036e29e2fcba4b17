#include "DbGrid.h"

#include "Application.h"
#include "DbControls.h"
#include "DbFieldText.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionHeader>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

const QString kConfirmDelete = u"Διαγραφή εγγραφής;"_s;

// Titles wrap over the title lines, centred, instead of being cut at the column's edges.
class TGridHeader : public QHeaderView {
public:
    explicit TGridHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        painter->save();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(kTitlePadding, 1, -kTitlePadding, -1),
                          int(Qt::AlignCenter | Qt::TextWordWrap), title);
        painter->restore();
    }

public:
    static constexpr int kTitlePadding = 3;
};

} // namespace

void SetGridColumnTitle(TwwDBGrid *grid, const QString &fieldName, const QString &title)
{
    QStringList selected = grid->Selected();
    SetGridColumnTitle(selected, fieldName, title);
    grid->SetSelected(selected);
}

// --- Cell editors ------------------------------------------------------------------------------

QWidget *TDbGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TDbGridModel *>(index.model());
    const TField *field = model ? model->ColumnField(index.column()) : nullptr;
    if (field && field->FieldKind() == TFieldKind::fkLookup && field->LookupDataSet
        && field->LookupDataSet->Active()) {
        auto *combo = new QComboBox(parent);
        combo->addItem(QString());
        TovClient *lookup = field->LookupDataSet;
        const TField *result = lookup->FindField(field->LookupResultField);
        for (int row = 0; result && row < lookup->DisplayRowCount(); ++row)
            combo->addItem(lookup->DisplayValue(row, result).toString());
        return combo;
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (field && isStringType(field->DataType()) && field->Size() > 0)
        edit->setMaxLength(field->Size());
    return edit;
}

void TDbGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(std::max(0, combo->findText(text)));
    else if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && !edit->isModified())
        edit->setText(text);   // text being typed (or refused) is not overwritten by a refresh
}

void TDbGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The error box of a refused value takes the focus; that must not commit the cell again.
    if (m_committing)
        return;
    QScopedValueRollback<bool> guard(m_committing, true);
    const auto *gridModel = qobject_cast<const TDbGridModel *>(model);
    const TField *field = gridModel ? gridModel->ColumnField(index.column()) : nullptr;
    bool taken = true;
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->currentText() != index.data(Qt::EditRole).toString())
            taken = model->setData(index, combo->currentText().isEmpty() ? QVariant() : QVariant(combo->currentText()));
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && edit->isModified()) {
        taken = model->setData(index, FieldValueFromText(field, edit->text()));
    }
    if (!taken)
        m_refused = editor;
}

QWidget *TDbGridDelegate::TakeRefused(QWidget *editor) const
{
    if (!editor || m_refused != editor)
        return nullptr;
    m_refused = nullptr;
    return editor;
}

bool TDbGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // A box opened over the grid (the error of a refused value) has the focus for a while;
        // the cell stays open under it.
        const QWidget *modal = QApplication::activeModalWidget();
        const auto *editor = qobject_cast<QWidget *>(object);
        if (m_committing || (modal && editor && !modal->isAncestorOf(editor)))
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

namespace {

// The view of the fixed columns: its cells are edited like the grid's own.
class TFixedColumnsView : public QTableView {
public:
    TFixedColumnsView(QWidget *parent, std::function<bool(QWidget *)> keepRefused)
        : QTableView(parent)
        , m_keepRefused(std::move(keepRefused))
    {
    }
    void FinishEditing(const QModelIndex &index)
    {
        if (QWidget *editor = indexWidget(index)) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (!m_keepRefused(editor))
            QTableView::closeEditor(editor, hint);
    }

private:
    std::function<bool(QWidget *)> m_keepRefused;
};

} // namespace

// --- View --------------------------------------------------------------------------------------

TwwDBGrid::TwwDBGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new TDbGridModel(this))
{
    CancelUntouchedInsertsOnLeave();
    setHorizontalHeader(new TGridHeader(this));
    setModel(m_model);
    setItemDelegate(new TDbGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(u'W') * 2);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);

    connect(m_model, &TDbGridModel::currentRowChanged, this, &TwwDBGrid::followDataSet);
    connect(m_model, &TDbGridModel::updateRecordRequested, this, &TwwDBGrid::CommitEditor);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        fitValueColumns(first, last);
        followDataSet(m_model->CurrentRow());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // A post resets the model too: then only the current row can hold a new value. Every
        // line is measured when lines came or went or new data arrived (another tender may have
        // as many lines as the last one).
        const int rows = m_model->rowCount();
        if (rows == m_fittedRows && m_model->LastResetEndedAnEdit()) {
            fitValueColumns(m_model->CurrentRow(), m_model->CurrentRow());
        } else {
            m_fittedRows = rows;
            fitValueColumns(0, rows - 1);
        }
        followDataSet(m_model->CurrentRow());
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                fitValueColumns(topLeft.row(), bottomRight.row());
            });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_titleButtons && section >= 0 && section < m_model->columnCount())
            Q_EMIT TitleButtonClick(m_model->Column(section).FieldName);
    });
}

void TwwDBGrid::SetDataSet(TovClient *dataSet)
{
    m_fittedRows = -1;
    m_model->SetDataSet(dataSet);
    followDataSet(m_model->CurrentRow());
}

void TwwDBGrid::SetSelected(const QStringList &selected)
{
    m_model->SetSelected(selected);
    applyColumnWidths();
    updateFixedView();
}

void TwwDBGrid::SetReadOnly(bool value)
{
    m_model->SetReadOnly(value);
    setEditTriggers(value ? QAbstractItemView::NoEditTriggers
                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    if (m_fixedView)
        m_fixedView->setEditTriggers(editTriggers());
}

void TwwDBGrid::SetTitleLines(int lines)
{
    m_titleLines = std::max(1, lines);
    const int height = fontMetrics().lineSpacing() * m_titleLines + 8;
    const Qt::Alignment alignment = m_titleLines > 1 ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap)
                                                     : Qt::Alignment(Qt::AlignCenter);
    horizontalHeader()->setDefaultAlignment(alignment);
    horizontalHeader()->setFixedHeight(height);
    if (m_fixedView) {
        m_fixedView->horizontalHeader()->setDefaultAlignment(alignment);
        m_fixedView->horizontalHeader()->setFixedHeight(height);
    }
    applyColumnWidths();
    updateFixedView();
}

namespace {

// The average character of the text a grid shows: Greek and Latin letters and digits.
int averageCharWidth(const QFontMetrics &metrics)
{
    static const QString sample = u"ΑαΒβΓγΔδΕεΖζΗηΘθΙιΚκΛλΜμΝνΞξΟοΠπΡρΣσΤτΥυΦφΧχΨψΩωAaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPp0123456789"_s;
    const int measured = (metrics.horizontalAdvance(sample) + int(sample.size()) - 1) / int(sample.size());
    return std::max(metrics.averageCharWidth(), measured);
}

int cellPadding(const QWidget *view)
{
    // The delegate's text margins on both sides and a little air.
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}

} // namespace

int TwwDBGrid::titleWidth(const QString &title, int minWidth) const
{
    QString text = title;
    text.replace(u'~', u'\n');
    const QFontMetrics metrics = horizontalHeader()->fontMetrics();
    const int padding = 2 * TGridHeader::kTitlePadding + 2;
    int width = minWidth;
    // No word is cut...
    static const QRegularExpression blanks(u"\\s+"_s);
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
        width = std::max(width, metrics.horizontalAdvance(word) + padding);
    // ...and the words fit in the title lines.
    const int lines = std::max(m_titleLines, int(text.count(u'\n')) + 1);
    const int maxHeight = metrics.lineSpacing() * lines;
    const int step = std::max(1, metrics.averageCharWidth());
    while (width < minWidth * 4
           && metrics.boundingRect(QRect(0, 0, width - padding, maxHeight * 4), int(Qt::AlignCenter | Qt::TextWordWrap),
                                   text).height() > maxHeight)
        width += step;
    return width;
}

void TwwDBGrid::applyColumnWidths()
{
    const int charWidth = averageCharWidth(fontMetrics());
    const int padding = cellPadding(this);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const TGridColumn &def = m_model->Column(column);
        setColumnWidth(column, titleWidth(def.Title, def.Width * charWidth + padding));
    }
    fitValueColumns(0, m_model->rowCount() - 1);
}

void TwwDBGrid::fitValueColumns(int firstRow, int lastRow)
{
    // A number or a date cut short reads as another value: those columns grow to their widest text.
    if (firstRow < 0 || lastRow < firstRow)
        return;
    TovClient *dataSet = m_model->DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    lastRow = std::min(lastRow, dataSet->DisplayRowCount() - 1);
    const QFontMetrics metrics = fontMetrics();
    const int padding = cellPadding(this);
    // Numbers and dates are digits and a few signs, which do not kern: their widths add up from
    // each character's advance, measured once, instead of shaping every text.
    // The advances are fractional, as the painter lays them out; rounding each would cut the text.
    const QFontMetricsF exact(font());
    std::array<qreal, 128> advances;
    advances.fill(-1);
    const auto width = [&](const QString &text) {
        qreal sum = 0;
        for (const QChar c : text) {
            if (c.unicode() >= advances.size())
                return metrics.horizontalAdvance(text);
            qreal &advance = advances[c.unicode()];
            if (advance < 0)
                advance = exact.horizontalAdvance(c);
            sum += advance;
        }
        return int(std::ceil(sum));
    };
    struct Fitted {
        int column;
        TField *field;
        int widest = 0;
        qsizetype longest = 0;
        // The numbers measured so far, by their bits: a number gives the same text each time, and
        // the columns of a large offer repeat a few quantities, rates and zeros over and over.
        int numberType = QMetaType::UnknownType;
        std::unordered_set<quint64> numbers;
        bool seen(const QVariant &value)
        {
            quint64 bits = 0;
            switch (value.typeId()) {
            case QMetaType::Double:
                bits = std::bit_cast<quint64>(value.toDouble());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                bits = quint64(value.toLongLong());
                break;
            default:
                return false;
            }
            if (numberType == QMetaType::UnknownType)
                numberType = value.typeId();
            return numberType == value.typeId() && !numbers.insert(bits).second;
        }
    };
    std::vector<Fitted> columns;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        TField *field = m_model->ColumnField(column);
        if (IsNumericField(field) || IsDateField(field))
            columns.push_back({column, field, 0, 0, QMetaType::UnknownType, {}});
    }
    // Row by row, so that each record is fetched from memory once for all its columns.
    for (int row = firstRow; row <= lastRow && !columns.empty(); ++row) {
        for (Fitted &c : columns) {
            const QVariant value = dataSet->DisplayValue(row, c.field);
            if (c.seen(value))
                continue;
            const QString text = FieldDisplayText(c.field, value);
            // Digits are equally wide in the usual fonts: only the longest texts need measuring.
            if (text.size() + 1 < c.longest)
                continue;
            c.longest = std::max(c.longest, text.size());
            c.widest = std::max(c.widest, width(text));
        }
    }
    for (const Fitted &c : columns)
        if (c.widest + padding > columnWidth(c.column))
            setColumnWidth(c.column, c.widest + padding);
}

void TwwDBGrid::SetFixedCols(int count)
{
    m_fixedCols = std::max(0, count);
    if (m_fixedCols > 0 && !m_fixedView) {
        // A second view over the same model and selection shows the fixed columns on top.
        m_fixedView = new TFixedColumnsView(this, [this](QWidget *editor) { return keepRefusedEditor(editor); });
        m_fixedView->setHorizontalHeader(new TGridHeader(m_fixedView));
        m_fixedView->horizontalHeader()->setHighlightSections(false);
        m_fixedView->setObjectName(objectName() + u"Fixed"_s);
        m_fixedView->setModel(m_model);
        m_fixedView->setSelectionModel(selectionModel());
        // A delegate of its own: a delegate's commit and close signals reach every view it serves.
        m_fixedView->setItemDelegate(new TDbGridDelegate(m_fixedView));
        m_fixedView->setFocusPolicy(Qt::NoFocus);
        m_fixedView->setEditTriggers(editTriggers());
        m_fixedView->setSelectionMode(selectionMode());
        m_fixedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->setVerticalScrollMode(verticalScrollMode());
        m_fixedView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_fixedView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_fixedView->verticalHeader()->setFixedWidth(verticalHeader()->width());
        m_fixedView->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
        m_fixedView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        m_fixedView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_fixedView->setFrameShape(QFrame::NoFrame);
        viewport()->stackUnder(m_fixedView);
        connect(m_fixedView->verticalScrollBar(), &QAbstractSlider::valueChanged,
                verticalScrollBar(), &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged,
                m_fixedView->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section < m_fixedCols) {
                m_fixedView->setColumnWidth(section, size);
                updateFixedGeometry();
            }
        });
        connect(m_fixedView->horizontalHeader(), &QHeaderView::sectionClicked,
                horizontalHeader(), &QHeaderView::sectionClicked);
    }
    if (m_fixedView)
        m_fixedView->setVisible(m_fixedCols > 0);
    updateFixedView();
}

void TwwDBGrid::updateFixedView()
{
    if (!m_fixedView || m_fixedCols <= 0)
        return;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        m_fixedView->setColumnHidden(column, column >= m_fixedCols);
        if (column < m_fixedCols)
            m_fixedView->setColumnWidth(column, columnWidth(column));
    }
    updateFixedGeometry();
}

void TwwDBGrid::updateFixedGeometry()
{
    if (!m_fixedView || m_fixedCols <= 0)
        return;
    m_fixedView->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width() + fixedColumnsWidth(),
                             viewport()->height() + horizontalHeader()->height());
}

void TwwDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFixedGeometry();
}

int TwwDBGrid::fixedColumnsWidth() const
{
    int width = 0;
    for (int column = 0; column < std::min(m_fixedCols, m_model->columnCount()); ++column)
        width += columnWidth(column);
    return width;
}

int TwwDBGrid::alignedScroll(int value, bool up) const
{
    const int fixedWidth = fixedColumnsWidth();
    const QHeaderView *header = horizontalHeader();
    int below = 0;
    for (int visual = m_fixedCols; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const int at = header->sectionPosition(logical) - fixedWidth;
        if (at == value)
            return at;
        if (at > value)
            return up ? at : below;
        below = at;
    }
    // Within the last column: it is wider than the room right of the fixed part.
    return up ? value : below;
}

void TwwDBGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (m_fixedCols <= 0)
        return;
    // Fully right, the last columns start just right of the fixed ones too, with room to spare
    // after the last.
    QScrollBar *bar = horizontalScrollBar();
    if (bar->maximum() > 0)
        bar->setMaximum(alignedScroll(bar->maximum(), true));
    // Columns resized or the grid narrowed: the position kept may no longer fall on a column.
    m_scrolledTo = alignedScroll(bar->value(), false);
    bar->setValue(m_scrolledTo);
}

void TwwDBGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    if (m_fixedCols <= 0 || !index.isValid() || index.column() < m_fixedCols)
        return;
    // The view alone would leave a cell under the fixed columns: it knows nothing of them.
    const int fixedWidth = fixedColumnsWidth();
    const int left = horizontalHeader()->sectionPosition(index.column()) - fixedWidth;
    const int right = left + columnWidth(index.column());
    const int room = viewport()->width() - fixedWidth;
    int target = before;
    if (left < before || right - left > room)
        target = left;   // scrolled past it, or wider than the room: its start shows
    else if (right - before > room)
        target = alignedScroll(right - room, true);
    bar->setValue(target);
}

void TwwDBGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    updateFixedGeometry();
    if (dx == 0 || m_fixedCols <= 0 || m_aligning)
        return;
    // Sideways the grid moves by whole columns, so none is left partly under the fixed ones.
    QScrollBar *bar = horizontalScrollBar();
    const int aligned = alignedScroll(bar->value(), bar->value() > m_scrolledTo);
    m_scrolledTo = aligned;
    if (aligned != bar->value()) {
        QScopedValueRollback<bool> guard(m_aligning, true);
        bar->setValue(aligned);
    }
}

void TwwDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    m_refusedOpen = false;
    {
        // The editor of the cell left hands over its text first, in whichever view it is open;
        // what that stirs in the dataset must not move the grid meanwhile.
        QScopedValueRollback<bool> guard(m_syncing, true);
        if (m_fixedView && previous.isValid())
            static_cast<TFixedColumnsView *>(m_fixedView)->FinishEditing(previous);
        QTableView::currentChanged(current, previous);
    }
    if (m_refusedOpen && previous.isValid()) {
        // The value was refused: the cursor stays on its cell, the typed text in the editor.
        m_refusedOpen = false;
        QScopedValueRollback<bool> guard(m_syncing, true);
        selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        return;
    }
    if (m_syncing || !current.isValid())
        return;
    const int row = current.row();
    m_column = current.column();
    if (row == m_model->CurrentRow())
        return;
    {
        // Posting the row left may reread the model; the grid follows the cursor afterwards.
        QScopedValueRollback<bool> guard(m_syncing, true);
        RunGuarded([&] { m_model->MoveToRow(row); });
    }
    showRow(m_model->CurrentRow(), m_column);
}

bool TwwDBGrid::keepRefusedEditor(QWidget *editor)
{
    for (QTableView *view : {static_cast<QTableView *>(this), m_fixedView}) {
        const auto *delegate = view ? qobject_cast<TDbGridDelegate *>(view->itemDelegate()) : nullptr;
        if (delegate && delegate->TakeRefused(editor)) {
            m_refusedOpen = true;
            editor->setFocus();
            return true;
        }
    }
    return false;
}

void TwwDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!keepRefusedEditor(editor))
        QTableView::closeEditor(editor, hint);
}

void TwwDBGrid::followDataSet(int row)
{
    if (m_syncing)
        return;
    showRow(row, currentIndex().isValid() ? currentIndex().column() : m_column);
}

void TwwDBGrid::showRow(int row, int column)
{
    QScopedValueRollback<bool> guard(m_syncing, true);
    if (row >= 0 && row < m_model->rowCount() && m_model->columnCount() > 0) {
        const QModelIndex target = m_model->index(row, std::clamp(column, 0, m_model->columnCount() - 1));
        if (currentIndex() != target) {
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
            scrollTo(target);
        }
    } else if (row < 0 && currentIndex().isValid()) {
        selectionModel()->clearCurrentIndex();
    }
    if (row != m_shownRow) {
        m_shownRow = row;
        Q_EMIT RowChanged();
    }
}

void TwwDBGrid::CommitEditor()
{
    // Cell editors are the visible direct children of a viewport.
    for (QTableView *view : {static_cast<QTableView *>(this), m_fixedView}) {
        if (!view)
            continue;
        const auto editors = view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *editor : editors)
            if (editor->isVisible() && (qobject_cast<QLineEdit *>(editor) || qobject_cast<QComboBox *>(editor)))
                QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
    }
}

void TwwDBGrid::keyPressEvent(QKeyEvent *event)
{
    TovClient *dataSet = m_model->DataSet();
    if (state() != QAbstractItemView::EditingState && dataSet && dataSet->Active()) {
        if (event->key() == Qt::Key_Escape
            && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert)) {
            RunGuarded([&] { dataSet->Cancel(); });
            return;
        }
        if (!m_model->ReadOnly() && event->key() == Qt::Key_Delete
            && event->modifiers() == Qt::ControlModifier) {
            if (!dataSet->IsEmpty() && AskYesNo(this, kConfirmDelete))
                RunGuarded([&] { dataSet->Delete(); });
            return;
        }
        if (!m_model->ReadOnly() && event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            if (RunGuarded([&] { dataSet->Insert(); }) && dataSet->State() == TDataSetState::dsInsert)
                FocusFirstEditableCell();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

bool TwwDBGrid::FocusFirstEditableCell()
{
    const int row = m_model->CurrentRow();
    if (row < 0 || row >= m_model->rowCount())
        return false;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QModelIndex cell = m_model->index(row, column);
        if (isColumnHidden(column) || !(m_model->flags(cell) & Qt::ItemIsEditable))
            continue;
        m_column = column;
        {
            QScopedValueRollback<bool> guard(m_syncing, true);
            selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
        }
        scrollTo(cell);
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

int TwwDBGrid::ColumnsWidth() const
{
    int width = 2 * frameWidth() + verticalHeader()->width();
    for (int column = 0; column < m_model->columnCount(); ++column)
        if (!isColumnHidden(column))
            width += columnWidth(column);
    return width + verticalScrollBar()->sizeHint().width();
}
