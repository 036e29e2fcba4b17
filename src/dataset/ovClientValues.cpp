// The dataset: field values of the current record, calculated and lookup fields.
#include "ovClientU.h"

#include "ovClientInternal.h"

using namespace ovclient;

// Reads a field for the current record in a fixed order: the key buffer while keys are being set,
// then the record's stored slot, then calculated or lookup values. An inactive dataset or a
// missing record yields a null QVariant.
QVariant TovClient::currentValue(const TField *field) const
{
    if (!Active())
        return {};
    // Key values are indexed by the field's m_index, not its store index. An index past the key
    // buffer gives null.
    if (m_state == TDataSetState::dsSetKey) {
        const auto i = static_cast<std::size_t>(field->m_index);
        return i < m_keyBuffer.size() ? m_keyBuffer[i] : QVariant();
    }
    const TRecord *r = activeRecord();
    if (!r)
        return {};
    if (field->m_storeIndex >= 0)
        return r->values[static_cast<std::size_t>(field->m_storeIndex)].toVariant();
    // While OnCalcFields runs, reads go to the vector being filled, which computeCalcFields starts
    // as all nulls. A calculated field not yet assigned by the handler therefore reads as null,
    // and ensureCurrentCalc is not called.
    const bool calculating = m_state == TDataSetState::dsCalcFields && m_calcTarget;
    if (!calculating)
        const_cast<TovClient *>(this)->ensureCurrentCalc();
    // Lookup keys that are themselves calculated fields are read from this same vector.
    const std::vector<QVariant> *calc = calculating ? m_calcTarget : &m_calc;
    if (field->m_kind == TFieldKind::fkLookup)
        return const_cast<TovClient *>(this)->lookupValue(field, r, calc);
    // A calculation index outside the vector gives null rather than reading past it.
    if (field->m_calcIndex >= 0 && field->m_calcIndex < static_cast<int>(calc->size()))
        return (*calc)[static_cast<std::size_t>(field->m_calcIndex)];
    return {};
}

