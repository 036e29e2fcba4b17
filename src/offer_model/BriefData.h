#pragma once

// The offer data module: the offer header and lines, the supplier and its documents, components
// and spare parts, the tender's component list, the version record and the supplier's item
// catalogue, with the rules that keep them consistent as records are inserted, changed, posted,
// deleted and scrolled.

#include "DataSource.h"
#include "ovClientU.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

class TdmPromLookup;

// Besides the handlers named below, the module keeps for itself: AfterOpen and the OnChange of
// RECSN of cdsProsforesD, cdsProsfEidhExa and cdsProsfEidhAntal (keys in use, for NewLocalKey),
// and BeforeEdit and the OnChange of RECSN of cdsSupplier.
class TDmBrief {
public:
    // The lookup fields point into promLookup, which must outlive this module.
    explicit TDmBrief(TdmPromLookup &promLookup);
    ~TDmBrief();
    TDmBrief(const TDmBrief &) = delete;
    TDmBrief &operator=(const TDmBrief &) = delete;

    // Every dataset of the module, in component order.
    const std::vector<TovClient *> &Components() const { return m_order; }
    TovClient *FindDataSet(const QString &name) const;

    TovClient *cdsProsforesM;
    TovClient *cdsProsforesD;
    TovClient *cdsSupplier;
    TovClient *cdsProsfPapers;
    TovClient *cdsProsfEidhExa;
    TovClient *cdsProsfEidhAntal;
    TovClient *cdsDiagExart;
    TovClient *cdsVersion;
    TovClient *cdsSupplData;

    TDataSource *dsProsforesM;
    TDataSource *dsProsforesD;
    TDataSource *dsSupplier;
    TDataSource *dsProsfPapers;
    TDataSource *dsProsfEidhExa;
    TDataSource *dsProsfEidhAntal;
    TDataSource *dsSupplData;

    // Set by the offer-media writer while it deletes unpriced lines: any numbered line may go,
    // and nothing is restored or renumbered after each deletion.
    bool FBulkDelete = false;
    // Set by the reader of cdsProsfPapers once it has created that dataset.
    bool FPapersCreated = false;
    // Item code of the offer line being deleted, from BeforeDelete to AfterDelete.
    QString FDeletedItemCode;

    // Hooks for the layers above, which this module must not know.
    // An offer header, line, supplier or document record went into edit mode: the offer has
    // unsaved changes.
    std::function<void()> OnOfferChanged;
    // Another offer line became current: the components window, while it exists, follows it.
    std::function<void()> OnRefreshComponents;
    // A plain message box.
    std::function<void(const QString &)> OnShowMessage;

    // Numbers supplcodeaa 1, 2, 3 ... over the lines of each tender item, in index order.
    void RenumberLines();
    // A key for a new supplier record, never one handed out before in this run.
    qint32 NewSupplierKey();

    // Dataset and field event handlers.
    void cdsProsforesMAfterEdit(TovClient &DataSet);
    void cdsProsforesDBeforeInsert(TovClient &DataSet);
    void cdsProsforesDNewRecord(TovClient &DataSet);
    void cdsProsforesDAfterEdit(TovClient &DataSet);
    void cdsProsforesDAfterPost(TovClient &DataSet);
    void cdsProsforesDBeforeDelete(TovClient &DataSet);
    void cdsProsforesDAfterDelete(TovClient &DataSet);
    void cdsProsforesDAfterScroll(TovClient &DataSet);
    void cdsProsforesDCalcFields(TovClient &DataSet);
    void cdsProsforesDRELATION_MONADA_PROMChange(TField &Sender);
    void cdsProsforesDSUPPL_POSOTHTAChange(TField &Sender);
    void cdsProsforesDEIDOS_PRICE_PROMChange(TField &Sender);
    void cdsProsfEidhExaNewRecord(TovClient &DataSet);
    void cdsProsfEidhExaAfterScroll(TovClient &DataSet);
    void cdsProsfEidhAntalNewRecord(TovClient &DataSet);
    void cdsProsfEidhAntalCalcFields(TovClient &DataSet);
    void cdsSupplierNewRecord(TovClient &DataSet);
    void cdsSupplierAfterInsert(TovClient &DataSet);
    void cdsSupplierAfterEdit(TovClient &DataSet);
    void cdsSupplierBeforePost(TovClient &DataSet);
    void cdsSupplierAfterPost(TovClient &DataSet);
    void cdsSupplierBeforeDelete(TovClient &DataSet);
    void cdsSupplierAfterScroll(TovClient &DataSet);
    void cdsProsfPapersAfterEdit(TovClient &DataSet);

private:
    void bindEvents();
    void offerChanged();
    void showMessage(const QString &text);
    void setTenderFieldsReadOnly(bool readOnly);
    void updateQuantitySameUnit();
    void updateTenderUnitPrice();
    void filterPapers(const QString &supplierKey);
    void restoreDeletedLine();
    void reserveLocalKeys(TovClient &dataSet);

    TdmPromLookup &m_promLookup;
    std::vector<std::unique_ptr<TovClient>> m_dataSets;
    std::vector<TovClient *> m_order;
    std::vector<std::unique_ptr<TDataSource>> m_dataSources;

    std::unordered_set<qint32> m_supplierKeys;
    std::mt19937 m_supplierKeyGenerator;
    QVariant m_afmBeforeEdit;                 // SUPPLIER_AFM of the supplier when its edit began
    std::vector<QVariant> m_deletedLine;      // stored values of the offer line being deleted
    bool m_walkingLines = false;              // RenumberLines is moving through the lines
};

// The module's one instance; set by CreateDataModules (DataModules.h).
extern TDmBrief *DmBrief;
