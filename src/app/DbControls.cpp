/*
 * Implements the data-aware controls. Each control owns a TFieldDataLink that observes a TovClient
 * and calls the control's dataChange when the dataset opens, scrolls, changes state or changes the
 * bound field, and calls its UpdateRecord when the dataset asks for pending values. Typing sets a
 * modified flag and puts the record into edit at once. The typed text is converted and assigned to
 * the field only on focus out, Return, an updateRecord notice or UpdateFocusedControl, and
 * dataChange keeps typed text while the record stays in edit. The navigator observes its dataset
 * to enable its buttons and hands the focused control's text over before any button acts, while
 * one application-wide focus watcher cancels inserted records that were left untouched.
 */
#include "DbControls.h"

#include "Application.h"
#include "DbFieldText.h"
#include "DbGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A null dataset counts as not editing, so callers may pass the dataset of an unbound link.
bool isEditing(const TovClient *dataSet)
{
    return dataSet && (dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert);
}

// Puts the current record into edit; an empty dataset gets a new record, as the platform does.
void beginEdit(TovClient *dataSet)
{
    // Only browse state starts an edit; a record already in edit or insert, or a dataset in any
    // other state, is left as it is.
    if (dataSet->State() != TDataSetState::dsBrowse)
        return;
    if (dataSet->IsEmpty())
        dataSet->Append();
    else
        dataSet->Edit();
}

} // namespace

// --- Field link --------------------------------------------------------------------------------

TFieldDataLink::TFieldDataLink(std::function<void()> onDataChange, std::function<void()> onUpdateRecord)
    : m_onDataChange(std::move(onDataChange))
    , m_onUpdateRecord(std::move(onUpdateRecord))
{
}

// Unregisters so that the dataset keeps no observer pointer to a destroyed link.
TFieldDataLink::~TFieldDataLink()
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

void TFieldDataLink::SetDataSet(TovClient *dataSet)
{
    // Rebinding the same dataset does nothing, not even a refresh; otherwise the observer moves
    // from the old dataset to the new one and the control is refreshed, also when the new dataset
    // is null.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    m_onDataChange();
}

void TFieldDataLink::SetFieldName(const QString &name)
{
    m_fieldName = name;
    // Refreshes even when the name is unchanged; SetDataField sets the name before the dataset, so
    // this first refresh shows an empty value if no dataset is bound yet.
    m_onDataChange();
}

TField *TFieldDataLink::Field() const
{
    // The field is looked up again on each call, so it follows changes to the dataset's fields;
    // the result is null when unbound or when no field has that name.
    if (!m_dataSet || m_fieldName.isEmpty())
        return nullptr;
    return m_dataSet->FindField(m_fieldName);
}

QVariant TFieldDataLink::Value() const
{
    TField *field = Field();
    // An empty dataset shows null in browse, but in insert or edit the pending value is shown,
    // since beginEdit's Append leaves an empty dataset holding a record being edited.
    if (!field || !m_dataSet->Active() || (m_dataSet->IsEmpty() && !isEditing(m_dataSet)))
        return {};
    return field->AsVariant();
}

bool TFieldDataLink::CanModify() const
{
    const TField *field = Field();
    // With AutoEdit a browsing record may take a value, and Assign then puts it into edit; without
    // AutoEdit the record must already be in edit or insert. Calculated fields never take a value.
    return field && m_dataSet->Active() && !field->ReadOnly()
        && field->FieldKind() != TFieldKind::fkCalculated
        && (AutoEdit || isEditing(m_dataSet));
}

void TFieldDataLink::Assign(const QVariant &value)
{
    TField *field = Field();
    // Does nothing when the field cannot take the value; errors from Edit, Append or the
    // assignment reach the caller, and the controls make the call inside RunGuarded.
    if (!field || !CanModify())
        return;
    beginEdit(m_dataSet);
    field->SetAsVariant(value);
}

void TFieldDataLink::recordChanged(TField *field)
{
    // Refreshes for a whole-record change (null field), for the bound field (names compared
    // case-insensitively) or for any field that is not a data field. A change to another data
    // field refreshes only when the bound field itself is not a data field.
    if (!field || field->FieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0
        || field->FieldKind() != TFieldKind::fkData)
        m_onDataChange();
    else if (TField *own = Field(); own && own->FieldKind() != TFieldKind::fkData)
        m_onDataChange();
}

// --- Edit box and memo ------------------------------------------------------------------------

