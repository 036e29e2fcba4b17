// Lookups, text sizes and what a data packet carries.

#include "ModelFixture.h"

#include <algorithm>

namespace {

// Collects the names of the fields stored in the data set's packet, in packet order. The tests use
// it to tell fields that are saved with the data from fields the data set only shows.
QStringList packetFieldNames(TovClient &ds)
{
    QStringList names;
    for (const packet::Field &f : ds.Data().fields)
        names << f.name;
    return names;
}

} // namespace

// A lookup field shows the text of the reference record whose RECSN matches the key. It shows an
// empty string when no record matches or when the key is null.
TEST_F(ModelTest, LookupsShowTheReferenceRecordOrNothing)
{
    // Each reference data set must be open and hold its one record before a lookup is read. With a
    // single record, one key finds it and the next key up finds nothing.
    lookup->cdsLkMM->CreateDataSet();
    appendRecord(*lookup->cdsLkMM, {{u"RECSN"_s, 7}, {u"MM_NAME"_s, u"Τεμάχιο"_s}});
    lookup->cdsLkNomisma->CreateDataSet();
    appendRecord(*lookup->cdsLkNomisma, {{u"RECSN"_s, 1}, {u"COIN_NAME"_s, u"Ευρώ"_s}});
    lookup->cdsDiagName->CreateDataSet();
    appendRecord(*lookup->cdsDiagName, {{u"RECSN"_s, 5}, {u"TITLE"_s, u"Προμήθεια γαντιών"_s}});

    // An empty `shown` means the lookup must come back empty, whether the key is a miss or null.
    struct Case {
        TovClient *dataSet;
        QString keyField;
        QVariant key;
        QString lookupField;
        QString shown;
    };
    const Case cases[] = {
        {brief->cdsProsforesD, u"MONADA_METRHSHS"_s, 7, u"lkpMM"_s, u"Τεμάχιο"_s},
        {brief->cdsProsforesD, u"MONADA_METRHSHS"_s, 8, u"lkpMM"_s, {}},
        {brief->cdsProsforesD, u"MONADA_METRHSHS"_s, {}, u"lkpMM"_s, {}},
        {brief->cdsProsforesD, u"NOMISMA"_s, 1, u"lkpNomisma"_s, u"Ευρώ"_s},
        {brief->cdsProsforesD, u"NOMISMA"_s, 2, u"lkpNomisma"_s, {}},
        {brief->cdsProsforesM, u"DIAGONISMOS_SN"_s, 5, u"lkpDiagName"_s, u"Προμήθεια γαντιών"_s},
        {brief->cdsProsforesM, u"DIAGONISMOS_SN"_s, 6, u"lkpDiagName"_s, {}},
        {brief->cdsProsforesM, u"DIAGONISMOS_SN"_s, {}, u"lkpDiagName"_s, {}},
    };
    // Each case recreates its data set so it holds only the one record appended here, and closes
    // it afterwards. For example, key 7 finds RECSN 7 in cdsLkMM and shows its MM_NAME, while key
    // 8 finds nothing and shows "".
    for (const Case &c : cases) {
        // Labels a failure with the lookup field and key, so the cases can be told apart; a null
        // key prints as nothing after "key".
        SCOPED_TRACE(c.lookupField.toStdString() + " key " + c.key.toString().toStdString());
        c.dataSet->CreateDataSet();
        appendRecord(*c.dataSet, {{c.keyField, c.key}});
        EXPECT_EQ(c.dataSet->FieldByName(c.lookupField)->AsString(), c.shown);
        c.dataSet->Close();
    }
}

