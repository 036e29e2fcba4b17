#pragma once

#include <QtGlobal>

// 1: the reference tables come from the files of a tender package, work-file folder or
// submission medium when one is read. Set once at start-up, before any window exists.
extern quint8 SupplierMode;
