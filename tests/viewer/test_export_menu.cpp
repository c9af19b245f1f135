// The export menu items: the CSV file of all shown records and the TLM report of the shown
// record, written beside the input file, with their status in the status line Text4.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::DumpBuilder;
using kelvra::test::OpenFile;
using kelvra::test::ViewerHarness;

namespace {

QString Status(ViewerHarness& viewer) {
    return viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text();
}

// When the item is missing, QVERIFY records the failure and returns from this helper alone; the
// calling test goes on to its next line.
void Trigger(ViewerHarness& viewer, const QString& action) {
    QAction* item = viewer.Find<QAction>(action);
    QVERIFY(item);
    item->trigger();
}

// Cuts at the newline and keeps the CR, so callers can check the line ends: "a\r\nb\r\n" gives
// "a\r" and "b\r". A file that cannot be opened gives an empty list, which the callers' size
// checks then reject.
QList<QByteArray> LinesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // The newline that ends the last line leaves an empty piece behind it, which is no line of the
    // file.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Each test builds its own viewer and finds the exports in that viewer's data folder, so files of
// one test are not looked for by another.
class ExportMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void noInputFile_data();
    void noInputFile();
    void csvOfAllShownRecords();
    void csvUsesUserDecimalSeparator();
    void tlmReportOfShownRecord();
    void tlmReportListsUnseenFields();
    void exportsReplaceEarlierFiles();
    void unwritableTarget_data();
    void unwritableTarget();
};

void ExportMenuTest::noInputFile_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("CSV") << "WriteCSVFile";
    QTest::newRow("TLM") << "WriteTLMFile";
}

void ExportMenuTest::noInputFile() {
    QFETCH(QString, action);
    ViewerHarness viewer(kelvra::EpsProfile());
    Trigger(viewer, action);
    QCOMPARE(Status(viewer), QStringLiteral("no input file"));
    // The status alone would not show that nothing was written, so the data folder is checked for
    // files as well.
    QVERIFY(QDir(viewer.DataFolder()).entryList(QDir::Files).isEmpty());
}

void ExportMenuTest::csvOfAllShownRecords() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(3, QStringLiteral("eps.2017-08-30.sql"));
    Trigger(viewer, QStringLiteral("WriteCSVFile"));
    // The export name ends at the first dot of the input name: "eps.2017-08-30.sql" becomes
    // "eps.csv", not "eps.2017-08-30.csv".
    const QString csv = QDir(viewer.DataFolder()).filePath(QStringLiteral("eps.csv"));
    QCOMPARE(Status(viewer), csv + QStringLiteral(" has been written"));

    const QList<QByteArray> lines = LinesOf(csv);
    // One header line and three records.
    QCOMPARE(lines.size(), 4);
    for (const QByteArray& line : lines) QVERIFY(line.endsWith(";\r"));
    QVERIFY(lines[0].startsWith("Sys_ID;RT_Packet_ID;DATE;user;OBC;vboost_PV1;"));
    // A separator follows every value, the last one too, so 36 of them mean 36 columns. Header and
    // records must agree on it.
    QCOMPARE(lines[0].count(';'), 36);
    QCOMPARE(lines[2].count(';'), 36);
    // Record 2: its date and time as the dump wrote them, and its "OBC" value 2.
    QVERIFY(lines[2].startsWith("2000.25;2001.25;" + DumpBuilder::FixtureDateTime(2).toLatin1() +
                                ";2003.25;2;2005.25;"));
}

void ExportMenuTest::csvUsesUserDecimalSeparator() {
    // The second argument is the user's decimal separator. Values are parted by semicolons, so a
    // decimal comma does not split a value in two.
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral(","));
    viewer.LoadRecords(1, QStringLiteral("eps.sql"));
    Trigger(viewer, QStringLiteral("WriteCSVFile"));
    const QList<QByteArray> lines =
        LinesOf(QDir(viewer.DataFolder()).filePath(QStringLiteral("eps.csv")));
    QCOMPARE(lines.size(), 2);
    // Only the fractions change: field 0 of record 1 is 1000.25 and is written 1000,25, while the
    // whole "OBC" value stays 1 and the time is untouched.
    QVERIFY(lines[1].startsWith("1000,25;1001,25;" + DumpBuilder::FixtureDateTime(1).toLatin1() +
                                ";1003,25;1;1005,25;"));
}

