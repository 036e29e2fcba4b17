#pragma once

// The reference tables that come with a tender package (units, currencies, supplier categories,
// legal forms, tender titles, required documents, per-agency quantities and code tables that are
// only carried along). Read-only reference data on the supplier side.

#include "DataSource.h"
#include "ovClientU.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// A query parameter of a reference dataset; only the office side fills it.
struct TParam {
    enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    TParamType ParamType = ptInput;
    QVariant Value;
};

class TdmPromLookup {
public:
    // Tag of the datasets that a tender package, a work file and an offer medium carry.
    static constexpr int PackageTag = 200;

    TdmPromLookup();
    ~TdmPromLookup();
    TdmPromLookup(const TdmPromLookup &) = delete;
    TdmPromLookup &operator=(const TdmPromLookup &) = delete;

    // Every dataset of the module, in component order.
    const std::vector<TovClient *> &Components() const { return m_order; }
    // The datasets whose Tag is PackageTag, in component order: what readers and writers visit.
    std::vector<TovClient *> PackageDataSets() const;
    TovClient *FindDataSet(const QString &name) const;

    TovClient *cdsLkNomisma;
    TovClient *cdsLkPeriodKind;
    TovClient *cdsLkSymbasiKind;
    TovClient *cdsLkLegalForms;
    TovClient *cdsLkMM;
    TovClient *cdsLkFactory;
    TovClient *cdsLkPayment;
    TovClient *cdsPapers;
    TovClient *cdsDiagKind;
    TovClient *cdsDiagName;
    TovClient *cdsLkEidosCodikos;
    TovClient *cdsLKAxsiolKind;
    TovClient *cdsLkCountry;
    TovClient *cdsLkSupplCat;
    TovClient *cdsLkEpilisyDiaf;
    TovClient *cdsLkAnTimon;
    TovClient *cdsLkpPerHospDiagLines;

    // Parameters of cdsLkpPerHospDiagLines (DIAG).
    std::vector<TParam> cdsLkpPerHospDiagLinesParams;
    TDataSource *dsLkpPerHospDiagLines;

private:
    std::vector<std::unique_ptr<TovClient>> m_dataSets;
    std::vector<TovClient *> m_order;
    std::unique_ptr<TDataSource> m_dsLkpPerHospDiagLines;
};

// The module's one instance; set by CreateDataModules (DataModules.h).
extern TdmPromLookup *dmPromLookup;