template <class TTextWidget>
TDbTextControl<TTextWidget>::TDbTextControl(QWidget *parent)
    : TTextWidget(parent)
    , m_link([this] { dataChange(); }, [this] { UpdateRecord(); })
{
}

template <class TTextWidget>
void TDbTextControl<TTextWidget>::SetDataField(TovClient *dataSet, const QString &fieldName)
{
    // The name is set before the dataset so that the refresh fired by binding the dataset already
    // finds the field.
    m_link.SetFieldName(fieldName);
    m_link.SetDataSet(dataSet);
}

template <class TTextWidget>
void TDbTextControl<TTextWidget>::SetReadOnly(bool value)
{
    m_readOnly = value;
    // Applied through dataChange, which sets the widget's read-only from this flag together with
    // CanModify; while typed text is pending in an edited record, dataChange returns early and the
    // widget keeps its current state.
    dataChange();
}

template <class TTextWidget>
void TDbTextControl<TTextWidget>::textTyped()
{
    // Only the first change after a load does work; later keystrokes return at once while the flag
    // stays set.
    if (m_modified)
        return;
    // Text typed where the field cannot take it is undone at once by showing the field's value
    // again.
    if (!m_link.CanModify() || m_readOnly) {
        dataChange();
        return;
    }
    // The flag is set before beginEdit because entering edit fires stateChanged and so dataChange,
    // which must keep the typed text instead of reloading the field.
    m_modified = true;
    // If entering edit fails, the error has already been shown, the typed text is dropped and the
    // field's value comes back.
    if (!RunGuarded([this] { beginEdit(m_link.DataSet()); })) {
        m_modified = false;
        dataChange();
    }
}

template <class TTextWidget>
void TDbTextControl<TTextWidget>::dataChange()
{
    // Text the user is still typing into an edited record stays until it is handed over.
    if (m_modified && isEditing(m_link.DataSet()))
        return;
    // From here any typed text is discarded; this also covers a record that left edit elsewhere,
    // for example through a Post or Cancel on the navigator.
    m_modified = false;
    showValue(m_link.Field(), m_link.Value());
    TTextWidget::setReadOnly(m_readOnly || !m_link.CanModify());
}

template <class TTextWidget>
void TDbTextControl<TTextWidget>::revert()
{
    m_modified = false;
    dataChange();
}

template <class TTextWidget>
void TDbTextControl<TTextWidget>::UpdateRecord()
{
    if (!m_modified)
        return;
    // typedValue may raise while converting; whether the conversion and assignment succeed or
    // fail, the flag is then cleared and the field's value shown again, so rejected text does not
    // stay in the box.
    RunGuarded([&] { m_link.Assign(typedValue(m_link.Field())); });
    m_modified = false;
    dataChange();
}

template <class TTextWidget>
void TDbTextControl<TTextWidget>::focusOutEvent(QFocusEvent *event)
{
    // The text is handed over before the base class handles the loss of focus.
    UpdateRecord();
    TTextWidget::focusOutEvent(event);
}

// The template's members are defined only in this file, so these explicit instantiations are the
// only widget types the template can be used with.
template class TDbTextControl<QLineEdit>;
template class TDbTextControl<QPlainTextEdit>;

TwwDBEdit::TwwDBEdit(QWidget *parent)
    : TDbTextControl<QLineEdit>(parent)
{
    // Installs the application-wide insert watcher; after the first control has created it, the
    // call does nothing.
    CancelUntouchedInsertsOnLeave();
    // textEdited fires only for user edits and not for setText in showValue, so loading a value
    // never counts as typing.
    connect(this, &QLineEdit::textEdited, this, [this] { textTyped(); });
    connect(this, &QLineEdit::returnPressed, this, &TwwDBEdit::UpdateRecord);
}

void TwwDBEdit::showValue(const TField *field, const QVariant &value)
{
    setText(FieldDisplayText(field, value));
    // String fields limit input to their size; other types, and a size of zero, get 32767, which
    // is QLineEdit's default maximum length.
    setMaxLength(field && isStringType(field->DataType()) && field->Size() > 0 ? field->Size() : 32767);
}

QVariant TwwDBEdit::typedValue(const TField *field) const
{
    return FieldValueFromText(field, text());
}

void TwwDBEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape only reverts pending text; with nothing typed, the key goes on to QLineEdit as usual.
    if (event->key() == Qt::Key_Escape && modified()) {
        revert();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TwwDBMemo::TwwDBMemo(QWidget *parent)
    : TDbTextControl<QPlainTextEdit>(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Showing the field's value changes the text too: that is no typing.
        if (!m_loading)
            textTyped();
    });
}

void TwwDBMemo::showValue(const TField *, const QVariant &value)
{
    const QString text = value.toString();
    // Skipping an unchanged text keeps the cursor, scroll position and undo history, all of which
    // setPlainText would reset.
    if (text != toPlainText()) {
        // The rollback restores m_loading even if setPlainText throws.
        QScopedValueRollback<bool> guard(m_loading, true);
        setPlainText(text);
    }
}

QVariant TwwDBMemo::typedValue(const TField *) const
{
    const QString typed = toPlainText();
    // An empty memo stores null rather than an empty string.
    return typed.isEmpty() ? QVariant() : QVariant(typed);
}

// --- Lookup combo ------------------------------------------------------------------------------

namespace {

// The drop-down list of a lookup combo: one titled column of the lookup's results.
class TLookupListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetRows(QStringList rows)
    {
        // A full reset, so the combo's view and current index are rebuilt from the new list.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    void SetTitle(const QString &title)
    {
        m_title = title;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // checkIndex guards m_rows.at against an invalid index, one from another model or a row
        // out of range.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_rows.at(index.row());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0)
            return m_title;
        return {};
    }

private:
    QStringList m_rows;
    QString m_title;
};

} // namespace

// The link gets no updateRecord callback because a choice is assigned at once in choose, so the
// combo never holds pending input.
TwwDBLookupCombo::TwwDBLookupCombo(QWidget *parent)
    : QComboBox(parent)
    , m_link([this] { dataChange(); })
{
    auto *listModel = new TLookupListModel(this);
    m_listModel = listModel;
    setModel(listModel);
    // A table view shows the model's horizontal header, so the lookup's title appears above the
    // list.
    auto *view = new QTableView(this);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    setView(view);
    // activated fires only on a user choice, unlike currentIndexChanged, which also fires for the
    // setCurrentIndex call in dataChange.
    connect(this, &QComboBox::activated, this, &TwwDBLookupCombo::choose);
}

TwwDBLookupCombo::~TwwDBLookupCombo()
{
    // Only the lookup table is unregistered here; the data link unregisters from the bound dataset
    // in its own destructor.
    if (m_lookupTable)
        m_lookupTable->RemoveObserver(this);
}

void TwwDBLookupCombo::SetDataField(TovClient *dataSet, const QString &fieldName)
{
    m_link.SetFieldName(fieldName);
    m_link.SetDataSet(dataSet);
}

void TwwDBLookupCombo::SetLookup(TovClient *lookupTable, const QString &lookupField,
                                 const QString &displayField, int displayWidth, const QString &title)
{
    // Setting the same table again removes the observer and then adds it back, so only one
    // registration remains.
    if (m_lookupTable)
        m_lookupTable->RemoveObserver(this);
    m_lookupTable = lookupTable;
    m_lookupField = lookupField;
    m_displayField = displayField;
    m_displayWidth = displayWidth;
    m_title = title;
    static_cast<TLookupListModel *>(m_listModel)->SetTitle(title);
    // Example: an average character width of 7 pixels and a width of 20 gives 7*20+24 = 164
    // pixels.
    view()->setMinimumWidth(fontMetrics().averageCharWidth() * displayWidth + 24);
    if (m_lookupTable)
        m_lookupTable->AddObserver(this);
    reloadList();
}

void TwwDBLookupCombo::SetReadOnly(bool value)
{
    m_readOnly = value;
}

void TwwDBLookupCombo::reloadList()
{
    QStringList rows;
    m_keys.clear();
    if (m_lookupTable && m_lookupTable->Active()) {
        const TField *key = m_lookupTable->FindField(m_lookupField);
        const TField *shown = m_lookupTable->FindField(m_displayField);
        // If either field is missing, or the table is closed, the list stays empty and any key
        // then shows no selection.
        for (int row = 0; key && shown && row < m_lookupTable->DisplayRowCount(); ++row) {
            // m_keys and the list rows stay aligned by index, so key i belongs to row i; choose
            // and dataChange rely on this.
            m_keys.push_back(m_lookupTable->DisplayValue(row, key));
            rows << FieldDisplayText(shown, m_lookupTable->DisplayValue(row, shown));
        }
    }
    {
        // The model reset may change the current index, and m_loading keeps choose from taking
        // that change for a user choice.
        QScopedValueRollback<bool> guard(m_loading, true);
        static_cast<TLookupListModel *>(m_listModel)->SetRows(rows);
    }
    // The selection is restored from the field after each reload.
    dataChange();
}

