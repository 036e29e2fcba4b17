#pragma once

// The in-memory client dataset that every table of the program is: persistent fields, records,
// a cursor over an ordered and filtered view, edit states with their events, index orders,
// Locate/Lookup, a change log, and the neutral data packet it gives and takes.

#include "CompressDataU.h"
#include "DataPacket.h"
#include "Errors.h"
#include "FieldTypes.h"
#include "RecordSeq.h"
#include "RecordValue.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class TovClient;
class FilterExpression;

enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TIndexOption : unsigned {
    ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8, ixExpression = 16
};
using TIndexOptions = unsigned;

enum class TEncryptionType { etNone, etDES, etBlowFish };
enum class TovLookupMethod { lpDefault, lpFast };

// One flag per stored field of a record. Most datasets have at most 64 stored fields, whose
// flags are held in place; a record of a wider dataset holds them apart.
class TFieldFlags {
public:
    TFieldFlags() = default;
    TFieldFlags(const TFieldFlags &other) { *this = other; }
    TFieldFlags(TFieldFlags &&) = default;
    TFieldFlags &operator=(TFieldFlags &&) = default;
    TFieldFlags &operator=(const TFieldFlags &other)
    {
        if (this == &other)
            return *this;
        m_word = other.m_word;
        m_more.reset();
        if (other.m_more) {
            m_more = std::make_unique<quint64[]>(m_word);
            std::copy_n(other.m_more.get(), m_word, m_more.get());
        }
        return *this;
    }

    void assign(std::size_t count, bool value)
    {
        const quint64 word = value ? ~quint64(0) : 0;
        m_more.reset();
        m_word = word;
        if (count <= 64)
            return;
        m_word = (count + 63) / 64;
        m_more = std::make_unique<quint64[]>(m_word);
        std::fill_n(m_more.get(), m_word, word);
    }
    bool operator[](std::size_t i) const { return (word(i) >> (i % 64)) & 1; }
    void set(std::size_t i, bool value)
    {
        quint64 &w = m_more ? m_more[i / 64] : m_word;
        w = value ? w | (quint64(1) << (i % 64)) : w & ~(quint64(1) << (i % 64));
    }

private:
    quint64 word(std::size_t i) const { return m_more ? m_more[i / 64] : m_word; }
    quint64 m_word = 0;                    // the flags; with more than 64 fields, how many words
    std::unique_ptr<quint64[]> m_more;     // the flags of more than 64 fields
};

// The stored values of a record: as many as the dataset has stored fields (data and internal
// calculated), held right after the record in the same allocation.
class TRecordValues {
public:
    TRecordValues(const TRecordValues &) = delete;
    std::size_t size() const noexcept { return m_count; }
    TRecordValue *begin() noexcept;
    const TRecordValue *begin() const noexcept;
    TRecordValue *end() noexcept { return begin() + m_count; }
    const TRecordValue *end() const noexcept { return begin() + m_count; }
    TRecordValue &operator[](std::size_t i) noexcept { return begin()[i]; }
    const TRecordValue &operator[](std::size_t i) const noexcept { return begin()[i]; }
    // Takes the values of a record of the same dataset, one for one.
    TRecordValues &operator=(TRecordValues &&other) noexcept
    {
        std::move(other.begin(), other.begin() + std::min(m_count, other.m_count), begin());
        return *this;
    }

private:
    friend struct TRecord;
    explicit TRecordValues(quint32 count) noexcept : m_count(count) {}
    quint32 m_count;
    quint32 m_dataOffset = 0;   // from this member to the first value
};

// One record version. The engine keeps every version that the change log still needs. A large
// table holds a million of them: each is one allocation with its values, and the members are
// ordered so that little goes to padding.
struct TRecord {
    // A record of `count` null values.
    static std::unique_ptr<TRecord> Make(std::size_t count);
    // A copy takes the values and the history, not the sort keys: they are worked out again.
    static std::unique_ptr<TRecord> Copy(const TRecord &other);
    TRecord(const TRecord &) = delete;
    TRecord &operator=(const TRecord &) = delete;
    ~TRecord();
    static void operator delete(void *record) { ::operator delete(record); }

