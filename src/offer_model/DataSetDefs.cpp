/*
 * Turns one DataSetDef row into a configured TovClient: name, provider and tag first, then one
 * persistent field per FieldDef in table order, then the index. Lookup fields are resolved through
 * the caller's resolver, so each reference dataset must already exist when Define runs.
 */
#include "DataSetDefs.h"

#include "ovClientU.h"

using namespace Qt::StringLiterals;

namespace defs {

void Define(TovClient &dataSet, const DataSetDef &def, const DataSetResolver &resolve)
{
    dataSet.Name = text(def.name);
    dataSet.ProviderName = text(def.providerName);
    dataSet.Tag = def.tag;
    // All three handlers share one lambda, so insert, edit and delete fail with the same
    // EDatabaseError.
    if (def.readOnly) {
        // The platform's read-only dataset: nothing may change it, whoever asks.
        const auto refuse = [](TovClient &) {
            throw EDatabaseError(u"Ο πίνακας είναι μόνο για ανάγνωση και δεν αλλάζει"_s);
        };
        dataSet.BeforeInsert = refuse;
        dataSet.BeforeEdit = refuse;
        dataSet.BeforeDelete = refuse;
    }
    for (const FieldDef &f : def.fields) {
        TField *field = nullptr;
        if (f.kind == TFieldKind::fkLookup) {
            const QString refName = text(f.lookup.dataSet);
            // An empty resolver counts as unknown, so a lookup field then throws instead of being
            // added without its reference dataset.
            TovClient *ref = resolve ? resolve(refName) : nullptr;
            if (!ref)
                throw EDatabaseError(u"Ο πίνακας αναζήτησης '%1' του πεδίου '%2' δεν βρέθηκε"_s
                                         .arg(refName, text(f.name)));
            field = dataSet.AddLookupField(text(f.name), f.type, f.size, text(f.lookup.keyFields), ref,
                                           text(f.lookup.lookupKeyFields), text(f.lookup.resultField),
                                           f.lookup.cached);
        } else {
            field = dataSet.AddField(text(f.name), f.type, f.size, f.kind);
        }
        field->DisplayLabel = text(f.label);
        field->DisplayWidth = f.width;
        // Flags combine bitwise; for example flags 3 (ReadOnly | Hidden) give an invisible,
        // read-only field.
        field->Visible = !(f.flags & Hidden);
        field->SetReadOnly(f.flags & ReadOnly);
        if (f.flags & Money)
            field->DisplayFormat = u"money"_s;
        if (f.flags & Zero)
            field->DefaultValue = QVariant(0);
    }
    if (def.indexFieldNames)
        dataSet.SetIndexFieldNames(text(def.indexFieldNames));
}

} // namespace defs