void TwwDBLookupCombo::dataChange()
{
    // A key without a matching reference record shows nothing.
    const QVariant key = m_link.Value();
    int found = -1;
    if (!key.isNull()) {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            // Keys are compared as strings, so an integer 5 and a string "5" match; when keys
            // repeat, the first match wins.
            if (m_keys[i].toString() == key.toString()) {
                found = int(i);
                break;
            }
        }
    }
    QScopedValueRollback<bool> guard(m_loading, true);
    // An index of -1 clears the selection, both for a null key and for a key missing from the
    // list.
    setCurrentIndex(found);
}

void TwwDBLookupCombo::choose(int index)
{
    if (m_loading)
        return;
    // A refused choice puts the field's own key back on display.
    if (m_readOnly || index < 0 || index >= int(m_keys.size()) || !m_link.CanModify()) {
        dataChange();
        return;
    }
    // On error the selection reverts; on success the new value returns through recordChanged,
    // which refreshes the combo.
    if (!RunGuarded([&] { m_link.Assign(m_keys[std::size_t(index)]); }))
        dataChange();
}

// --- Date picker -------------------------------------------------------------------------------

TwwDBDateTimePicker::TwwDBDateTimePicker(QWidget *parent)
    : QWidget(parent)
    , m_link([this] { dataChange(); }, [this] { UpdateRecord(); })
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    // Starts from the system's date format rather than the member's default.
    m_displayFormat = SystemDateFormat();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_button->setText(u"\u25BE"_s);
    // The button never takes the focus, so a click on it does not cause the edit box's focus-out
    // handover.
    m_button->setFocusPolicy(Qt::NoFocus);
    // The focus goes to the inner edit, and its focus loss and keys are caught in eventFilter.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &TwwDBDateTimePicker::showCalendar);
    // Same flow as textTyped in the text controls: the flag is set before beginEdit so that the
    // state change does not reload the text.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (m_modified)
            return;
        if (m_readOnly || !m_link.CanModify()) {
            dataChange();
            return;
        }
        m_modified = true;
        if (!RunGuarded([this] { beginEdit(m_link.DataSet()); })) {
            m_modified = false;
            dataChange();
        }
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &TwwDBDateTimePicker::UpdateRecord);
}

void TwwDBDateTimePicker::SetDataField(TovClient *dataSet, const QString &fieldName)
{
    m_link.SetFieldName(fieldName);
    m_link.SetDataSet(dataSet);
}

void TwwDBDateTimePicker::SetDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    dataChange();
}

void TwwDBDateTimePicker::SetReadOnly(bool value)
{
    m_readOnly = value;
    dataChange();
}

QDate TwwDBDateTimePicker::Date() const
{
    const QVariant value = m_link.Value();
    if (value.isNull())
        return {};
    // A date field may deliver either QDate or QDateTime; only the date part is kept.
    return value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date();
}

void TwwDBDateTimePicker::dataChange()
{
    if (m_modified && isEditing(m_link.DataSet()))
        return;
    m_modified = false;
    const QDate date = Date();
    // QtDateFormat turns the platform's notation into a Qt format string; a null or invalid date
    // shows an empty box.
    m_edit->setText(date.isValid() ? date.toString(QtDateFormat(m_displayFormat)) : QString());
    const bool readOnly = m_readOnly || !m_link.CanModify();
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
}

void TwwDBDateTimePicker::UpdateRecord()
{
    if (!m_modified)
        return;
    QDate date;
    // Three outcomes: empty text stores null, a valid date is stored, and invalid text is refused.
    // Only the first two clear the flag and redisplay the field.
    switch (ParseDateText(m_edit->text(), m_displayFormat, &date)) {
    case TDateParse::Empty:
        RunGuarded([&] { m_link.Assign(QVariant()); });
        break;
    case TDateParse::Valid:
        RunGuarded([&] { m_link.Assign(DateValue(date)); });
        break;
    case TDateParse::Invalid: {
        // The typed text stays for correction and the cursor returns to it.
        if (m_refusing)
            return;
        QScopedValueRollback<bool> guard(m_refusing, true);
        ShowErrorMessage(u"'%1' δεν είναι έγκυρη ημερομηνία"_s.arg(m_edit->text()));
        // Refocusing is deferred to the event loop so that it runs after the focus change in
        // progress. m_modified stays set, so the typed text is kept; with m_edit as the context,
        // the call is dropped if the edit is destroyed.
        QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->setFocus(); });
        return;
    }
    }
    m_modified = false;
    dataChange();
}