    TFieldFlags assigned;                // false: never given a value since the record was made
    std::int64_t order = 0;              // natural position (insert order), ties of an index
    TRecord *replaced = nullptr;         // the version this one replaced
    // Sort keys of the text fields of the dataset's index order, computed once per value, one per
    // order field; valid while orderKeyStamp is the dataset's current order stamp (0: not
    // computed). Only a dataset under an index has them.
    mutable std::unique_ptr<QString[]> orderKeys;
    mutable quint32 orderKeyStamp = 0;
    quint8 state = 0;                    // packet::RowState bits
    TRecordValues values;                // last: the values follow it

private:
    explicit TRecord(std::size_t count) noexcept : values(quint32(count))
    {
        values.m_dataOffset = quint32(reinterpret_cast<char *>(this + 1) - reinterpret_cast<char *>(&values));
    }
};

static_assert(sizeof(TRecord) % alignof(TRecordValue) == 0);

inline TRecordValue *TRecordValues::begin() noexcept
{
    return reinterpret_cast<TRecordValue *>(reinterpret_cast<char *>(this) + m_dataOffset);
}

inline const TRecordValue *TRecordValues::begin() const noexcept
{
    return const_cast<TRecordValues *>(this)->begin();
}

// One change as the log keeps it: the version made, the version it replaced, the kind (4 insert,
// 8 modify, 2 delete).
struct TChangeEntry {
    TRecord *row = nullptr;
    TRecord *replaced = nullptr;
    quint32 kind = 0;
};

// The posted data of a dataset as TovClient::TakePostedData took it. Nothing in it changes
// after the take, save the packet it builds once.
class TPostedData {
public:
    // The packet PostedData() gave at the take: built by the first call, on any thread.
    const packet::DataPacket &Packet() const;
    quint64 DataStamp() const { return m_dataStamp; }

private:
    friend class TovClient;
    const TovClient *m_owner = nullptr;   // identity only, never read through
    quint64 m_dataStamp = 0;
    quint64 m_rewriteStamp = 0;
    // Taken from the versions (a change log is pending): their identities and states at the take,
    // and the rows of the versions from m_baseCount on; the earlier ones are in m_base's packet.
    bool m_byVersions = false;
    std::vector<const TRecord *> m_versions;
    std::vector<quint8> m_states;
    std::size_t m_baseCount = 0;
    mutable std::vector<packet::Row> m_newRows;
    mutable std::shared_ptr<const TPostedData> m_base;
    mutable packet::DataPacket m_packet;   // fields, properties and log from the take
    mutable std::once_flag m_built;
};

// A persistent or packet-made field of a TovClient. Reads and writes go to the dataset's current
// record (or the record being calculated).
class TField {
public:
    TField(TovClient *dataSet, QString name, TFieldType type, int size, TFieldKind kind);

    TovClient *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    TFieldKind FieldKind() const { return m_kind; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }
    bool IsPersistent() const { return m_persistent; }

    // Definition properties.
    bool Required = false;
    bool Visible = true;
    QString DisplayLabel;
    int DisplayWidth = 0;            // characters; 0 = derived from the size
    QVariant DefaultValue;           // given to a new record before OnNewRecord
    QString DisplayFormat;           // free text for the widgets ("money", ...)
    int Precision = 0;               // BCD precision
    int Decimals = 0;                // BCD scale
    quint16 PacketAttributes = 0;    // attribute bits as a packet carried them (hidden, link, ...)
    std::vector<packet::Property> PacketProperties;  // properties as a packet carried them
    quint32 PacketTypeWord = 0;

    // Lookup definition (fkLookup).
    QString KeyFields;
    TovClient *LookupDataSet = nullptr;
    QString LookupKeyFields;
    QString LookupResultField;
    bool LookupCache = false;

    std::function<void(TField &)> OnChange;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    QString DisplayName() const { return DisplayLabel.isEmpty() ? m_name : DisplayLabel; }
    bool IsCalculated() const { return m_kind == TFieldKind::fkCalculated || m_kind == TFieldKind::fkLookup; }
    bool IsStored() const { return m_storeIndex >= 0; }

    // Typed access as the platform gives it: null stays null in AsVariant; the typed getters read
    // null as 0 / empty; a text that is not a number raises when read as a number.
    QVariant AsVariant() const;
    bool IsNull() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    QString AsString() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;

