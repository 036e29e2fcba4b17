#pragma once

// Data-aware controls bound to one field of a TovClient: edit box, memo, lookup combo, date
// picker; and the navigator over a dataset. Controls show the current record; what the user types
// is assigned to the field when the control is left, putting the record into edit first.

#include "ovClientU.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <map>

class QToolButton;
class QAbstractTableModel;

// Binds a control to a field and keeps it told of the dataset's changes.
class TFieldDataLink : public TDataSetObserver {
public:
    explicit TFieldDataLink(std::function<void()> onDataChange, std::function<void()> onUpdateRecord = {});
    ~TFieldDataLink() override;
    TFieldDataLink(const TFieldDataLink &) = delete;
    TFieldDataLink &operator=(const TFieldDataLink &) = delete;

    void SetDataSet(TovClient *dataSet);
    TovClient *DataSet() const { return m_dataSet; }
    void SetFieldName(const QString &name);
    const QString &FieldName() const { return m_fieldName; }
    TField *Field() const;
    bool AutoEdit = true;

    // The current value (null when the dataset is closed or empty).
    QVariant Value() const;
    // True when the field can take a value from the control.
    bool CanModify() const;
    // Puts the record into edit (or inserts into an empty dataset) and assigns the value.
    void Assign(const QVariant &value);

private:
    void activeChanged() override { m_onDataChange(); }
    void dataSetChanged() override { m_onDataChange(); }
    void dataSetScrolled() override { m_onDataChange(); }
    void recordChanged(TField *field) override;
    void stateChanged() override { m_onDataChange(); }
    void updateRecord() override
    {
        if (m_onUpdateRecord)
            m_onUpdateRecord();
    }

    TovClient *m_dataSet = nullptr;
    QString m_fieldName;
    std::function<void()> m_onDataChange;
    std::function<void()> m_onUpdateRecord;
};

// What the edit box and the memo share: the field link, text typed but not yet handed to the
// field, and read-only. The widget says how it shows a value and what its text is to the field.
template <class TTextWidget>
class TDbTextControl : public TTextWidget {
public:
    void SetDataField(TovClient *dataSet, const QString &fieldName);
    TFieldDataLink &DataLink() { return m_link; }
    void SetReadOnly(bool value);
    // Hands typed text to the field now.
    void UpdateRecord();

protected:
    explicit TDbTextControl(QWidget *parent);
    // The user changed the text: the record goes into edit, or the text goes back when it may not.
    void textTyped();
    // Shows the field's value again, unless the user is still typing into an edited record.
    void dataChange();
    // Drops what was typed and shows the field's value.
    void revert();
    bool modified() const { return m_modified; }
    void focusOutEvent(QFocusEvent *event) override;

    virtual void showValue(const TField *field, const QVariant &value) = 0;
    // The typed text as the field's value; raises when the field cannot take it.
    virtual QVariant typedValue(const TField *field) const = 0;

private:
    TFieldDataLink m_link;
    bool m_readOnly = false;
    bool m_modified = false;
};

// Edit box on a field (the grid toolkit's edit box).
class TwwDBEdit : public TDbTextControl<QLineEdit> {
    Q_OBJECT
public:
    explicit TwwDBEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showValue(const TField *field, const QVariant &value) override;
    QVariant typedValue(const TField *field) const override;
};

// Memo on a text or memo field.
class TwwDBMemo : public TDbTextControl<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TwwDBMemo(QWidget *parent = nullptr);

protected:
    void showValue(const TField *field, const QVariant &value) override;
    QVariant typedValue(const TField *field) const override;

private:
    bool m_loading = false;
};

// Lookup combo: stores the key of the chosen record of a lookup dataset, shows its result field.
class TwwDBLookupCombo : public QComboBox, private TDataSetObserver {
    Q_OBJECT
public:
    explicit TwwDBLookupCombo(QWidget *parent = nullptr);
    ~TwwDBLookupCombo() override;
    void SetDataField(TovClient *dataSet, const QString &fieldName);
    // The lookup table, its key field, the field shown, its width in characters and its title.
    void SetLookup(TovClient *lookupTable, const QString &lookupField, const QString &displayField,
                   int displayWidth, const QString &title);
    TFieldDataLink &DataLink() { return m_link; }
    TovClient *LookupTable() const { return m_lookupTable; }
    void SetReadOnly(bool value);
    bool ReadOnly() const { return m_readOnly; }

private:
    void dataSetChanged() override { reloadList(); }
    void activeChanged() override { reloadList(); }
    void reloadList();
    void dataChange();
    void choose(int index);

