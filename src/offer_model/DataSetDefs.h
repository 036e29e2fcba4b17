#pragma once

// Dataset and field definitions kept as data: one row per field, in field order, so that a table
// here reads like the field list it describes.

#include "ovClientU.h"

#include <QString>

#include <functional>
#include <span>

namespace defs {

enum Flag : unsigned {
    ReadOnly = 1,
    Hidden = 2,
    Money = 4,     // shown as money (DisplayFormat "money")
    Zero = 8,      // 0 on a new record (DefaultValue)
};

struct LookupDef {
    const char16_t *keyFields = nullptr;     // field(s) of this dataset
    const char16_t *dataSet = nullptr;       // reference dataset, by component name
    const char16_t *lookupKeyFields = nullptr;
    const char16_t *resultField = nullptr;
    bool cached = false;
};

struct FieldDef {
    const char16_t *name;
    TFieldKind kind;
    TFieldType type;
    int size;                      // characters of text, declared size of memos, 0 otherwise
    const char16_t *label;         // display label, nullptr: none
    int width;                     // display width in characters, 0: derived from the size
    unsigned flags = 0;
    LookupDef lookup = {};
};

struct DataSetDef {
    const char16_t *name;
    const char16_t *providerName;
    const char16_t *indexFieldNames;         // nullptr: natural order
    std::span<const FieldDef> fields;
    int tag = 0;
    bool readOnly = false;                   // refuses insert, edit and delete
};

// Finds a reference dataset of a lookup by its component name (nullptr: unknown).
using DataSetResolver = std::function<TovClient *(const QString &name)>;

// Gives a closed dataset its name, provider, index and persistent fields.
void Define(TovClient &dataSet, const DataSetDef &def, const DataSetResolver &resolve);

inline QString text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

} // namespace defs
