// The dataset: filter and index order.
#include "ovClientU.h"

#include "ovClientInternal.h"
#include "FilterExpr.h"

#include <algorithm>

using namespace ovclient;

std::unique_ptr<FilterExpression> TovClient::compileFilter(const QString &text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    return std::make_unique<FilterExpression>(text, [this](const QString &n) { return FieldByName(n); });
}

// A text that does not parse raises before anything changes: the previous text, expression and
// view stay in force together.
void TovClient::SetFilter(const QString &text)
{
    if (text == m_filterText)
        return;
    if (!Active() || !m_filtered) {
        m_filterText = text;
        return;
    }
    CheckBrowseMode();
    std::unique_ptr<FilterExpression> expression = compileFilter(text);
    m_filterText = text;
    m_filter = std::move(expression);
    refilter();
}

void TovClient::SetFiltered(bool value)
{
    // As on the platform, switching the filter to the state it is in does nothing.
    if (value == m_filtered)
        return;
    if (!Active()) {
        m_filtered = value;
        return;
    }
    CheckBrowseMode();
    std::unique_ptr<FilterExpression> expression = value ? compileFilter(m_filterText) : nullptr;
    m_filtered = value;
    m_filter = std::move(expression);
    refilter();
}

void TovClient::refilter()
{
    buildView();
    // The platform goes to the first record of the new view.
    moveCursorTo(0);
    m_bof = true;
    m_eof = m_view.empty();
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
}

void TovClient::SetIndexFieldNames(const QString &names)
{
    changeOrder(names, names.isEmpty() ? m_indexName : QString());
}

void TovClient::SetIndexName(const QString &name)
{
    changeOrder(name.isEmpty() ? m_indexFieldNames : QString(), name);
}

// Re-sorts the view for a new order and keeps the cursor on its record. An unknown field or index
// leaves the previous order in force.
void TovClient::changeOrder(const QString &fieldNames, const QString &indexName)
{
    if (Active())
        CheckBrowseMode();
    const QString oldFieldNames = m_indexFieldNames;
    const QString oldIndexName = m_indexName;
    m_indexFieldNames = fieldNames;
    m_indexName = indexName;
    if (!Active())
        return;
    TRecord *cur = (m_cur >= 0 && m_cur < static_cast<int>(m_view.size())) ? m_view[static_cast<std::size_t>(m_cur)] : nullptr;
    try {
        resolveOrder();
    } catch (...) {
        m_indexFieldNames = oldFieldNames;
        m_indexName = oldIndexName;
        resolveOrder();
        throw;
    }
    buildView();
    const int pos = cur ? viewPosition(cur) : 0;
    moveCursorTo(pos < 0 ? 0 : pos);
    notify([](TDataSetObserver *o) { o->dataSetChanged(); });
}

void TovClient::AddIndex(const QString &name, const QString &fields, TIndexOptions options)
{
    TIndexDef def;
    def.Name = name;
    def.Fields = fields;
    def.Options = options;
    IndexDefs.push_back(def);
}
