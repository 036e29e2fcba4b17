#pragma once

// The four layouts of the offer: economic or technical on A4, the same on 11 x 9.5-inch paper,
// and on that paper with the components of each line and their spare parts.

#include "ReportLayout.h"

// Pipeline names, as the layouts refer to the data.
namespace rptpipe {
inline const QString ProsfM = QStringLiteral("BDEprosfM");
inline const QString ProsfD = QStringLiteral("BDEprosfD");
inline const QString Suppl = QStringLiteral("BDEsuppl");
inline const QString Exart = QStringLiteral("BDEExart");
inline const QString Antal = QStringLiteral("BDEAntal");
} // namespace rptpipe

TRptReport MakeProsfSupplA4();        // ppRprosfsuppl
TRptReport MakeProsfSuppl11x9();      // ppRprosfsuppllaz
TRptReport MakeProsfSupplExa();       // ppProsfSupplExa
TRptReport MakeProsfSupplExaaz();     // ppProsfSupplExaaz
