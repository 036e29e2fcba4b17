/*
 * Builds and runs the search dialog. The left side lists the dataset's selected fields; the right
 * side has a value page and a range page that edit the criterion of the field current in the list.
 * Criteria holds every field's criterion: showCriterion() copies the current field's criterion
 * into the widgets, and storeCriterion() copies the widgets back whenever the user changes one,
 * with m_showing keeping the first from setting off the second. OK applies the criteria through
 * ApplyFilter(), which emits FilterChanged. TSearchInForceBar listens for that signal and shows a
 * one-line summary with a button that ends the search. SummaryRows() builds the texts shown by
 * both the summary window and the bar.
 */
#include "FilterDialog.h"

#include "Application.h"
#include "SupplCatalogue.h"
#include "ovClientU.h"

#include <QCheckBox>
#include <QCollator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// When set, Execute() calls this in place of the modal loop, and its result is taken as the
// dialog's answer.
std::function<bool(TwwFilterDialog &)> TwwFilterDialog::ExecuteHook;

namespace {

// Sets the object name, and a tooltip only when a hint is given. It returns the widget so that
// creating, naming and assigning fit in one expression.
template <typename T>
T *named(T *widget, const QString &name, const QString &hint = {})
{
    widget->setObjectName(name);
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

// Removes the "&" mnemonic markers so a caption reads as plain text in a summary: "&Exact" becomes
// "Exact".
QString plain(const QString &caption)
{
    return QString(caption).remove(u'&');
}

} // namespace

TwwFilterDialog::TwwFilterDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"TwwFilterDialog"_s);
    setModal(true);

    // Left: the fields.
    tabFieldsShown = named(new QTabBar(this), u"tabFieldsShown"_s,
                           u"Εμφάνιση όλων των πεδίων ή μόνο των πεδίων που χρησιμοποιούνται στην αναζήτηση"_s);
    // Tab 0 lists every selected field and tab 1 only the fields with a criterion set;
    // fillFieldList() and prepare() rely on this order.
    tabFieldsShown->addTab(u"&Όλα"_s);
    tabFieldsShown->addTab(u"&Πεδία αναζήτησης"_s);
    lblFields = named(new QLabel(u"&Πεδία"_s, this), u"lblFields"_s);
    lstFields = named(new QListWidget(this), u"lstFields"_s);
    lblFields->setBuddy(lstFields);
    grpFieldOrder = named(new QGroupBox(u"Σειρά πεδίων"_s, this), u"grpFieldOrder"_s,
                          u"Ταξινομίστε τη λίστα των πεδίων αλφαβητικά ή στην φυσική λογική τους σειρά"_s);
    rbAlphabetic = named(new QRadioButton(u"Αλφα&βητικά"_s, grpFieldOrder), u"rbAlphabetic"_s);
    rbLogical = named(new QRadioButton(u"&Λογική"_s, grpFieldOrder), u"rbLogical"_s);
    rbLogical->setChecked(true);
    auto *orderLayout = new QHBoxLayout(grpFieldOrder);
    orderLayout->addWidget(rbAlphabetic);
    orderLayout->addWidget(rbLogical);
    auto *left = new QVBoxLayout;
    left->addWidget(tabFieldsShown);
    left->addWidget(lblFields);
    left->addWidget(lstFields, 1);
    left->addWidget(grpFieldOrder);

    // Right: the criterion of the current field.
    pgcSearch = named(new QTabWidget(this), u"pgcSearch"_s, u"Αναζητήστε στα πεδία με τιμή ή με εύρος τιμών"_s);
    pgcSearch->setTabPosition(QTabWidget::North);
    auto *valuePage = named(new QWidget, u"tshValue"_s);
    lblValue = named(new QLabel(u"&Τιμή πεδίου"_s, valuePage), u"lblValue"_s);
    edtValue = named(new QLineEdit(valuePage), u"edtValue"_s, u"Εισάγετε την τιμή αναζήτησης του πεδίου"_s);
    lblValue->setBuddy(edtValue);
    btnClearValue = named(new QPushButton(u"&Σβήσιμο"_s, valuePage), u"btnClearValue"_s,
                          u"Καθαρισμός της τιμής αναζήτησης του τρέχοντος πεδίου"_s);
    grpMatch = named(new QGroupBox(u"Τύπος αναζήτησης"_s, valuePage), u"grpMatch"_s,
                     u"Ορίστε πως θα πρέπει να συγκριθούν οι τιμές των πεδίων"_s);
    rbExact = named(new QRadioButton(u"&Ακριβής ταύτιση"_s, grpMatch), u"rbExact"_s);
    rbStart = named(new QRadioButton(u"Α&κριβής ταύτιση στην αρχή"_s, grpMatch), u"rbStart"_s);
    rbAnywhere = named(new QRadioButton(u"&Μερική ταύτιση παντού"_s, grpMatch), u"rbAnywhere"_s);
    // Matching at the start is the default. It is also what storeCriterion() records when no match
    // button is checked.
    rbStart->setChecked(true);
    auto *matchLayout = new QVBoxLayout(grpMatch);
    for (QRadioButton *b : {rbExact, rbStart, rbAnywhere})
        matchLayout->addWidget(b);
    chkCaseSensitive = named(new QCheckBox(u"Διάκριση κεφαλαίων-μικρών"_s, valuePage), u"chkCaseSensitive"_s,
                             u"Αναζήτηση με διάκριση κεφαλαίων-μικρών"_s);
    chkNonMatching = named(new QCheckBox(u"Εγγραφές που δεν ταιριάζουν"_s, valuePage), u"chkNonMatching"_s,
                           u"Προβολή εγγραφών που δεν ταιριάζουν με τα κριτήρια"_s);
    auto *valueLayout = new QVBoxLayout(valuePage);
    valueLayout->addWidget(lblValue);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(edtValue, 1);
    valueRow->addWidget(btnClearValue);
    valueLayout->addLayout(valueRow);
    valueLayout->addWidget(grpMatch);
    valueLayout->addWidget(chkCaseSensitive);
    valueLayout->addWidget(chkNonMatching);
    valueLayout->addStretch();

    auto *rangePage = named(new QWidget, u"tshRange"_s);
    lblMin = named(new QLabel(u"&Αρχική τιμή"_s, rangePage), u"lblMin"_s);
    edtMin = named(new QLineEdit(rangePage), u"edtMin"_s, u"Εισάγετε την αρχική τιμή για το πεδίο"_s);
    lblMin->setBuddy(edtMin);
    btnClearMin = named(new QPushButton(u"&Σβήσιμο"_s, rangePage), u"btnClearMin"_s,
                        u"Καθαρισμός της αρχικής τιμής για το πεδίο"_s);
    lblMax = named(new QLabel(u"&Τελική τιμή"_s, rangePage), u"lblMax"_s);
    edtMax = named(new QLineEdit(rangePage), u"edtMax"_s, u"Εισάγετε την τελική τιμή για το πεδίο"_s);
    lblMax->setBuddy(edtMax);
    btnClearMax = named(new QPushButton(u"Σβ&ήσιμο"_s, rangePage), u"btnClearMax"_s,
                        u"Καθαρισμός της τελικής τιμής για το πεδίο"_s);
    auto *rangeLayout = new QVBoxLayout(rangePage);
    for (auto [lbl, edit, clear] : {std::tuple{lblMin, edtMin, btnClearMin}, std::tuple{lblMax, edtMax, btnClearMax}}) {
        rangeLayout->addWidget(lbl);
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(clear);
        rangeLayout->addLayout(row);
    }
    rangeLayout->addStretch();
    // Page 0 is the value search and page 1 the range search; showCriterion(), storeCriterion()
    // and SummaryRows() rely on these indexes.
    pgcSearch->addTab(valuePage, u"Βάσει &τιμής"_s);
    pgcSearch->addTab(rangePage, u"Βάσει &εύρους τιμών"_s);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addWidget(pgcSearch, 3);

    btnSummary = named(new QPushButton(u"&Σύνοψη"_s, this), u"btnSummary"_s,
                       u"Προβολή σύνοψης των τρεχόντων κριτηρίων αναζήτησης"_s);
    btnNewSearch = named(new QPushButton(u"&Νέα αναζήτηση"_s, this), u"btnNewSearch"_s,
                         u"Ξεκινήστε μια νέα αναζήτηση"_s);
    btnOk = named(new QPushButton(u"&Εντάξει"_s, this), u"btnOk"_s);
    btnCancel = named(new QPushButton(u"&Άκυρο"_s, this), u"btnCancel"_s);
    btnOk->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSummary);
    buttons->addWidget(btnNewSearch);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    // Changing the field only shows that field's criterion; the widgets' changes were already
    // stored as they happened.
    connect(lstFields, &QListWidget::currentRowChanged, this, [this] { showCriterion(); });
    connect(tabFieldsShown, &QTabBar::currentChanged, this, [this] { fillFieldList(); });
    // toggled fires on both check and uncheck, so choosing the logical order also refills the
    // list.
    connect(rbAlphabetic, &QRadioButton::toggled, this, [this] { fillFieldList(); });
    connect(pgcSearch, &QTabWidget::currentChanged, this, [this] { storeCriterion(); });
    // textEdited fires only on typing, not on setText() in showCriterion(). The toggled and page
    // signals do fire on changes made in code, and m_showing stops those.
    for (QLineEdit *e : {edtValue, edtMin, edtMax})
        connect(e, &QLineEdit::textEdited, this, [this] { storeCriterion(); });
    for (QRadioButton *b : {rbExact, rbStart, rbAnywhere})
        connect(b, &QRadioButton::toggled, this, [this] { storeCriterion(); });
    for (QCheckBox *c : {chkCaseSensitive, chkNonMatching})
        connect(c, &QCheckBox::toggled, this, [this] { storeCriterion(); });
    for (const auto &clear : {std::pair{btnClearValue, edtValue}, std::pair{btnClearMin, edtMin},
                              std::pair{btnClearMax, edtMax}}) {
        QLineEdit *edit = clear.second;
        // clear() emits no textEdited, so the criterion is stored explicitly.
        connect(clear.first, &QPushButton::clicked, this, [this, edit] {
            edit->clear();
            storeCriterion();
        });
    }
    // A new search empties every criterion and starts again on the first tab and field. The
    // dataset keeps its filter until the criteria are applied.
    connect(btnNewSearch, &QPushButton::clicked, this, [this] {
        ClearFilter();
        prepare();
    });
    connect(btnSummary, &QPushButton::clicked, this, [this] { showSummary(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TwwFilterDialog::ClearFilter()
{
    // Only the criteria are cleared; the dataset keeps its filter until ApplyFilter().
    Criteria.Clear();
}

void TwwFilterDialog::ApplyFilter()
{
    // A missing or closed dataset is left alone, yet FilterChanged is still emitted so listeners
    // refresh.
    if (m_dataSet && m_dataSet->Active())
        ApplyFilterCriteria(*m_dataSet, Criteria, SystemDecimalSeparator());
    Q_EMIT FilterChanged();
}

bool TwwFilterDialog::FilterInForce() const
{
    // A search is in force only when the dataset is open and filtered with a non-empty expression
    // and the dialog holds criteria. Clearing the criteria alone hides the bar at the next
    // refresh.
    return m_dataSet && m_dataSet->Active() && m_dataSet->Filtered() && !m_dataSet->Filter().isEmpty()
        && !Criteria.IsEmpty();
}

TSearchInForceBar::TSearchInForceBar(TwwFilterDialog &finder, QWidget *parent)
    : QWidget(parent)
    , m_finder(finder)
{
    setObjectName(u"barSearchInForce"_s);
    setAutoFillBackground(true);
    QPalette notice = palette();
    notice.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC2));
    // autoFillBackground makes the palette's window colour paint the bar, which sets it apart from
    // the widgets around it.
    setPalette(notice);
    lblSearch = new QLabel(this);
    lblSearch->setObjectName(u"lblSearch"_s);
    // Plain text, so values that look like markup are shown literally.
    lblSearch->setTextFormat(Qt::PlainText);
    btnClearSearch = new QPushButton(u"Εμφάνιση όλων (τέλος αναζήτησης)"_s, this);
    btnClearSearch->setObjectName(u"btnClearSearch"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(lblSearch, 1);
    layout->addWidget(btnClearSearch);
    connect(btnClearSearch, &QPushButton::clicked, this, [this] {
        // Clearing runs inside RunGuarded, so an error from refiltering is reported rather than
        // escaping the click handler. ApplyFilter() then emits FilterChanged, which refreshes this
        // bar.
        RunGuarded([this] {
            m_finder.ClearFilter();
            m_finder.ApplyFilter();
        });
    });
    connect(&finder, &TwwFilterDialog::FilterChanged, this, &TSearchInForceBar::Refresh);
    // The first refresh sets the bar's visibility before any FilterChanged arrives.
    Refresh();
}

void TSearchInForceBar::Refresh()
{
    const bool inForce = m_finder.FilterInForce();
    if (inForce) {
        QStringList parts;
        const QList<QStringList> rows = m_finder.SummaryRows();
        for (const QStringList &row : rows)
            parts << u"%1 %2 «%3»"_s.arg(row.value(0), row.value(1).toLower(), row.value(2));
        // RecordCount() gives the shown number and AllRecords().size() the total. The singular
        // sentence is used only when exactly one record is shown, so 3 of 120 takes the plural
        // form.
        const int shown = m_finder.DataSet()->RecordCount();
        const int all = int(m_finder.DataSet()->AllRecords().size());
        const QString text = shown == 1 ? u"Αναζήτηση σε ισχύ: %1 — εμφανίζεται %2 από %3."_s
                                        : u"Αναζήτηση σε ισχύ: %1 — εμφανίζονται %2 από %3."_s;
        lblSearch->setText(text.arg(parts.join(u"; "_s), QString::number(shown), QString::number(all)));
    }
    // While hidden the label keeps its old text. Refreshed is emitted on every call, with the
    // in-force state.
    setVisible(inForce);
    Q_EMIT Refreshed(inForce);
}

bool TwwFilterDialog::Execute()
{
    prepare();
    return ExecuteHook ? ExecuteHook(*this) : exec() == QDialog::Accepted;
}

void TwwFilterDialog::prepare()
{
    // The result starts as rejected, so even when ExecuteHook replaces exec(), it changes only
    // when okClicked() accepts.
    setResult(QDialog::Rejected);
    tabFieldsShown->setCurrentIndex(0);
    fillFieldList();
    if (lstFields->count() > 0)
        lstFields->setCurrentRow(0);
    lstFields->setFocus();
}

QString TwwFilterDialog::label(const QString &fieldName) const
{
    const TField *field = m_dataSet ? m_dataSet->FindField(fieldName) : nullptr;
    return field ? field->DisplayName() : fieldName;
}

void TwwFilterDialog::fillFieldList()
{
    // The current field is remembered by name and made current again if it is still listed;
    // otherwise the first row becomes current.
    const QString keep = currentField();
    QStringList names;
    for (const QString &name : std::as_const(SelectedFields)) {
        const TFieldCriterion *c = Criteria.Find(name);
        // On tab 1 only fields whose criterion is set are listed, in SelectedFields order.
        if (tabFieldsShown->currentIndex() == 0 || (c && c->IsSet()))
            names << name;
    }
    if (rbAlphabetic->isChecked()) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Sorting uses the shown label and a case-insensitive collator. The sort is stable, so
        // equal labels keep their logical order.
        std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
            return collator.compare(label(a), label(b)) < 0;
        });
    }
    // Signals are blocked while the list is emptied and refilled, so showCriterion() runs once at
    // the end instead of at each change of current row.
    const QSignalBlocker quiet(lstFields);
    lstFields->clear();
    for (const QString &name : std::as_const(names)) {
        auto *item = new QListWidgetItem(label(name), lstFields);
        // The item shows the field's label and keeps its name in UserRole, where currentField()
        // reads it back.
        item->setData(Qt::UserRole, name);
        if (name == keep)
            lstFields->setCurrentItem(item);
    }
    if (!lstFields->currentItem() && lstFields->count() > 0)
        lstFields->setCurrentRow(0);
    showCriterion();
}

