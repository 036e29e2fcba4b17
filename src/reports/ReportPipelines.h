#pragma once

// The report pipelines over the offer datasets: the offer header, lines and supplier walk their
// dataset's cursor; the components of the current offer line and the spare parts of the current
// component are read from the records without moving those datasets.

#include "ReportComposer.h"

#include <QHash>

#include <vector>

class TField;
class TovClient;
struct TRecord;

// The text a report prints for a field's value: its display form (numbers in the user's format).
QString ReportFieldText(const TField *field, const QVariant &value);

// The fields of one dataset by the names a layout asks for, each looked up once per pipeline.
class TReportFields {
public:
    explicit TReportFields(TovClient &dataSet) : m_dataSet(dataSet) {}
    TField *operator()(const QString &name);

private:
    TovClient &m_dataSet;
    QHash<QString, TField *> m_fields;
};

class TDataSetPipeline : public TRptPipeline {
public:
    explicit TDataSetPipeline(TovClient &dataSet) : m_dataSet(dataSet), m_field(dataSet) {}
    bool First() override;
    bool Next() override;
    QVariant Value(const QString &field) override;
    QString Text(const QString &field) override;

private:
    TovClient &m_dataSet;
    TReportFields m_field;
};

// Records of a dataset picked by a key that another pipeline's current record gives.
class TRecordListPipeline : public TRptPipeline {
public:
    bool First() override;
    bool Next() override;
    QVariant Value(const QString &field) override;
    QString Text(const QString &field) override;

protected:
    explicit TRecordListPipeline(TovClient &dataSet) : m_dataSet(dataSet), m_field(dataSet) {}
    // The records to walk for the master's current record.
    virtual const std::vector<const TRecord *> *Select() = 0;
    TovClient &m_dataSet;

private:
    TReportFields m_field;
    const std::vector<const TRecord *> *m_records = nullptr;
    std::size_t m_pos = 0;
};

// The components of the current offer line (MASTER_SN equal to the line's RECSN), in the
// components' own order, whatever their filter.
class TComponentPipeline : public TRecordListPipeline {
public:
    TComponentPipeline(TovClient &components, TRptPipeline &lines);

protected:
    const std::vector<const TRecord *> *Select() override;

private:
    TRptPipeline &m_lines;
    QHash<qint64, std::vector<const TRecord *>> m_byLine;
};

// The spare parts of the current component: EXART_SN equal to its RECSN and EIDOSRECSN equal to
// its EIDOSREC_SN; none when its RECSN is null.
class TSparePartPipeline : public TRecordListPipeline {
public:
    TSparePartPipeline(TovClient &spareParts, TRptPipeline &components);

protected:
    const std::vector<const TRecord *> *Select() override;

private:
    TRptPipeline &m_components;
    QHash<QPair<qint64, qint64>, std::vector<const TRecord *>> m_byComponent;
};
