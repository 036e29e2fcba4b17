#pragma once

// The report data module: the four offer layouts and the six print routines of the menu
// "Εκτυπώσεις προσφορών". A routine sorts and filters the offer lines for printing, lays the
// report out, hands it to the preview and, once the preview is closed, gives the datasets back
// the order and filters they had.

#include "OfferLayouts.h"
#include "ReportComposer.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDmBrief;

class TDtmreport {
public:
    // Prints from brief; without one, from the offer module of the running program (DmBrief).
    explicit TDtmreport(TDmBrief *brief = nullptr);

    TRptReport ppRprosfsuppl;
    TRptReport ppRprosfsuppllaz;
    TRptReport ppProsfSupplExa;
    TRptReport ppProsfSupplExaaz;

    // The offer lines' sort while a report runs.
    QString SavedIndexFieldNames;

    // Shows a laid-out report and returns when the user has closed it: the preview window in the
    // program, a PDF file in the command-line tool. Without it the report is laid out only.
    std::function<void(const TRptDocument &)> OnPreview;
    // Hears how many of the printed lines are laid out (done of total) while the report is laid
    // out, before the preview; an exception from it stops the report, nothing shown.
    std::function<void(qint64 done, qint64 total)> OnProgress;

    void PrintOikonomikiA4();
    void PrintOikonomiki11x9();
    void PrintTexnikiA4();
    void PrintTexniki11x9();
    void PrintOikonomikiExart();
    void PrintTexnikiExart();

    // The routines by the names the command-line tool knows them: economic-a4, economic-11x9,
    // technical-a4, technical-11x9, economic-components, technical-components.
    static QStringList RoutineNames();
    // Runs the routine of that name; false when there is none.
    bool PrintByName(const QString &name);

private:
    // kind names the report for the user, as OfferReportTitle takes it.
    void printReport(TRptReport &report, bool withComponents, const QString &kind);
    TDmBrief &brief() const;

    TDmBrief *m_brief;
};

// The report's name for the user, as the print job and the PDF file are named: what it is and
// for which tender, "Οικονομική προσφορά Α4 - <τίτλος διαγωνισμού>"; the kind alone when the
// tender has no title.
QString OfferReportTitle(const QString &kind, const QString &tenderTitle);

// The module instance, from start-up to the end of the program.
extern TDtmreport *Dtmreport;
