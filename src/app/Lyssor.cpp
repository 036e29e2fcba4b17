/*
 * Defines SupplierMode, which starts at zero until start-up sets it.
 */
#include "Lyssor.h"

quint8 SupplierMode = 0;