void TovClient::setFieldValue(TField *field, const QVariant &value)
{
    checkActive();
    // In key state the value goes to the key buffer, and m_keyAssigned records that this key was
    // given.
    if (m_state == TDataSetState::dsSetKey) {
        const auto i = static_cast<std::size_t>(field->m_index);
        m_keyBuffer[i] = field->Convert(value);
        m_keyAssigned[i] = true;
        return;
    }
    // During calculation only two kinds of field accept a value: calculated fields go into the
    // target vector, and internal calculated fields go into the stored slot of the record being
    // calculated. Any other field raises.
    if (m_state == TDataSetState::dsCalcFields) {
        if (field->m_kind == TFieldKind::fkCalculated && m_calcTarget)
            (*m_calcTarget)[static_cast<std::size_t>(field->m_calcIndex)] = field->Convert(value);
        else if (field->m_kind == TFieldKind::fkInternalCalc && m_calcRecord) {
            TRecordValue &stored = m_calcRecord->values[static_cast<std::size_t>(field->m_storeIndex)];
            const QVariant converted = field->Convert(value);
            const QVariant old = stored.toVariant();
            // An internal value travels in the packet: a new one is a change of the data.
            if (old != converted || old.isNull() != converted.isNull())
                touchData();
            stored = converted;
            // A zero stamp differs from the current order stamp, so orderKey rebuilds this
            // record's cached sort keys.
            m_calcRecord->orderKeyStamp = 0;
        }
        else
            raise(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
        return;
    }
    // Outside edit or insert, assigning a value raises.
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        raiseNotEditing();
    TRecordValue converted;
    converted = field->Convert(value);   // takes over the reference on a text
    storeFieldValue(field, std::move(converted));
}

// Takes the fast path only in edit or insert and only for a value already in stored form. Every
// other case goes through the QVariant overload, which handles key and calc states and raises.
void TovClient::setFieldValue(TField *field, TRecordValue &&value)
{
    // A value in the field's stored form needs no conversion, and no QVariant on the way.
    if ((m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) && field->HasStoredForm(value))
        storeFieldValue(field, std::move(value));
    else
        setFieldValue(field, value.toVariant());
}

// Writes into the edit buffer at the field's store index. It raises for read-only fields and for
// fields with no stored slot.
void TovClient::storeFieldValue(TField *field, TRecordValue &&value)
{
    if (field->m_readOnly || field->m_storeIndex < 0)
        raise(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    const auto si = static_cast<std::size_t>(field->m_storeIndex);
    // The value is stored and flagged before OnChange runs, so the handler reads the new value.
    // Observers are told only after the handler.
    m_buffer->values[si] = std::move(value);
    m_buffer->orderKeyStamp = 0;
    m_buffer->assigned.set(si, true);
    m_modified = true;
    // Marks the calculated values of the current record for recomputation.
    m_calcDirty = true;
    if (field->OnChange)
        field->OnChange(*field);
    notify([field](TDataSetObserver *o) { o->recordChanged(field); });
}

// Fills out with m_calcCount nulls. It stays that way when there is no handler or no record.
void TovClient::computeCalcFields(TRecord *record, std::vector<QVariant> &out)
{
    out.assign(static_cast<std::size_t>(m_calcCount), QVariant());
    if (!OnCalcFields || !record)
        return;
    // The previous state, record and target are saved instead of being reset, so a nested
    // calculation, for example a filter evaluated while one runs, returns to the outer one. They
    // are restored on both the normal and the exception path.
    const TDataSetState saved = m_state;
    TRecord *savedRecord = m_calcRecord;
    std::vector<QVariant> *savedTarget = m_calcTarget;
    m_state = TDataSetState::dsCalcFields;
    m_calcRecord = record;
    m_calcTarget = &out;
    try {
        OnCalcFields(*this);
    } catch (...) {
        m_state = saved;
        m_calcRecord = savedRecord;
        m_calcTarget = savedTarget;
        throw;
    }
    m_state = saved;
    m_calcRecord = savedRecord;
    m_calcTarget = savedTarget;
}

void TovClient::buildLookupCaches()
{
    for (const auto &f : m_fields) {
        f->m_lookupCache.clear();
        // A cache is built only for a lookup field with LookupCache set, an active lookup dataset,
        // exactly one key field and a stored result field. Every other field keeps an empty cache.
        if (f->m_kind != TFieldKind::fkLookup || !f->LookupCache || !f->LookupDataSet || !f->LookupDataSet->Active())
            continue;
        TovClient *src = f->LookupDataSet;
        const QStringList keys = splitFieldNames(f->LookupKeyFields);
        TField *result = src->FindField(f->LookupResultField);
        if (keys.size() != 1 || !result || result->m_storeIndex < 0)
            continue;
        TField *key = src->FindField(keys.first());
        if (!key || key->m_storeIndex < 0)
            continue;
        for (const TRecord *r : src->m_all) {
            const QVariant k = r->values[static_cast<std::size_t>(key->m_storeIndex)].toVariant();
            // Keys are compared by their string form and null keys are skipped. For duplicate keys
            // the first record in m_all wins.
            if (!k.isNull() && !f->m_lookupCache.contains(k.toString()))
                f->m_lookupCache.insert(k.toString(), r->values[static_cast<std::size_t>(result->m_storeIndex)].toVariant());
        }
    }
}

QVariant TovClient::lookupValue(const TField *field, const TRecord *record, const std::vector<QVariant> *calc)
{
    // Any unknown key field, or any key that is null, makes the whole lookup null.
    const QStringList keyNames = splitFieldNames(field->KeyFields);
    QVariantList keyValues;
    for (const QString &name : keyNames) {
        const TField *k = FindField(name);
        if (!k)
            return {};
        QVariant v;
        if (k->m_storeIndex >= 0)
            v = record->values[static_cast<std::size_t>(k->m_storeIndex)].toVariant();
        else if (calc && k->m_calcIndex >= 0 && k->m_calcIndex < static_cast<int>(calc->size()))
            v = (*calc)[static_cast<std::size_t>(k->m_calcIndex)];
        if (v.isNull())
            return {};
        keyValues << v;
    }
    if (keyValues.isEmpty())
        return {};
    // A cached single-key field answers from the cache only, and a miss is null. Multi-key lookups
    // pass a QVariantList to Lookup.
    if (field->LookupCache && keyValues.size() == 1) {
        const auto it = field->m_lookupCache.constFind(keyValues.first().toString());
        return it == field->m_lookupCache.constEnd() ? QVariant() : field->Convert(*it);
    }
    if (!field->LookupDataSet || !field->LookupDataSet->Active())
        return {};
    const QVariant v = field->LookupDataSet->Lookup(field->LookupKeyFields,
                                                    keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues),
                                                    field->LookupResultField);
    // A null result is returned as is and is not converted.
    return v.isNull() ? v : field->Convert(v);
}