void ExportMenuTest::tlmReportOfShownRecord() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(10, QStringLiteral("eps.sql"));
    // The report covers the record shown, so the scroll bar moves to record 7 first. Without that
    // a report of record 1 would go unnoticed.
    viewer.Find<QScrollBar>(QStringLiteral("HScroll1"))->setValue(7);
    Trigger(viewer, QStringLiteral("WriteTLMFile"));
    const QString tlm = QDir(viewer.DataFolder()).filePath(QStringLiteral("eps.tlm"));
    QCOMPARE(Status(viewer), tlm + QStringLiteral(" has been written"));

    const QList<QByteArray> lines = LinesOf(tlm);
    // Three banner lines and 18 lines of two fields each, which covers the 36 fields of the table.
    QCOMPARE(lines.size(), 21);
    // The banner names the shown record's time, as its label shows it.
    const QByteArray shownTime = viewer.Find<QLabel>(QStringLiteral("Label3"))->text().toUtf8();
    // Guards the next comparison: an empty label would otherwise match a banner that has no time.
    QVERIFY(shownTime.endsWith(" UTC"));
    QCOMPARE(lines[0], "Kelvra Telemetry Decoder - TLM snapshot report - " + shownTime + '\r');
    QCOMPARE(lines[1], QByteArray(51, '=') + '\r');
    QCOMPARE(lines[2], QByteArray("\r"));
    // The pair (12, 13) as the value boxes show record 7.
    const QByteArray pair = lines[3 + 6];
    QVERIFY(pair.startsWith("Sun Current"));
    // A half line is a name of 32 characters, a value of 10 and a unit of 10, so the bar stands at
    // 52 and the second name starts at 56. Its value follows 32 further on, at 88. Record 7, field
    // 12 is 7 * 1000 + 12 + 0.25.
    QCOMPARE(pair.mid(32, 10).trimmed(), QByteArray("7012.25"));
    QCOMPARE(pair.mid(42, 10).trimmed(), QByteArray("mA"));
    QCOMPARE(pair.mid(52, 4), QByteArray(" |  "));
    QCOMPARE(pair.mid(88, 10).trimmed(),
             viewer.Find<QLineEdit>(QStringLiteral("Text1_13"))->text().toUtf8());
    QCOMPARE(pair.size(), 106 + 1);  // and the CR
}

void ExportMenuTest::tlmReportListsUnseenFields() {
    ViewerHarness viewer(kelvra::AdcsProfile());
    viewer.LoadRecords(2, QStringLiteral("adcs.sql"));
    Trigger(viewer, QStringLiteral("WriteTLMFile"));
    const QList<QByteArray> lines =
        LinesOf(QDir(viewer.DataFolder()).filePath(QStringLiteral("adcs.tlm")));
    // Checked before the indexing below, since a report that could not be read gives an empty
    // list.
    QVERIFY(lines.size() > 3);
    QVERIFY(lines[3].startsWith("Sys_ID"));
    // The first line below the banner holds fields 0 and 1. They are reported with their names and
    // values although they belong to the fields the test calls unseen.
    QCOMPARE(lines[3].mid(32, 10).trimmed(), viewer.ExpectedValueText(1, 0).toUtf8());
    QCOMPARE(lines[3].mid(56, 32).trimmed(), QByteArray("RT_Packet_ID"));
}

void ExportMenuTest::exportsReplaceEarlierFiles() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(5, QStringLiteral("eps.sql"));
    Trigger(viewer, QStringLiteral("WriteCSVFile"));
    viewer.LoadRecords(2, QStringLiteral("eps.sql"));
    Trigger(viewer, QStringLiteral("WriteCSVFile"));
    // A header and two records. The first export had six lines, so text added to it, or left over
    // from it, would give more than three.
    QCOMPARE(LinesOf(QDir(viewer.DataFolder()).filePath(QStringLiteral("eps.csv"))).size(), 3);
}

void ExportMenuTest::unwritableTarget_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("extension");
    QTest::newRow("CSV") << "WriteCSVFile"
                         << ".csv";
    QTest::newRow("TLM") << "WriteTLMFile"
                         << ".tlm";
}

void ExportMenuTest::unwritableTarget() {
    QFETCH(QString, action);
    QFETCH(QString, extension);
    ViewerHarness viewer(kelvra::EpsProfile());

    // A folder where the export should go: no user, root included, can replace it by a file.
    viewer.LoadRecords(2, QStringLiteral("blocked.sql"));
    const QString blocked =
        QDir(viewer.DataFolder()).filePath(QStringLiteral("blocked") + extension);
    // The inner folder keeps the target from being empty, so it cannot be cleared away as an empty
    // folder either.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    Trigger(viewer, action);
    QVERIFY2(Status(viewer).startsWith(blocked), qPrintable(Status(viewer)));
    QVERIFY(!Status(viewer).endsWith(QStringLiteral(" has been written")));
    // The failed export must leave what stood in its place.
    QVERIFY(QFileInfo(blocked).isDir());

    // An input in a folder that doesn't exist: the load finds nothing, the export can't write.
    const QString missing = viewer.DataFolder() + QStringLiteral("/no such folder/eps.sql");
    OpenFile(viewer.Window(), missing);
    Trigger(viewer, action);
    // The extension is left out of the comparison, which therefore holds for the export's path and
    // for the input's.
    QVERIFY2(Status(viewer).startsWith(viewer.DataFolder() + QStringLiteral("/no such folder/eps")),
             qPrintable(Status(viewer)));
    QVERIFY(!Status(viewer).endsWith(QStringLiteral(" has been written")));
    // The export must not create the folder in order to succeed.
    QVERIFY(!QFileInfo::exists(viewer.DataFolder() + QStringLiteral("/no such folder")));
}

QTEST_MAIN(ExportMenuTest)
#include "test_export_menu.moc"