bool TwwDBDateTimePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut)
            UpdateRecord();
        else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Escape with pending text restores the field's date and consumes the key; otherwise
            // the key passes on.
            if (key->key() == Qt::Key_Escape && m_modified) {
                m_modified = false;
                dataChange();
                return true;
            }
            // Alt+Down opens the calendar, the same shortcut a combo box uses.
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
                showCalendar();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TwwDBDateTimePicker::showCalendar()
{
    if (m_readOnly || !m_link.CanModify())
        return;
    auto *calendar = new QCalendarWidget(this);
    // A popup closes on an outside click, and WA_DeleteOnClose frees it then or after a pick, so
    // each opening creates a new calendar.
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    const QDate date = Date();
    if (date.isValid())
        calendar->setSelectedDate(date);
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate &picked) {
        calendar->close();
        // The flag is cleared before assigning, so the picked date replaces any typed text and
        // dataChange does not return early.
        m_modified = false;
        RunGuarded([&] { m_link.Assign(DateValue(picked)); });
        dataChange();
    });
    // Places the calendar just below the picker.
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

// --- Navigator ---------------------------------------------------------------------------------

TwwDBNavigator::TwwDBNavigator(QWidget *parent)
    : QWidget(parent)
{
    CancelUntouchedInsertsOnLeave();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The default row leaves out the page, custom and refresh buttons.
    SetButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
}

TwwDBNavigator::~TwwDBNavigator()
{
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
}

QString TwwDBNavigator::DefaultHint(TButton button)
{
    switch (button) {
    case nbFirst: return u"Μετακίνηση στην πρώτη εγγραφή"_s;
    // The page buttons' hints speak of 10 records, matching MoveBy(10) in Click.
    case nbPriorPage: return u"Μετακίνηση πίσω 10 εγγραφές"_s;
    case nbPrior: return u"Μετακίνηση πίσω 1 εγγραφή"_s;
    case nbNext: return u"Μετακίνηση μπροστά 1 εγγραφή"_s;
    case nbNextPage: return u"Μετακίνηση μπροστά 10 εγγραφές"_s;
    case nbLast: return u"Μετακίνηση στην τελευταία εγγραφή"_s;
    case nbInsert: return u"Εισαγωγή εγγραφής"_s;
    case nbDelete: return u"Διαγραφή τρέχουσας εγγραφής"_s;
    case nbEdit: return u"Ενημέρωση τρέχουσας εγγραφής"_s;
    case nbPost: return u"Αποθήκευση (προσωρινή)"_s;
    case nbCancel: return u"Ακύρωση αλλαγών"_s;
    case nbCustom: return {};
    case nbRefresh: return u"Ανανέωση δεδομένων"_s;
    }
    return {};
}

namespace {
QString glyph(TwwDBNavigator::TButton button)
{
    switch (button) {
    case TwwDBNavigator::nbFirst: return u"|\u25C0"_s;
    case TwwDBNavigator::nbPriorPage: return u"\u25C0\u25C0"_s;
    case TwwDBNavigator::nbPrior: return u"\u25C0"_s;
    case TwwDBNavigator::nbNext: return u"\u25B6"_s;
    case TwwDBNavigator::nbNextPage: return u"\u25B6\u25B6"_s;
    case TwwDBNavigator::nbLast: return u"\u25B6|"_s;
    case TwwDBNavigator::nbInsert: return u"+"_s;
    case TwwDBNavigator::nbDelete: return u"\u2212"_s;
    case TwwDBNavigator::nbEdit: return u"\u25B2"_s;
    case TwwDBNavigator::nbPost: return u"\u2714"_s;
    case TwwDBNavigator::nbCancel: return u"\u2716"_s;
    case TwwDBNavigator::nbCustom: return u"\u2026"_s;
    case TwwDBNavigator::nbRefresh: return u"\u27F3"_s;
    }
    return {};
}
} // namespace