// A cached lookup keeps the text it read when its record was created, while an uncached one reads
// the reference data again. Only a record created after the change sees the new text.
TEST_F(ModelTest, CachedLookupsKeepTheReferenceDataOfTheirCreation)
{
    TovClient &cats = *lookup->cdsLkSupplCat;
    cats.CreateDataSet();
    appendRecord(cats, {{u"RECSN"_s, 1}, {u"SUPPLCATDESC"_s, u"Κατασκευαστής"_s}});
    lookup->cdsPapers->CreateDataSet();
    appendRecord(*lookup->cdsPapers, {{u"CATEGORY"_s, 1}, {u"TITLE"_s, u"Πιστοποιητικό"_s}});
    brief->cdsProsfPapers->CreateDataSet();
    appendRecord(*brief->cdsProsfPapers, {{u"CATEGORY"_s, 1}});

    // Renames category 1 only after the document record exists, so a cached lookup and a live one
    // now disagree.
    cats.First();
    cats.Edit();
    setFields(cats, {{u"SUPPLCATDESC"_s, u"Αντιπρόσωπος"_s}});
    cats.Post();

    EXPECT_EQ(value(*brief->cdsProsfPapers, u"lkpSupplCut"_s).toString(), u"Κατασκευαστής"_s);   // cached
    EXPECT_EQ(value(*lookup->cdsPapers, u"lkpCat"_s).toString(), u"Αντιπρόσωπος"_s);           // not cached

    // Recreating the documents and appending a fresh record makes the cached lookup read again,
    // and it now finds the new name.
    brief->cdsProsfPapers->CreateDataSet();
    appendRecord(*brief->cdsProsfPapers, {{u"CATEGORY"_s, 1}});
    EXPECT_EQ(value(*brief->cdsProsfPapers, u"lkpSupplCut"_s).toString(), u"Αντιπρόσωπος"_s);
}

// Text longer than a string field's size keeps only its leading characters, up to that size. The
// same field name can have different sizes in different data sets: SUPPLIER_AFM keeps 9 characters
// in cdsSupplier but all 20 in cdsProsfPapers.
TEST_F(ModelTest, TextIsCutToTheFieldSize)
{
    // 200 characters is longer than every size checked here. The 20-digit tax number is cut only
    // where the size is below 20.
    const QString description(200, u'Α');
    const QString taxNumber = u"12345678901234567890"_s;
    struct Case {
        TovClient *dataSet;
        QString field;
        QString text;
        int kept;
    };
    const Case cases[] = {
        {brief->cdsProsforesD, u"DESCEIDOSPROMOF"_s, description, 160},
        {brief->cdsProsforesD, u"DESCEIDOSSUPPL"_s, description, 60},
        {brief->cdsSupplier, u"SUPPLIER_AFM"_s, taxNumber, 9},
        {brief->cdsProsfPapers, u"SUPPLIER_AFM"_s, taxNumber, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataSet->Name.toStdString() + "." + c.field.toStdString());
        // cdsProsforesD serves two cases, so it is created only once; the second case inserts
        // beside the record posted by the first.
        if (!c.dataSet->Active())
            c.dataSet->CreateDataSet();
        c.dataSet->Insert();
        c.dataSet->FieldByName(c.field)->SetAsString(c.text);
        // For example, DESCEIDOSPROMOF keeps the first 160 of the 200 characters.
        EXPECT_EQ(c.dataSet->FieldByName(c.field)->AsString(), c.text.left(c.kept));
        c.dataSet->Post();
    }
}

// Opens every component of the brief and checks each field by kind. A data field must be in the
// packet, and a calculated or lookup field must not be.
TEST_F(ModelTest, CalculatedAndLookupFieldsStayOutOfTheDataPacket)
{
    for (TovClient *ds : brief->Components()) {
        SCOPED_TRACE(ds->Name.toStdString());
        ds->CreateDataSet();
        const QStringList inPacket = packetFieldNames(*ds);
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const TField *f = ds->Fields(i);
            const bool computed = f->FieldKind() == TFieldKind::fkCalculated || f->FieldKind() == TFieldKind::fkLookup;
            // Fields of any other kind are skipped, because neither answer is expected of them.
            if (computed || f->FieldKind() == TFieldKind::fkData) {
                EXPECT_EQ(inPacket.contains(f->FieldName()), !computed) << f->FieldName().toStdString();
            }
        }
    }
    // Spot checks by name for the calculated and lookup fields of the lines, spare parts,
    // documents and header.
    for (const QString &name : {u"secNomisma"_s, u"lkpMM"_s, u"lkpNomisma"_s})
        EXPECT_FALSE(packetFieldNames(*brief->cdsProsforesD).contains(name));
    EXPECT_FALSE(packetFieldNames(*brief->cdsProsfEidhAntal).contains(u"VALUE"_s));
    EXPECT_FALSE(packetFieldNames(*brief->cdsProsfPapers).contains(u"lkpSupplCut"_s));
    EXPECT_FALSE(packetFieldNames(*brief->cdsProsforesM).contains(u"lkpDiagName"_s));
}