    // Assignments convert to the field's type (raising on text that does not convert), cut text to
    // the size, and fail on a read-only field or a dataset not in edit, insert or set-key state.
    void SetAsVariant(const QVariant &value);
    void SetAsInteger(qint64 value) { SetAsVariant(QVariant(value)); }
    void SetAsFloat(double value) { SetAsVariant(QVariant(value)); }
    void SetAsString(const QString &value) { SetAsVariant(QVariant(value)); }
    void SetAsDateTime(const QDateTime &value) { SetAsVariant(QVariant(value)); }
    void SetAsBoolean(bool value) { SetAsVariant(QVariant(value)); }
    void Clear() { SetAsVariant(QVariant()); }
    // The same for a value as records hold it; one in the field's stored form is taken as it is.
    void SetAsValue(TRecordValue &&value);

    // Converts a value to what a field of this type holds (null stays null); raises on failure.
    QVariant Convert(const QVariant &value) const;
    // True when Convert would give the value back as it is (it has the stored form already).
    bool HasStoredForm(const QVariant &value) const;
    bool HasStoredForm(const TRecordValue &value) const;

private:
    friend class TovClient;
    bool storedForm(int typeId, qsizetype textLength) const;
    TovClient *m_dataSet;
    QString m_name;
    TFieldType m_type;
    int m_size;
    TFieldKind m_kind;
    bool m_readOnly = false;
    bool m_persistent = true;
    int m_index = -1;        // position among the dataset's fields
    int m_storeIndex = -1;   // position in TRecord::values, -1 for calculated and lookup fields
    int m_calcIndex = -1;    // position among calculated values
    QHash<QString, QVariant> m_lookupCache;
};

// Index definition (IndexDefs).
struct TIndexDef {
    QString Name;
    QString Fields;          // field names separated by semicolons
    TIndexOptions Options = 0;
    QString DescFields;
    QString CaseInsFields;
};

// Property groups of the component; inert in this program (nothing reaches a server), kept with
// their defaults.
struct TovDataCompression {
    TCompressionLevel FetchLevel = clNone;
    TCompressionLevel ApplyLevel = clNone;
    float FetchRatio = 0;
    float ApplyRatio = 0;
};
struct TovUniqueID {
    bool RequestAutoInc = false;
    QString TableName;
    QString FieldName;
    bool NoAutoComplete = false;
};
struct TovMasterDetail {
    QString MasterFieldName;
    QString DetailFieldName;
    bool CascadeDeletes = false;
};
struct TovSmartRefresh {
    QString KeyFields;
    QDateTime LastRefreshDate;
    int SrDataSize = 0;
    QString ExtraDesc;
};
struct TovEncryptionType {
    TEncryptionType EncryptionType = TEncryptionType::etNone;
};

// A listener of a dataset (the data-aware widgets). Calls arrive after the change happened and are
// held back while controls are disabled.
class TDataSetObserver {
public:
    virtual ~TDataSetObserver() = default;
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}            // records, order or filter changed: reread all
    virtual void dataSetScrolled() {}           // the cursor moved
    virtual void recordChanged(TField *) {}     // a field of the current record changed (null: all)
    virtual void stateChanged() {}              // browse / edit / insert
    virtual void updateRecord() {}              // about to post: write pending editor text
};

// The in-memory table. Records live in natural order (the order they were inserted in, an insert
// going before the current record); the view is the records that pass the filter, sorted by the
// index order with ties in natural order, and the cursor is a position in that view. A record
// being inserted or edited is a separate buffer until Post or Cancel. Nothing here reaches a
// server: the data comes from CreateDataSet and copying, a packet, or a file.
class TovClient {
public:
    explicit TovClient(QString name = {});
    virtual ~TovClient();
    TovClient(const TovClient &) = delete;
    TovClient &operator=(const TovClient &) = delete;

    QString Name;
    int Tag = 0;
    QString ProviderName;        // inert: names a provider of the remote tier
    QString Description;
    QString ConnectionAlias;
    QString LookupTableName;
    bool ovRaiseOnReconcile = true;
    TovLookupMethod ovLookupMethod = TovLookupMethod::lpDefault;
    TovDataCompression ovDataCompression;
    TovEncryptionType ovEncryptionType;
    TovUniqueID ovUniqueID;
    TovMasterDetail ovMasterDetail;
    TovSmartRefresh ovSmartRefresh;

