#pragma once

// Datasets of the offer data module in component order, each with its fields in field order, and
// the data sources that name them.

#include "DataSetDefs.h"

#include <span>

struct BriefDataSource {
    const char16_t *name;
    const char16_t *dataSet;
};

std::span<const defs::DataSetDef> BriefDataSets();
std::span<const BriefDataSource> BriefDataSources();
