// Fuzzes the filter-expression parser and its evaluation over a few records of every kind of
// field a filter meets; a text the parser refuses must raise our error, nothing else.
#include "Errors.h"
#include "ovClientU.h"

#include <QDateTime>

#include <memory>
#include <utility>

namespace {

using enum TFieldType;

// Builds a dataset with six fields and three records, so that filters meet every kind of field:
// IDs -1, 0 and 1; names with Greek letters, with the wildcard characters % and _, and none at
// all; a third record that leaves all but ID unset; PRICE values -1 and 1.5.
std::unique_ptr<TovClient> makeRecords()
{
    auto ds = std::make_unique<TovClient>(QStringLiteral("cdsFuzz"));
    const std::pair<const char16_t *, TFieldType> fields[] = {
        {u"ID", ftInteger}, {u"NAME", ftString}, {u"PRICE", ftFloat},
        {u"WHEN", ftDateTime}, {u"FLAG", ftBoolean}, {u"NOTE", ftMemo}};
    for (const auto &[name, type] : fields)
        ds->AddField(QString::fromUtf16(name), type, type == ftString ? 20 : 0);
    ds->CreateDataSet();
    const QString names[] = {QStringLiteral("Γάζες"), QStringLiteral("a%b_c"), QString()};
    for (int i = 0; i < 3; ++i) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(i - 1);
        if (!names[i].isEmpty())
            ds->FieldByName(QStringLiteral("NAME"))->SetAsString(names[i]);
        if (i != 2) {
            ds->FieldByName(QStringLiteral("PRICE"))->SetAsFloat(i * 2.5 - 1);
            // Leap day at 13:00 and 13:01, so that date filters meet a day that exists only in
            // some years.
            ds->FieldByName(QStringLiteral("WHEN"))->SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, i)));
            ds->FieldByName(QStringLiteral("FLAG"))->SetAsBoolean(i == 1);
            // Greek text with a CR LF line break in the middle of the memo.
            ds->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("σημείωση\r\n%1").arg(i));
        }
        ds->Post();
    }
    return ds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once per process, so the dataset and its filter settings carry over from one input to
    // the next.
    static std::unique_ptr<TovClient> ds = makeRecords();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Each text is parsed and evaluated twice, once case-sensitive and once case-insensitive.
    for (bool caseInsensitive : {false, true}) {
        ds->FilterCaseInsensitive = caseInsensitive;
        try {
            ds->SetFilter(text);
            ds->SetFiltered(true);
            for (ds->First(); !ds->Eof(); ds->Next())
                (void)ds->RecNo();
        } catch (const EDatabaseError &) {
        }
        // Outside the try, so that a filter whose evaluation threw does not stay active for the
        // next input.
        ds->SetFiltered(false);
    }
    return 0;
}