    // --- Fields -------------------------------------------------------------------------------
    // Adds a persistent field (only while the dataset is closed).
    TField *AddField(const QString &name, TFieldType type, int size = 0,
                     TFieldKind kind = TFieldKind::fkData);
    TField *AddLookupField(const QString &name, TFieldType type, int size, const QString &keyFields,
                           TovClient *lookupDataSet, const QString &lookupKeyFields,
                           const QString &lookupResultField, bool cached);
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField *Fields(int index) const { return m_fields.at(static_cast<std::size_t>(index)).get(); }
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const;    // raises "Field 'X' not found"
    // The same for a name that stays where it is for the program's life (a string literal): the
    // first look-up of each goes by the name, later ones by its address.
    TField *FieldByLiteral(const char16_t *name) const;
    bool HasPersistentFields() const;

    // --- Open and close -----------------------------------------------------------------------
    void CreateDataSet();       // opens empty on the persistent fields; change log on
    void Open();                // no file and no provider here: raises, the dataset stays closed
    void Close();               // discards the records
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void SetActive(bool value) { value ? Open() : Close(); }
    TDataSetState State() const { return m_state; }

    // --- Cursor over the current view (index order, then filter) --------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    int RecordCount() const;    // records in the view
    int RecNo() const;          // 1-based position in the view, -1 when none
    void SetRecNo(int recNo);

    // --- Editing ------------------------------------------------------------------------------
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();     // posts a changed record, cancels an unchanged one
    bool Modified() const { return m_modified; }

    // --- Filter and order ---------------------------------------------------------------------
    QString Filter() const { return m_filterText; }
    void SetFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool value);
    bool FilterCaseInsensitive = false;   // filter option: text comparisons ignore letter case

    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name);
    std::vector<TIndexDef> IndexDefs;
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options = 0);

    void SetKey();
    bool GotoKey();
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = 0);
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // --- Events (platform order) ---------------------------------------------------------------
    using DataSetEvent = std::function<void(TovClient &)>;
    DataSetEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    DataSetEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetEvent OnNewRecord, OnCalcFields;

    // --- Change log ---------------------------------------------------------------------------
    bool LogChanges() const { return m_logChanges; }
    void SetLogChanges(bool value) { m_logChanges = value; }
    void MergeChangeLog();
    // Takes back the newest change of the log (insert, edit or delete); with followChange the
    // cursor goes to the record it brought back. False when the log is empty.
    bool UndoLastChange(bool followChange);
    int ChangeCount() const { return static_cast<int>(m_changeLog.size()); }

    // --- Data packet ------------------------------------------------------------------------
    // The whole dataset (every record, whatever the filter; pending change log included). An edit
    // in progress is posted first when changed, cancelled otherwise. A closed dataset has no
    // packet: raises.
    packet::DataPacket Data();
    // The same packet with only posted records: an edit or insert in progress stays as it is and
    // is left out (a copy taken while the user types must not disturb the editing).
    packet::DataPacket PostedData() const;
    // The same packet in two steps, for copies taken again and again while the user types: this
    // step, on the dataset's thread, copies only the versions posted since `previous` was taken
    // from this dataset (with the change log on, a posted version never changes again; anything
    // else, or another dataset's `previous`, and everything is copied); TPostedData::Packet()
    // then builds the whole packet on any thread. A take that would copy more than versionLimit
    // versions copies that many and stops short: it serves only as the next take's `previous`
    // (its DataStamp() is 0), so that a long copy can be spread over several turns.
    std::shared_ptr<const TPostedData> TakePostedData(const std::shared_ptr<const TPostedData> &previous,
                                                      std::size_t versionLimit = SIZE_MAX) const;
    // Changes whenever the posted records or the fields change (post, delete, open, close, load,
    // undo, merge), never on a scroll or an edit in progress; equal stamps mean an equal packet.
    quint64 DataStamp() const { return m_dataStamp; }
    // Closes, then opens on the packet. Persistent data fields must all be present with a
    // compatible type, otherwise raises and stays closed; without persistent fields the fields
    // come from the packet.
    void SetData(const packet::DataPacket &data);
    void SetData(packet::DataPacket &&data);
    // Why the packet is not this dataset's, in Greek; empty when it fits. A field of the same name
    // must have a compatible type. With `everyField` every data field must be there (what SetData
    // asks of persistent fields); otherwise at least half of them, which a file of another dataset
    // never has while a package that lacks a few fields still passes.
    QString PacketMismatch(const packet::DataPacket &data, bool everyField) const;

    // Dataset files: the compressed container, or the plain packet in either form.
    void SaveDataFile(const QString &fileName, TCompressionLevel level);
    void LoadDataFile(const QString &fileName);
    // The bytes SaveDataFile writes; a pending edit is posted first.
    QByteArray DataFileBytes(TCompressionLevel level);
    // The same file without the earlier versions of changed records and without deleted ones, as
    // withoutEarlierVersions makes it of Data().
    QByteArray CurrentFileBytes(TCompressionLevel level);
    // Both of the posted records as they stand, with nothing posted first: they only read the
    // dataset, so that another thread may encode it while this one only reads it as well.
    QByteArray PostedFileBytes(TCompressionLevel level) const;
    QByteArray PostedCurrentFileBytes(TCompressionLevel level) const;
    // The platform's own file save (binary or XML packet, no container) and load.
    enum class TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };
    void SaveToFile(const QString &fileName, TDataPacketFormat format = TDataPacketFormat::dfBinary);
    void LoadFromFile(const QString &fileName);

    // --- Widgets ------------------------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    void AddObserver(TDataSetObserver *observer);
    void RemoveObserver(TDataSetObserver *observer);
    // Rows as a grid shows them: the view, plus the record being inserted at its place.
    int DisplayRowCount() const;
    int DisplayCurrentRow() const;      // -1 when none
    QVariant DisplayValue(int row, const TField *field);
    // Moves the cursor to a display row (posting or cancelling an edit first).
    void MoveToDisplayRow(int row);

    // Every record in index order, whatever the filter, without moving the cursor or firing events.
    std::vector<const TRecord *> AllRecords() const;
    // The same records in the order they were added: cheaper to walk when the order is of no use.
    std::vector<const TRecord *> RecordsAsAdded() const;
    // The stored value of a data or internal calculated field of such a record (null otherwise).
    QVariant RecordValue(const TRecord *record, const TField *field) const;
    // The same value as the record holds it, without a QVariant.
    TRecordValue StoredValue(const TRecord *record, const TField *field) const;
    // The same value moved out of the record, which keeps a null: for copies out of a dataset
    // that is discarded afterwards, so that no text is counted twice.
    TRecordValue TakeRecordValue(const TRecord *record, const TField *field);
    // The record under the cursor (with an edit under way, the one being edited); null when none.
    const TRecord *CurrentRecord() const { return activeRecord(); }

    // For the field class.
    QVariant currentValue(const TField *field) const;
    void setFieldValue(TField *field, const QVariant &value);
    void setFieldValue(TField *field, TRecordValue &&value);