void TwwDBNavigator::SetButtons(const std::vector<TButton> &buttons)
{
    // The old buttons are deleted, then new ones are created in the given order and added to the
    // layout.
    for (auto &[kind, button] : m_buttons)
        delete button;
    m_buttons.clear();
    m_order = buttons;
    for (TButton kind : buttons) {
        auto *button = new QToolButton(this);
        // Object names use the enum's number; for example nbInsert, the seventh enumerator, is
        // named "nav6".
        button->setObjectName(u"nav%1"_s.arg(int(kind)));
        button->setText(glyph(kind));
        button->setToolTip(DefaultHint(kind));
        button->setStatusTip(DefaultHint(kind));
        button->setMinimumSize(25, 25);
        // Taking the focus hands a typed value to its field before the button acts.
        button->setFocusPolicy(Qt::StrongFocus);
        // The kind is captured by value, so each button reports its own kind.
        connect(button, &QToolButton::clicked, this, [this, kind] { Click(kind); });
        layout()->addWidget(button);
        m_buttons[kind] = button;
    }
    updateButtons();
}

void TwwDBNavigator::SetHint(TButton button, const QString &hint)
{
    if (QToolButton *b = Button(button)) {
        b->setToolTip(hint);
        b->setStatusTip(hint);
    }
}

QToolButton *TwwDBNavigator::Button(TButton button) const
{
    const auto it = m_buttons.find(button);
    // Null for a kind that is not among the shown buttons.
    return it == m_buttons.end() ? nullptr : it->second;
}

void TwwDBNavigator::SetDataSet(TovClient *dataSet)
{
    // Same rebinding rules as the field link: the same dataset does nothing, otherwise the
    // observer moves and the buttons are updated.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->RemoveObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->AddObserver(this);
    updateButtons();
}

void TwwDBNavigator::Click(TButton button)
{
    // The custom button works even without an active dataset; every other button needs one.
    if (button == nbCustom) {
        Q_EMIT CustomClick();
        return;
    }
    TovClient *ds = m_dataSet;
    if (!ds || !ds->Active())
        return;
    // Pending typed text is assigned first, so a move, post or cancel acts on it.
    UpdateFocusedControl();
    RunGuarded([&] {
        switch (button) {
        case nbFirst: ds->First(); break;
        case nbPriorPage: ds->MoveBy(-10); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbNextPage: ds->MoveBy(10); break;
        case nbLast: ds->Last(); break;
        case nbInsert:
            ds->Insert();
            // The focus moves only when the dataset really ended in insert state.
            if (ds->State() == TDataSetState::dsInsert)
                FocusCurrentRecord();
            break;
        case nbDelete:
            if (AskYesNo(this, u"Διαγραφή εγγραφής;"_s))
                ds->Delete();
            break;
        case nbEdit: ds->Edit(); break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbCustom: break;
        case nbRefresh: refresh(*ds); break;
        }
    });
    // Runs whether or not the command raised an error.
    updateButtons();
}

namespace {

bool readOnlyControl(const QWidget *widget)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(widget))
        return memo->isReadOnly();
    if (const auto *combo = qobject_cast<const TwwDBLookupCombo *>(widget))
        return combo->ReadOnly();
    // Any other widget type counts as writable; the date picker is reached through its inner
    // QLineEdit.
    return false;
}

} // namespace

