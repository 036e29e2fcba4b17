/*
 * Owns both data modules and publishes their raw pointers; TdmPromLookup is built first because
 * TDmBrief takes it by reference, and it is freed last.
 */
#include "DataModules.h"

#include "BriefData.h"
#include "uDmPromLookup.h"

#include <memory>

namespace {
std::unique_ptr<TdmPromLookup> g_promLookup;
std::unique_ptr<TDmBrief> g_brief;
} // namespace

void CreateDataModules()
{
    DestroyDataModules();
    g_promLookup = std::make_unique<TdmPromLookup>();
    dmPromLookup = g_promLookup.get();
    g_brief = std::make_unique<TDmBrief>(*g_promLookup);
    DmBrief = g_brief.get();
}

void DestroyDataModules()
{
    DmBrief = nullptr;
    g_brief.reset();
    dmPromLookup = nullptr;
    g_promLookup.reset();
}