private:
    friend class TField;
    struct ViewLess;

    TRecord *activeRecord() const;
    void checkActive() const;
    // Where a record holds a field's stored value; null for another dataset's field or no value.
    TRecordValue *storedSlot(const TRecord *record, const TField *field) const;
    // Stores a value of the stored form in the record being edited, and tells whoever listens.
    void storeFieldValue(TField *field, TRecordValue &&value);
    void bindFields();
    void clearRecords();
    TRecord *newRecord() const;
    void buildView();
    void sortView(std::vector<TRecord *> &view) const;
    bool sortViewByText(std::vector<TRecord *> &view) const;
    std::unique_ptr<FilterExpression> compileFilter(const QString &text);
    void refilter();
    void openView();
    int placeInView(TRecord *record);   // its view position, -1 when the filter hides it
    void removeFromView(TRecord *record);
    int replaceInView(std::size_t at, TRecord *record);   // as placeInView, for the record at `at`
    int viewPosition(const TRecord *record) const;
    bool passesFilter(const TRecord *record);
    std::int64_t orderKeyBefore(const TRecord *next);
    void spreadOrder(std::size_t pos);
    void beginInsert(bool append);
    [[noreturn]] void raiseNotEditing() const;
    void computeCalcFields(TRecord *record, std::vector<QVariant> &out);
    void refreshCurrentCalc();
    void ensureCurrentCalc();
    void buildLookupCaches();
    QVariant lookupValue(const TField *field, const TRecord *record, const std::vector<QVariant> *calc);
    int compareRecords(const TRecord *a, const TRecord *b) const;
    const QString &orderKey(const TRecord *record, std::size_t orderField) const;
    int compareOrderText(std::size_t orderField, const QString &keyA, const QVariant &a, const QString &keyB,
                         const QVariant &b) const;
    void resolveOrder();
    void changeOrder(const QString &fieldNames, const QString &indexName);
    bool locateScan(const std::vector<TField *> &fields, const QVariantList &values,
                    TLocateOptions options, int *position);
    void moveCursorTo(int position);
    void openCursor();
    void doScrollEvents(const std::function<void()> &move);
    void logChange(TRecord *record, quint32 kind, TRecord *replaced);
    void fieldsFromPacket(const packet::DataPacket &data, std::vector<int> &columnOf);
    void notify(const std::function<void(TDataSetObserver *)> &call);
    void setState(TDataSetState state);

    std::vector<std::unique_ptr<TField>> m_fields;
    QHash<QString, int> m_fieldByName;   // name as defined and case-folded name -> position
    mutable std::unordered_map<const char16_t *, int> m_fieldByLiteral;   // emptied with m_fieldByName
    void indexFieldNames();
    int m_storedCount = 0;
    int m_calcCount = 0;
    TDataSetState m_state = TDataSetState::dsInactive;

    // Records: m_versions owns every version in creation order (the change-log packet's row list);
    // m_all holds the visible records in natural order; m_view the ones that pass the filter, in
    // index order (natural order when there is none).
    std::vector<std::unique_ptr<TRecord>> m_versions;
    TRecordSeq m_all;
    std::size_t naturalPosition(std::int64_t order) const;   // first record at or after order
    std::int64_t m_lastInsertOrder = INT64_MIN;   // natural-order key given to the latest insert
    TRecordSeq m_view;
    std::vector<TChangeEntry> m_changeLog;
    std::vector<packet::Property> m_packetProperties;   // dataset properties a loaded packet carried
    bool m_logChanges = true;
    quint64 m_dataStamp = 0;
    // Changes with every change of the data except a post that only adds a version to the log:
    // while it stays, the versions posted before keep their values.
    quint64 m_rewriteStamp = 0;
    void touchData();
    // The packet's fields (with the stored fields they come from, in packet order) and
    // properties, without rows; and whether those fields are the records' values in order.
    packet::DataPacket packetHeader(std::vector<const TField *> &stored) const;
    bool storedInOrder(const std::vector<const TField *> &stored) const;
    // With a change log: the fields of version v that its row marks "not changed" (never
    // assigned, or a blob equal to the replaced version's), as bits by packet field; empty when
    // none. And the log's property, naming the versions by their row among `rows` (the versions
    // in creation order without the unused ones).
    void markNotChanged(const TRecord *v, const std::vector<const TField *> &stored, QBitArray &bits) const;
    bool notChangedAt(const TRecord *v, const TField *field) const;
    packet::Property changeLogProperty(const std::vector<const TRecord *> &rows) const;
    void touchAppended();

    int m_cur = -1;              // cursor position in m_view
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    std::unique_ptr<TRecord> m_buffer;   // the record being edited or inserted
    int m_insertRow = 0;                 // display row of the record being inserted
    std::vector<QVariant> m_calc;        // calculated values of the current record
    bool m_calcDirty = true;             // m_calc must be computed before it is read
    TRecord *m_calcRecord = nullptr;     // record whose calculated fields are being computed
    std::vector<QVariant> *m_calcTarget = nullptr;
    std::vector<QVariant> m_keyBuffer;   // set-key values per field index
    std::vector<bool> m_keyAssigned;
    TDataSetState m_stateBeforeKey = TDataSetState::dsBrowse;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<FilterExpression> m_filter;   // compiled m_filterText while open and filtered
    QString m_indexFieldNames;
    QString m_indexName;
    std::vector<TField *> m_orderFields;
    std::vector<bool> m_orderDescending;
    std::vector<bool> m_orderCaseInsensitive;
    std::vector<bool> m_orderText;       // ordered alphabetically through sort keys
    quint32 m_orderStamp = 0;            // changes whenever the order fields change

    std::vector<TDataSetObserver *> m_observers;
    int m_disableCount = 0;
    bool m_pendingNotify = false;
};

// Holds back the widgets of a dataset while a routine changes or walks through many records: they
// refresh once when the guard goes, on every exit path.
class TControlsGuard {
public:
    explicit TControlsGuard(TovClient &dataSet) : m_dataSet(dataSet) { m_dataSet.DisableControls(); }
    ~TControlsGuard() { m_dataSet.EnableControls(); }
    TControlsGuard(const TControlsGuard &) = delete;
    TControlsGuard &operator=(const TControlsGuard &) = delete;

private:
    TovClient &m_dataSet;
};

// Helpers for field-list text ("A;B;C").
QStringList splitFieldNames(const QString &names);