QString TwwFilterDialog::currentField() const
{
    const QListWidgetItem *item = lstFields->currentItem();
    // Empty when the list has no current item.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TwwFilterDialog::showCriterion()
{
    // The setters below raise toggled and currentChanged signals; m_showing keeps storeCriterion()
    // from writing the half-updated widgets back.
    m_showing = true;
    const TFieldCriterion *c = Criteria.Find(currentField());
    // A field with no criterion is shown through a default-constructed one, so its widgets show it
    // as unset without adding it to Criteria.
    const TFieldCriterion blank;
    const TFieldCriterion &shown = c ? *c : blank;
    pgcSearch->setCurrentIndex(shown.ByRange ? 1 : 0);
    edtValue->setText(shown.Value);
    rbExact->setChecked(shown.Match == TMatchType::mtExact);
    rbStart->setChecked(shown.Match == TMatchType::mtStart);
    rbAnywhere->setChecked(shown.Match == TMatchType::mtAnywhere);
    chkNonMatching->setChecked(shown.NonMatching);
    // Case sensitivity belongs to the whole search, so it shows the same for every field.
    chkCaseSensitive->setChecked(Criteria.CaseSensitive);
    edtMin->setText(shown.MinValue);
    edtMax->setText(shown.MaxValue);
    // With no field current, both search pages are disabled.
    const bool enabled = !currentField().isEmpty();
    pgcSearch->setEnabled(enabled);
    m_showing = false;
}

void TwwFilterDialog::storeCriterion()
{
    if (m_showing)
        return;
    // Case sensitivity is stored even when no field is current.
    Criteria.CaseSensitive = chkCaseSensitive->isChecked();
    const QString field = currentField();
    if (field.isEmpty())
        return;
    TFieldCriterion &c = Criteria.Of(field);
    // Both the value part and the range part are stored whichever page is shown. ByRange records
    // the page, and SummaryRows() reads only the part it names.
    c.ByRange = pgcSearch->currentIndex() == 1;
    c.Value = edtValue->text();
    c.Match = rbExact->isChecked() ? TMatchType::mtExact
        : rbAnywhere->isChecked()  ? TMatchType::mtAnywhere
                                   : TMatchType::mtStart;
    c.NonMatching = chkNonMatching->isChecked();
    c.MinValue = edtMin->text();
    c.MaxValue = edtMax->text();
}

void TwwFilterDialog::okClicked()
{
    // With no criterion, the dialog stays open and shows a message.
    if (Criteria.IsEmpty()) {
        ShowMessageBox(u"Δεν εισάγατε κριτήρια"_s);
        return;
    }
    // A value that does not read (a price in the wrong form) is shown and the dialog stays.
    if (RunGuarded([this] { ApplyFilter(); }))
        accept();
}

QList<QStringList> TwwFilterDialog::SummaryRows() const
{
    QList<QStringList> rows;
    // Rows follow the Criteria.Fields order and skip unset criteria. Each row has three texts: the
    // field label, the kind of search and the value.
    for (const TFieldCriterion &c : Criteria.Fields) {
        if (!c.IsSet())
            continue;
        QString search, value;
        if (c.ByRange) {
            // Captions come from the dialog's own widgets, so the summary uses the wording the
            // user saw.
            search = plain(pgcSearch->tabText(1));
            QStringList ends;
            // Only filled ends are listed, so a range with only an upper end shows just that end.
            if (!c.MinValue.isEmpty())
                ends << plain(lblMin->text()) + u": "_s + c.MinValue;
            if (!c.MaxValue.isEmpty())
                ends << plain(lblMax->text()) + u": "_s + c.MaxValue;
            value = ends.join(u", "_s);
        } else {
            // mtStart is the fallback for any match kind other than exact or anywhere.
            const QRadioButton *match = c.Match == TMatchType::mtExact ? rbExact
                : c.Match == TMatchType::mtAnywhere                   ? rbAnywhere
                                                                      : rbStart;
            search = plain(match->text());
            if (Criteria.CaseSensitive)
                search += u", "_s + chkCaseSensitive->text().toLower();
            value = c.Value;
        }
        // A search for records that do not match is prefixed with a negating word.
        if (c.NonMatching)
            search = u"όχι "_s + search;
        rows << QStringList{label(c.FieldName), search, value};
    }
    return rows;
}

void TwwFilterDialog::showSummary()
{
    // The summary is a modal dialog on the stack. The table and the button are its children and
    // are destroyed with it when the function returns.
    QDialog summary(this);
    summary.setObjectName(u"dlgSummary"_s);
    summary.setWindowTitle(u"Σύνοψη"_s);
    const QList<QStringList> rows = SummaryRows();
    auto *table = new QTableWidget(int(rows.size()), 3, &summary);
    table->setObjectName(u"tblSummary"_s);
    table->setHorizontalHeaderLabels({u"Πεδίο"_s, u"Περίληψη αναζήτησης"_s, u"Τιμή"_s});
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row fills all three columns, since SummaryRows() gives three texts per row.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    table->resizeColumnsToContents();
    auto *close = new QPushButton(u"&Εντάξει"_s, &summary);
    connect(close, &QPushButton::clicked, &summary, &QDialog::accept);
    auto *layout = new QVBoxLayout(&summary);
    layout->addWidget(table);
    layout->addWidget(close, 0, Qt::AlignRight);
    summary.resize(480, 220);
    // Blocks until the user closes the summary.
    summary.exec();
}
