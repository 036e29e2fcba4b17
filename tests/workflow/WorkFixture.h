#pragma once

// A tender package read into the offer module, with a participant that passes the save's checks:
// the starting point of the work-file and media tests.

#include "BriefData.h"
#include "DataModules.h"
#include "DemoTender.h"
#include "OfferMedia.h"
#include "ReadDiag.h"
#include "ScriptedUi.h"
#include "WorkFiles.h"
#include "uDmPromLookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

class WorkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CreateDataModules();
        brief = DmBrief;
        lookups = dmPromLookup;
        SetSavesFolders(dir.filePath(QStringLiteral("docs/ORVEL/SAVES")));
        CreateSavesFolders(ui);
    }
    void TearDown() override
    {
        QDir::setCurrent(QDir::tempPath());
        DestroyDataModules();
    }

    static TField *F(TovClient &ds, const char *name) { return ds.FieldByName(QLatin1String(name)); }

    // Reads a demo package and names the participant.
    void readTender(int lines = 6, bool composite = true)
    {
        const QString folder = dir.filePath(QStringLiteral("pkg"));
        WriteDemoTender(folder, lines, composite);
        ui.answerFolder(folder);
        ASSERT_TRUE(ReadTenderPackage(ui, *brief, *lookups));
        nameParticipant();
    }

    void nameParticipant()
    {
        TovClient &s = *brief->cdsSupplier;
        s.First();
        s.Edit();
        F(s, "SUPPLIER_NAME")->SetAsString(QStringLiteral("Ιατρικά Είδη Παπαδόπουλος Α.Ε."));
        F(s, "SUPPLIER_AFM")->SetAsString(QStringLiteral("094123456"));
        F(s, "DOY")->SetAsString(QStringLiteral("ΦΑΕ Αθηνών"));
        s.Post();
    }

    // Gives line `index` (in view order) a quantity and a supplier price in the tender's unit, which
    // gives the line its tender price too.
    void priceLine(int index, double price, qint64 quantity = 10) { PriceDemoLine(*brief, index, price, quantity); }

    // The offer's datasets and the package's tables: everything a work folder holds.
    std::vector<TovClient *> allDataSets() const
    {
        std::vector<TovClient *> all{brief->cdsProsforesM, brief->cdsProsforesD, brief->cdsSupplier,
                                     brief->cdsProsfPapers, brief->cdsDiagExart, brief->cdsProsfEidhExa,
                                     brief->cdsProsfEidhAntal, brief->cdsVersion};
        for (TovClient *ds : lookups->PackageDataSets())
            all.push_back(ds);
        return all;
    }

    // Every stored value of every record, whatever the filter, as text, one record a line: what a
    // file round trip must bring back.
    static std::string contents(TovClient &ds)
    {
        QStringList rows;
        if (!ds.Active())
            return {};
        for (const TRecord *r : ds.AllRecords()) {
            QStringList values;
            for (int i = 0; i < ds.FieldCount(); ++i) {
                const TField *f = ds.Fields(i);
                if (f->FieldKind() == TFieldKind::fkData)
                    values << f->FieldName() + u'=' + ds.RecordValue(r, f).toString();
            }
            rows << values.join(u';');
        }
        rows.sort();   // records with equal index keys may come back in another order
        return rows.join(QStringLiteral("\n")).toStdString();
    }

    QString saveTo(const QString &name)
    {
        const QString folder = dir.filePath(name) + u'/';
        ui.answerFolder(folder);
        EXPECT_TRUE(SaveWorkFile(ui, *brief, *lookups));
        return folder;
    }

    // Both media and both archives into their folders, every question answered Yes.
    bool writeMedia(const QString &economic, const QString &technical)
    {
        ui.answers = {TUiPort::Yes, TUiPort::Yes};
        ui.answerFolder(economic);
        ui.answerFolder(SavesFolderOikonomiki);
        ui.answerFolder(technical);
        ui.answerFolder(SavesFolderTexniki);
        return WriteOfferMedia(ui, *brief, *lookups);
    }

    QTemporaryDir dir;
    TDmBrief *brief = nullptr;
    TdmPromLookup *lookups = nullptr;
    ScriptedUi ui;
};
