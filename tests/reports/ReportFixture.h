#pragma once

// A demo tender read as the program reads it, with the supplier's prices and texts filled in,
// and the report module printing from it with the preview replaced by a capture.

#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "ReadDiag.h"
#include "ScriptedUi.h"
#include "reportp.h"
#include "uDmPromLookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <optional>

using namespace Qt::StringLiterals;

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CreateDataModules();
        brief = DmBrief;
        reports.emplace(brief);
        reports->OnPreview = [this](const TRptDocument &doc) {
            printed = doc;
            if (duringPreview)
                duringPreview();
        };
    }
    void TearDown() override
    {
        reports.reset();
        QDir::setCurrent(QDir::tempPath());
        DestroyDataModules();
    }

    TovClient &lines() { return *brief->cdsProsforesD; }

    // Reads a demo tender of n lines (with components when composite) and prices every line
    // except those that unpriced lists (by codeaa), which get price 0.
    void readOffer(int n, bool composite, QList<int> unpriced = {})
    {
        const QString folder = dir.filePath(u"pkg"_s);
        WriteDemoTender(folder, n, composite);
        readOffer(folder, unpriced);
    }
    void readOffer(const QString &folder, QList<int> unpriced = {})
    {
        ui.answerFolder(folder);
        ASSERT_TRUE(ReadTenderPackage(ui, *brief, *dmPromLookup));
        for (lines().First(); !lines().Eof(); lines().Next()) {
            const int aa = lines().FieldByName(u"codeaa"_s)->AsInteger();
            lines().Edit();
            set(u"EIDOS_CODIKOS_SUPPLIER"_s, u"ΠΡ-%1"_s.arg(aa, 4, 10, QChar(u'0')));
            set(u"DESCEIDOSSUPPL"_s, u"Είδος προμηθευτή %1"_s.arg(aa));
            set(u"SUPPL_MONADA_METRHSHS"_s, u"Τεμάχιο"_s);
            set(u"SUPPL_POSOT_SAMEMM"_s, 10 * aa);
            set(u"EIDOS_PRICE"_s, unpriced.contains(aa) ? QVariant(0.0) : QVariant(aa + 0.25));
            set(u"EIDOS_HAS_FPA"_s, 24.0);
            set(u"EIDOS_KRATHSEIS"_s, 0.1);
            set(u"FACTORY_1"_s, u"Ιατρικά Είδη Βορείου Ελλάδος"_s);
            set(u"EKAPTY_CODE"_s, u"ΕΚ-%1"_s.arg(aa));
            set(u"SUPPL_OBSERV_CODE"_s, u"ΠΑΡ-%1"_s.arg(aa));
            set(u"SUPPL_OBESRV_PRICE"_s, aa + 0.5);
            set(u"PROM_TEXNIKH"_s, u"Τεχνικά χαρακτηριστικά του είδους %1: πιστοποίηση CE, συσκευασία ανά δέκα "
                                   u"τεμάχια, διάρκεια ζωής τρία έτη από την παράδοση."_s.arg(aa));
            lines().Post();
        }
        lines().First();
    }

    void set(const QString &field, const QVariant &value) { lines().FieldByName(field)->SetAsVariant(value); }

    // The printed texts, page by page, in print order.
    QStringList texts() const
    {
        QStringList out;
        for (const TRptPage &page : printed.pages)
            for (const TRptText &t : page.texts)
                out << t.text;
        return out;
    }

    QTemporaryDir dir;
    ScriptedUi ui;
    TDmBrief *brief = nullptr;
    std::optional<TDtmreport> reports;
    TRptDocument printed;
    std::function<void()> duringPreview;
};
