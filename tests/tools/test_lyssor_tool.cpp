// lyssor-tool run as a process: dump --json, convert round trips, its exit statuses, the version.
#include "BinaryPacket.h"
#include "DataFiles.h"
#include "PacketRows.h"
#include "Samples.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one tool run; exitCode stays -1 when the run timed out or did not end normally.
struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the tool with the inherited environment and working folder and waits up to one minute;
// output is read only once the process has ended.
ToolRun runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(LYSSOR_TOOL_PATH), args);
    ToolRun run;
    if (!process.waitForFinished(60000))
        return run;
    // A crash gives -1 here even though output is still collected.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Sample packet folder, built from a macro set at build time.
QString samplesDir() { return QStringLiteral(LYSSOR_SHARED_DIR "/samples/packets"); }

// Base names of the .cds samples, sorted by name; chop(4) strips ".cds", so "orders.cds" becomes
// "orders".
QStringList binarySamples()
{
    QStringList names = QDir(samplesDir()).entryList({QStringLiteral("*.cds")}, QDir::Files, QDir::Name);
    for (QString &n : names)
        n.chop(4);
    return names;
}

// An unreadable file gives an empty array, so a missing file compares equal to an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs dump --json and parses its stdout; failures are recorded as non-fatal expectations, so a
// failed run returns an empty object and the caller's later checks fail too.
QJsonObject dumpJson(const QString &path)
{
    const ToolRun run = runTool({QStringLiteral("dump"), path, QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

// Builds one field description; size and decimals default to 0 for types that take none.
packet::Field field(const char *name, TFieldType type, int size = 0, int decimals = 0)
{
    packet::Field f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    f.decimals = decimals;
    return f;
}

// For each genuine sample, dump --json must agree with readBinaryPacket read in the test itself:
// the format, each field's name, type name and size, the row count and the first row's values.
TEST(LyssorTool, DumpJsonOfASample)
{
    const QStringList names = binarySamples();
    LYSSOR_REQUIRE_SAMPLES(!names.isEmpty(), samplesDir().toStdString(), "lyssor-tool dump on the genuine samples");
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = samplesDir() + u'/' + name + QStringLiteral(".cds");
        const packet::DataPacket p = readBinaryPacket(readAll(path));
        const QJsonObject json = dumpJson(path);
        EXPECT_EQ(json.value(u"format").toString(), QStringLiteral("binary"));
        const QJsonArray fields = json.value(u"fields").toArray();
        // Asserted so the index loop below cannot run past either list.
        ASSERT_EQ(fields.size(), qsizetype(p.fields.size()));
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QJsonObject f = fields[i].toObject();
            EXPECT_EQ(f.value(u"name").toString(), p.fields[i].name);
            EXPECT_EQ(f.value(u"type").toString(), fieldTypeName(p.fields[i].type));
            EXPECT_EQ(f.value(u"size").toInt(), p.fields[i].size);
        }
        const QJsonArray rows = json.value(u"rows").toArray();
        ASSERT_EQ(rows.size(), qsizetype(p.rows.size()));
        // Numbers and text of the first row as the packet holds them.
        const QJsonObject first = rows[0].toObject();
        // An invalid variant must come out as JSON null; float and text kinds are compared by
        // value, and other kinds are not checked here.
        for (std::size_t i = 0; i < p.fields.size(); ++i) {
            const QVariant v = p.rows[0].values[i].toVariant();
            const QJsonValue j = first.value(p.fields[i].name);
            if (!v.isValid()) {
                EXPECT_TRUE(j.isNull());
            } else if (valueKind(p.fields[i].type) == TValueKind::Float) {
                EXPECT_EQ(j.toDouble(), v.toDouble());
            } else if (valueKind(p.fields[i].type) == TValueKind::Text) {
                EXPECT_EQ(j.toString(), v.toString());
            }
        }
    }
}

// Saves one packet with a field of every type and checks the JSON form of each value: ISO date and
// times with milliseconds, BCD as its own text, the blob as base64, and null for missing values.
TEST(LyssorTool, DumpJsonValueForms)
{
    QTemporaryDir dir;
    packet::DataPacket p;
    p.fields = {field("I", TFieldType::ftInteger), field("F", TFieldType::ftFloat), field("B", TFieldType::ftBoolean),
                field("D", TFieldType::ftDate), field("T", TFieldType::ftTime), field("DT", TFieldType::ftDateTime),
                field("N", TFieldType::ftBCD, 10, 2), field("S", TFieldType::ftString, 30), field("M", TFieldType::ftMemo),
                field("W", TFieldType::ftWideString, 20), field("X", TFieldType::ftBlob)};
    // The first row holds a value in every field, the second holds nulls (NaN for F and false for
    // B), and the third is a deleted version that the dump must leave out.
    p.rows = {packet::Row{0, packettest::values({qint64(-7), 0.1, true, QDate(2024, 3, 5), QTime(9, 8, 7, 6),
                              QDateTime(QDate(1995, 2, 2), QTime(1, 5, 3, 120), Qt::UTC), QStringLiteral("-12.50"),
                              QStringLiteral(u"Τιμή \"α\"\\"), QStringLiteral(u"Γραμμή 1\r\nΓραμμή 2\t."),
                              QStringLiteral(u"Wide ✓"), QByteArray("\x00\x01\x02", 3)}), {}},
              packet::Row{0, packettest::values({QVariant(), std::nan(""), false, QVariant(), QVariant(), QVariant(), QVariant(),
                              QVariant(), QVariant(), QVariant(), QVariant()}), {}},
              // A deleted version: not shown.
              packet::Row{packet::rsDeleted | packet::rsInserted, std::vector<TRecordValue>(11), {}}};
    p.rows[2].values[0] = qint64(99);
    p.properties = {{QStringLiteral("CHANGE_LOG"), 0, QVariant::fromValue(QList<qint64>{3, 0, 4, 3, 0, 2})}};
    const QString path = dir.filePath(QStringLiteral("cdsTest"));
    // Saved through savePacketFile with clFastest, which the dump reports as the container format.
    savePacketFile(path, p, clFastest);

    const QJsonObject json = dumpJson(path);
    EXPECT_EQ(json.value(u"format").toString(), QStringLiteral("container"));
    const QJsonArray rows = json.value(u"rows").toArray();
    // Two rows, because the deleted version is not shown.
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject r = rows[0].toObject();
    EXPECT_EQ(r.value(u"I").toInteger(), -7);
    EXPECT_EQ(r.value(u"F").toDouble(), 0.1);
    EXPECT_EQ(r.value(u"B").toBool(false), true);
    EXPECT_EQ(r.value(u"D").toString(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(r.value(u"T").toString(), QStringLiteral("09:08:07.006"));
    EXPECT_EQ(r.value(u"DT").toString(), QStringLiteral("1995-02-02T01:05:03.120"));
    EXPECT_EQ(r.value(u"N").toString(), QStringLiteral("-12.50"));
    EXPECT_EQ(r.value(u"S").toString(), QStringLiteral(u"Τιμή \"α\"\\"));
    EXPECT_EQ(r.value(u"M").toString(), QStringLiteral(u"Γραμμή 1\r\nΓραμμή 2\t."));
    EXPECT_EQ(r.value(u"W").toString(), QStringLiteral(u"Wide ✓"));
    // "AAEC" is the base64 form of the bytes 00 01 02.
    EXPECT_EQ(r.value(u"X").toString(), QStringLiteral("AAEC"));
    const QJsonObject nulls = rows[1].toObject();
    // The null row still carries all 11 keys; B holds false rather than null, so it is left out of
    // the loop, while F, set from NaN, must be null.
    EXPECT_EQ(nulls.size(), 11);
    for (const char16_t *name : {u"I", u"F", u"D", u"T", u"DT", u"N", u"S", u"M", u"W", u"X"})
        EXPECT_TRUE(nulls.value(QStringView(name)).isNull()) << QString::fromUtf16(name).toStdString();
    // Keys in field order, as one object on the way out.
    const ToolRun run = runTool({QStringLiteral("dump"), path, QStringLiteral("--json")});
    // Checked in the raw bytes because a parsed QJsonObject keeps its keys sorted and would hide
    // their order.
    EXPECT_LT(run.out.indexOf("\"I\""), run.out.indexOf("\"F\""));
}

// Each sample goes from binary to XML, then to a level-9 container, then back to binary, and must
// come back byte for byte; the container must begin with the prefix shown, and the XML must equal
// a stored .xml where one exists.
TEST(LyssorTool, ConvertRoundTripsToTheSameBytes)
{
    const QStringList names = binarySamples();
    LYSSOR_REQUIRE_SAMPLES(!names.isEmpty(), samplesDir().toStdString(), "lyssor-tool convert on the genuine samples");
    QTemporaryDir dir;
    for (const QString &name : names) {
        // These two hold doubles that the 16 digits of the XML form cannot carry exactly.
        if (name == u"orders" || name == u"biolife")
            continue;
        SCOPED_TRACE(name.toStdString());
        const QString original = samplesDir() + u'/' + name + QStringLiteral(".cds");
        const QString xml = dir.filePath(name + QStringLiteral(".xml"));
        const QString box = dir.filePath(name);
        const QString back = dir.filePath(name + QStringLiteral(".cds"));
        // Skipped samples are excluded before these runs because their doubles do not survive the
        // XML step.
        EXPECT_EQ(runTool({QStringLiteral("convert"), original, xml, QStringLiteral("--to"), QStringLiteral("xml")}).exitCode, 0);
        EXPECT_EQ(runTool({QStringLiteral("convert"), xml, box, QStringLiteral("--to"), QStringLiteral("container"),
                           QStringLiteral("--level"), QStringLiteral("9")}).exitCode, 0);
        EXPECT_EQ(runTool({QStringLiteral("convert"), box, back, QStringLiteral("--to"), QStringLiteral("binary")}).exitCode, 0);
        // Comparing with == inside EXPECT_TRUE keeps whole files out of the failure message.
        EXPECT_TRUE(readAll(back) == readAll(original));
        EXPECT_TRUE(readAll(box).startsWith(QByteArray("Orvel Compressed Data\x78\xDA")));
        const QString genuineXml = samplesDir() + u'/' + name + QStringLiteral(".xml");
        if (QFile::exists(genuineXml)) {
            EXPECT_TRUE(readAll(xml) == readAll(genuineXml));
        }
    }
}

// Failures while working exit 1 with one Greek error line, wrong use exits 2 with Greek usage
// text, and no case may create out.
TEST(LyssorTool, ExitStatuses)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A compressed-container prefix followed by data that dump cannot read, as the exit-1
        // cases expect.
        f.write("Orvel Compressed Data\x78\x01garbage garbage\x10\x00\x00\x00");
    }
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("dump"), bad}, 1},
        {{QStringLiteral("dump"), bad, QStringLiteral("--json")}, 1},
        {{QStringLiteral("dump"), dir.filePath(QStringLiteral("missing"))}, 1},
        {{QStringLiteral("convert"), bad, dir.filePath(QStringLiteral("out")), QStringLiteral("--to"), QStringLiteral("xml")}, 1},
        {{QStringLiteral("dump")}, 2},
        {{QStringLiteral("dump"), bad, QStringLiteral("--yaml")}, 2},
        {{QStringLiteral("convert"), bad, dir.filePath(QStringLiteral("out")), QStringLiteral("--to"), QStringLiteral("csv")}, 2},
        {{QStringLiteral("convert"), bad, dir.filePath(QStringLiteral("out")), QStringLiteral("--to"), QStringLiteral("container"),
          QStringLiteral("--level"), QStringLiteral("5")}, 2},
        {{QStringLiteral("frobnicate")}, 2},
        {{QStringLiteral("save-work"), dir.path()}, 2},
        {{QStringLiteral("make-media"), dir.path(), QStringLiteral("--economic"), dir.path()}, 2},
        {{QStringLiteral("check-medium"), dir.path(), QStringLiteral("--economic"), dir.path()}, 2},
        {{QStringLiteral("print"), dir.path()}, 2},
        {{QStringLiteral("import-catalogue"), bad}, 2},
        {{QStringLiteral("make-demo-tender"), dir.path(), QStringLiteral("--lines"), QStringLiteral("0")}, 2},
        {{}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Exit 1: nothing on stdout and exactly one newline-terminated line on stderr, starting
        // with the tool's Greek error prefix.
        if (c.exitCode == 1) {
            EXPECT_TRUE(run.out.isEmpty());
            EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.endsWith('\n'));
            EXPECT_TRUE(QString::fromUtf8(run.err).startsWith(QStringLiteral("lyssor-tool: σφάλμα: "))) << run.err.toStdString();
        }
        if (c.exitCode == 2) {
            // A usage error speaks Greek: what is wrong, then how the command is called.
            const QString err = QString::fromUtf8(run.err);
            EXPECT_TRUE(err.contains(QStringLiteral("χρήση: lyssor-tool"))) << run.err.toStdString();
            // Any of these English words in the usage text fails the case.
            for (const char *english : {"usage", "unknown", "unexpected", "missing", "needs", "must"})
                EXPECT_FALSE(err.contains(QLatin1String(english))) << run.err.toStdString();
        }
    }
    // Neither convert case wrote its output, whether it stopped on reading or on its arguments.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out"))));
}

// The tool and the program both answer --version with exit 0 and their name, a space,
// LYSSOR_VERSION_TEXT and a newline on stdout.
TEST(LyssorTool, BothProgramsPrintTheirVersion)
{
    const struct {
        const char *program;
        const char *name;
    } programs[] = {{LYSSOR_TOOL_PATH, "lyssor-tool"}, {LYSSOR_APP_PATH, "lyssor"}};
    for (const auto &p : programs) {
        SCOPED_TRACE(p.name);
        QProcess process;
        process.start(QString::fromUtf8(p.program), {QStringLiteral("--version")});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardOutput(), QByteArray(p.name) + ' ' + LYSSOR_VERSION_TEXT + '\n');
    }
}

} // namespace