bool TwwDBNavigator::FocusCurrentRecord()
{
    if (!m_dataSet)
        return false;
    QWidget *top = window();
    const auto grids = top->findChildren<TwwDBGrid *>();
    // Grids are tried before controls. A grid must be visible, enabled and writable, and must
    // accept the focus in an editable cell.
    for (TwwDBGrid *grid : grids)
        if (grid->DataSet() == m_dataSet && grid->isVisible() && grid->isEnabled() && !grid->Model()->ReadOnly()
            && grid->FocusFirstEditableCell())
            return true;
    // Walks the window's tab chain once and stops when it returns to the window. Buttons inside
    // navigators and grids, which were already tried, are skipped.
    for (QWidget *w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled() && !readOnlyControl(w)
            && !qobject_cast<TwwDBNavigator *>(w->parentWidget()) && !qobject_cast<TwwDBGrid *>(w)
            && BoundDataSet(w) == m_dataSet) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void TwwDBNavigator::refresh(TovClient &dataSet)
{
    // The table lives in memory and has nothing to fetch again: the view is built anew (under the
    // filter in force) and the cursor kept where it was.
    const int recNo = dataSet.RecNo();
    dataSet.SetFiltered(dataSet.Filtered());
    if (recNo > 0 && recNo <= dataSet.RecordCount())
        dataSet.SetRecNo(recNo);
}

void TwwDBNavigator::updateButtons()
{
    // Example: with no dataset or a closed one, every button except Custom is off; in insert or
    // edit, Post and Cancel are on and Edit is off.
    const bool active = m_dataSet && m_dataSet->Active();
    const bool editing = active && isEditing(m_dataSet);
    const bool empty = !active || m_dataSet->IsEmpty();
    const bool bof = !active || m_dataSet->Bof();
    const bool eof = !active || m_dataSet->Eof();
    for (auto &[kind, button] : m_buttons) {
        bool enabled = active;
        switch (kind) {
        case nbFirst:
        case nbPriorPage:
        case nbPrior: enabled = active && !bof; break;
        case nbNext:
        case nbNextPage:
        case nbLast: enabled = active && !eof; break;
        case nbInsert: enabled = active; break;
        case nbDelete: enabled = active && !empty; break;
        case nbEdit: enabled = active && !editing && !empty; break;
        case nbPost:
        case nbCancel: enabled = editing; break;
        case nbCustom: enabled = true; break;
        case nbRefresh: enabled = active; break;
        }
        button->setEnabled(enabled);
    }
}

// --- Focus -------------------------------------------------------------------------------------

void UpdateFocusedControl()
{
    // Walks up from the focused widget so that a focused child, such as the date picker's inner
    // edit, finds its control; the first data-aware ancestor handles it and the walk stops. The
    // lookup combo needs nothing here because it assigns each choice at once.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto *edit = qobject_cast<TwwDBEdit *>(w)) {
            edit->UpdateRecord();
            return;
        }
        if (auto *memo = qobject_cast<TwwDBMemo *>(w)) {
            memo->UpdateRecord();
            return;
        }
        if (auto *picker = qobject_cast<TwwDBDateTimePicker *>(w)) {
            picker->UpdateRecord();
            return;
        }
        if (auto *grid = qobject_cast<TwwDBGrid *>(w)) {
            grid->CommitEditor();
            return;
        }
    }
}

TovClient *BoundDataSet(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *edit = qobject_cast<const TwwDBEdit *>(w))
            return const_cast<TwwDBEdit *>(edit)->DataLink().DataSet();
        if (const auto *memo = qobject_cast<const TwwDBMemo *>(w))
            return const_cast<TwwDBMemo *>(memo)->DataLink().DataSet();
        if (const auto *combo = qobject_cast<const TwwDBLookupCombo *>(w))
            return const_cast<TwwDBLookupCombo *>(combo)->DataLink().DataSet();
        if (const auto *picker = qobject_cast<const TwwDBDateTimePicker *>(w))
            return const_cast<TwwDBDateTimePicker *>(picker)->DataLink().DataSet();
        if (const auto *grid = qobject_cast<const TwwDBGrid *>(w))
            return grid->DataSet();
        if (const auto *navigator = qobject_cast<const TwwDBNavigator *>(w))
            return navigator->DataSet();
        // Stops at the window boundary, so widgets in a dialog never report the dataset of the
        // window behind it.
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void CancelUntouchedInsertsOnLeave()
{
    // The watch lives with the application object, which tests may create more than once.
    static QPointer<QObject> watch;
    // A live watch means the watcher is installed. The QPointer becomes null when the application
    // object that owns the watch is destroyed, so the next application gets a new one; without an
    // application nothing happens.
    if (watch || !qApp)
        return;
    watch = new QObject(qApp);
    // With watch as the context, the connection ends when the watch is destroyed together with its
    // application.
    QObject::connect(qApp, &QApplication::focusChanged, watch, [](QWidget *old, QWidget *now) {
        // Another window taking the focus (a message box, the menu) leaves nothing.
        if (!old || !now || old->window() != now->window())
            return;
        TovClient *dataSet = BoundDataSet(old);
        // Cancels only an open, unmodified insert whose dataset the new focus does not share; for
        // example, moving from an inserted grid row to its navigator keeps the insert.
        if (!dataSet || !dataSet->Active() || dataSet->State() != TDataSetState::dsInsert || dataSet->Modified()
            || BoundDataSet(now) == dataSet)
            return;
        // An error from Cancel is shown, and the focus change goes on.
        RunGuarded([dataSet] { dataSet->Cancel(); });
    });
}