    TFieldDataLink m_link;
    TovClient *m_lookupTable = nullptr;
    QString m_lookupField;
    QString m_displayField;
    QString m_title;
    int m_displayWidth = 20;
    QAbstractTableModel *m_listModel = nullptr;
    std::vector<QVariant> m_keys;
    bool m_readOnly = false;
    bool m_loading = false;
};

// Date picker that may be empty: typed text in the display format (or its digits alone, with a
// two-digit year from 1950 to 2049), or a date picked from the calendar.
class TwwDBDateTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit TwwDBDateTimePicker(QWidget *parent = nullptr);
    void SetDataField(TovClient *dataSet, const QString &fieldName);
    TFieldDataLink &DataLink() { return m_link; }
    // The platform's notation: "dd/mm/yyyy", "ddmmyyyy".
    void SetDisplayFormat(const QString &format);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetReadOnly(bool value);
    QLineEdit *Editor() const { return m_edit; }
    QDate Date() const;
    // Reads the typed text into the field; text that is no date is refused with a message and
    // stays in the box for correction.
    void UpdateRecord();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dataChange();
    void showCalendar();

    TFieldDataLink m_link;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QString m_displayFormat = QStringLiteral("dd/mm/yyyy");
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_refusing = false;
};

// Navigator over a dataset: a row of buttons that move, insert, delete, edit, post and cancel.
class TwwDBNavigator : public QWidget, private TDataSetObserver {
    Q_OBJECT
public:
    enum TButton {
        nbFirst, nbPriorPage, nbPrior, nbNext, nbNextPage, nbLast,
        nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbCustom, nbRefresh
    };
    explicit TwwDBNavigator(QWidget *parent = nullptr);
    ~TwwDBNavigator() override;

    void SetDataSet(TovClient *dataSet);
    TovClient *DataSet() const { return m_dataSet; }
    // The buttons shown, in this order.
    void SetButtons(const std::vector<TButton> &buttons);
    std::vector<TButton> Buttons() const { return m_order; }
    void SetHint(TButton button, const QString &hint);
    QToolButton *Button(TButton button) const;
    // The standard hints of the buttons.
    static QString DefaultHint(TButton button);
    // What a click on the button does (the custom button does nothing). After an insert the focus
    // goes to the first editable cell or control of the new record, so that typing lands in it.
    void Click(TButton button);
    // Focuses the first editable place of the current record in the navigator's window: a cell of
    // an editable grid on the same dataset, else the first data-aware control on it in tab order.
    // False when there is none.
    bool FocusCurrentRecord();

Q_SIGNALS:
    void CustomClick();

private:
    void activeChanged() override { updateButtons(); }
    void dataSetChanged() override { updateButtons(); }
    void dataSetScrolled() override { updateButtons(); }
    void stateChanged() override { updateButtons(); }
    void updateButtons();
    static void refresh(TovClient &dataSet);

    TovClient *m_dataSet = nullptr;
    std::vector<TButton> m_order;
    std::map<TButton, QToolButton *> m_buttons;
};

// Hands text typed into the focused data-aware control (or grid cell) to its field, so that a
// command started from a menu sees it.
void UpdateFocusedControl();

// The dataset a widget edits or moves: that of the data-aware control, grid or navigator it is
// (or is part of); null for any other widget.
TovClient *BoundDataSet(const QWidget *widget);

// Once per application: when the focus leaves a record that was inserted and never changed for a
// widget that is not bound to its dataset, the insert is cancelled, not posted, as browse mode
// posts only a modified record. Data-aware controls install it when they are created.
void CancelUntouchedInsertsOnLeave();
