/*
 * Gives the report composer the values of the offer datasets. Dataset pipelines walk the dataset's
 * own cursor. Record-list pipelines build a map of records by master key once, at construction. On
 * each First() they ask their master pipeline for its current key and step an index over the
 * matching records, without moving the dataset. Text() formats values through ReportFieldText, and
 * each pipeline looks up a field by name only once. A detail pipeline follows its master only once
 * First() is called again after the master moves.
 */
#include "ReportPipelines.h"

#include "ovClientU.h"

#include <QLocale>

QString ReportFieldText(const TField *, const QVariant &value)
{
    // Null or invalid values print as an empty string.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Doubles use the default locale without group separators and with the fewest digits that
        // read back the same value, so 1234.5 prints as "1234.5" rather than "1,234.5" in an
        // English locale.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    default:
        return value.toString();
    }
}

TField *TReportFields::operator()(const QString &name)
{
    auto it = m_fields.constFind(name);
    // Whatever FieldByName returns is cached, so each name is looked up in the dataset once per
    // pipeline.
    if (it == m_fields.cend())
        it = m_fields.insert(name, m_dataSet.FieldByName(name));
    return *it;
}

// --- TDataSetPipeline --------------------------------------------------------------------------

bool TDataSetPipeline::First()
{
    if (!m_dataSet.Active())
        return false;
    m_dataSet.First();
    return !m_dataSet.Eof();
}

bool TDataSetPipeline::Next()
{
    m_dataSet.Next();
    return !m_dataSet.Eof();
}

QVariant TDataSetPipeline::Value(const QString &name)
{
    // A closed or empty dataset yields a null value instead of reading a field.
    if (!m_dataSet.Active() || m_dataSet.IsEmpty())
        return {};
    return m_field(name)->AsVariant();
}

QString TDataSetPipeline::Text(const QString &name)
{
    return ReportFieldText(m_field(name), Value(name));
}

// --- TRecordListPipeline -------------------------------------------------------------------------

bool TRecordListPipeline::First()
{
    // The list is chosen again on every First(), so it follows the master's current record; a null
    // list means no records.
    m_records = Select();
    m_pos = 0;
    return m_records && !m_records->empty();
}

bool TRecordListPipeline::Next()
{
    // The position stops at the end, so further Next() calls stay past the last record and Value()
    // keeps returning null.
    if (m_records && m_pos < m_records->size())
        ++m_pos;
    return m_records && m_pos < m_records->size();
}

QVariant TRecordListPipeline::Value(const QString &name)
{
    if (!m_records || m_pos >= m_records->size())
        return {};
    return m_dataSet.RecordValue((*m_records)[m_pos], m_field(name));
}

QString TRecordListPipeline::Text(const QString &name)
{
    const QVariant value = Value(name);
    return value.isNull() ? QString() : ReportFieldText(m_field(name), value);
}

// --- Components and spare parts ----------------------------------------------------------------

namespace {

QVariant recordValue(const TovClient &dataSet, const TRecord *record, const char16_t *fieldName)
{
    const TField *f = dataSet.FieldByName(QString::fromUtf16(fieldName));
    return dataSet.RecordValue(record, f);
}

} // namespace

TComponentPipeline::TComponentPipeline(TovClient &components, TRptPipeline &lines)
    : TRecordListPipeline(components), m_lines(lines)
{
    if (!components.Active())
        return;
    // Components are grouped by MASTER_SN once; a record with a null MASTER_SN belongs to no line.
    for (const TRecord *record : components.AllRecords()) {
        const QVariant master = recordValue(components, record, u"MASTER_SN");
        if (!master.isNull())
            m_byLine[master.toLongLong()].push_back(record);
    }
}

const std::vector<const TRecord *> *TComponentPipeline::Select()
{
    const QVariant key = m_lines.Value(QStringLiteral("RECSN"));
    if (key.isNull())
        return nullptr;
    const auto it = m_byLine.constFind(key.toLongLong());
    // The pointer into the map remains usable because the map is only filled in the constructor.
    return it == m_byLine.cend() ? nullptr : &*it;
}

TSparePartPipeline::TSparePartPipeline(TovClient &spareParts, TRptPipeline &components)
    : TRecordListPipeline(spareParts), m_components(components)
{
    if (!spareParts.Active())
        return;
    for (const TRecord *record : spareParts.AllRecords()) {
        const QVariant component = recordValue(spareParts, record, u"EXART_SN");
        const QVariant item = recordValue(spareParts, record, u"EIDOSRECSN");
        // A spare part needs both keys; one with either key null is never selected.
        if (!component.isNull() && !item.isNull())
            m_byComponent[{component.toLongLong(), item.toLongLong()}].push_back(record);
    }
}

const std::vector<const TRecord *> *TSparePartPipeline::Select()
{
    const QVariant key = m_components.Value(QStringLiteral("RECSN"));
    const QVariant item = m_components.Value(QStringLiteral("EIDOSREC_SN"));
    if (key.isNull() || item.isNull())
        return nullptr;
    const auto it = m_byComponent.constFind({key.toLongLong(), item.toLongLong()});
    return it == m_byComponent.cend() ? nullptr : &*it;
}
