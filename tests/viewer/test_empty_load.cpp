// A load that stores no record must not leave the earlier file's record on show under the new
// file's name: the value boxes, the record box, the timestamp and the chart go empty, and the
// status line says why, whichever way the load was started.
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "chart/field_chart.h"
#include "grid/field_grid.h"
#include "open/open_command.h"
#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::DumpBuilder;
using kelvra::test::OpenFile;
using kelvra::test::TriggerMenuItem;
using kelvra::test::ViewerHarness;

namespace {

// Looks for a line edit first and then for a label, so callers need not know which kind a name
// belongs to. If neither exists the result is a marker such as "<no Text2>", which keeps a
// comparison with the empty string from passing on a missing box.
QString Text(ViewerHarness& viewer, const QString& name) {
    if (auto* box = viewer.Find<QLineEdit>(name)) return box->text();
    if (auto* label = viewer.Find<QLabel>(name)) return label->text();
    return QStringLiteral("<no %1>").arg(name);
}

QString Status(ViewerHarness& viewer) {
    return Text(viewer, QStringLiteral("Text4"));
}

// A dump of `count` fixture records stamped on `day`.
QByteArray DumpOnDay(const kelvra::TelemetryProfile& profile, const QString& day, int count) {
    DumpBuilder dump(profile);
    // The day applies to the records added after it, so it has to be set before AddRecords.
    dump.SetDay(day).AddRecords(count);
    return dump.Text();
}

// Drags `path` onto the window and drops it there; true when the window took it.
bool Drop(ViewerHarness& viewer, const QString& path) {
    // The data can live on the stack because sendEvent runs the window's handlers before it
    // returns, so both events are over when it goes out of scope.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = ClientAreaOf(viewer.Window())->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer.Window(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewer.Window(), &drop);
    // The window's handler leaves its answer on the event itself, so it is read after sendEvent
    // has returned.
    return drop.isAccepted();
}

// DayChoice differs from the other ways: it opens no new file but loads another day of what is
// already open.
enum class Way { Open, Drop, CommandLine, DayChoice };

}  // namespace

// Lets QVariant carry a Way, which addColumn and QFETCH rely on. The macro specialises a global Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

class EmptyLoadTest : public QObject {
    Q_OBJECT

  private slots:
    void showsNothingOfTheEarlierFile_data();
    void showsNothingOfTheEarlierFile();
    void selectingAFieldAfterwardsShowsNothingEither();
    void noteOfAnEarlierLoadDoesNotOutliveIt();
    void exportsOfAnEmptyView();
};

void EmptyLoadTest::showsNothingOfTheEarlierFile_data() {
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");  // empty: no such file
    QTest::addColumn<QString>("statusAfterPath");

    // A well-formed dump with four records, but of the ADCS table, so a viewer of the EPS table
    // finds none to store. The same bytes serve three rows that differ in the way of loading.
    const QByteArray adcsDump = DumpOnDay(kelvra::AdcsProfile(), QStringLiteral("2017-08-30"), 4);
    QTest::newRow("another table's dump, opened")
        << Way::Open << "adcs.sql" << adcsDump << " holds no rows of the EPS table";
    QTest::newRow("another table's dump, dropped")
        << Way::Drop << "adcs.sql" << adcsDump << " holds no rows of the EPS table";
    QTest::newRow("another table's dump, from the command line")
        << Way::CommandLine << "adcs.sql" << adcsDump << " holds no rows of the EPS table";
    QTest::newRow("a file with no statement at all")
        << Way::Open << "notes.txt" << QByteArray("-- nothing here\n")
        << " holds no rows of the EPS table";
    QTest::newRow("an empty file")
        << Way::Open << "empty.sql" << QByteArray() << " holds no rows of the EPS table";
    // The content is a marker that the test compares with: for it no file is written, and the path
    // names nothing. The empty file above is written, with no bytes in it.
    QTest::newRow("a missing file") << Way::Open << "missing.sql" << QByteArray("<missing>")
                                    << " could not be read: No such file or directory";
    // No file name is needed, as the path in the status stays that of the second file. The rows of
    // 2017-08-28 are in the first file.
    QTest::newRow("a day with no row in the file")
        << Way::DayChoice << "" << QByteArray() << " holds no rows of 2017-08-28";
}

// Fills the window with a good load, then starts one that stores nothing in the way the row names.
// Afterwards each place that showed a record is checked, so a place that is not cleared fails
// here.
void EmptyLoadTest::showsNothingOfTheEarlierFile() {
    QFETCH(Way, way);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, statusAfterPath);

    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    const kelvra::TelemetryProfile& eps = viewer.Profile();
    // A good load first: two files of different days, the later one shown.
    const QString early =
        viewer.WriteFile(QStringLiteral("1-early.sql"), DumpOnDay(eps, "2017-08-28", 3));
    const QString good =
        viewer.WriteFile(QStringLiteral("2-good.sql"), DumpOnDay(eps, "2017-08-30", 5));
    viewer.OpenThroughDialog(QStringList{early, good});
    // Five records, not eight: the three of the earlier day are not among those shown.
    QCOMPARE(Text(viewer, QStringLiteral("Text2")), QStringLiteral("#1 / 5"));
    // Makes sure that there is something to clear. Were these empty already, the checks at the end
    // would prove nothing.
    QVERIFY(!Text(viewer, QStringLiteral("Text1_12")).isEmpty());
    QVERIFY(!Text(viewer, QStringLiteral("Label3")).isEmpty());

    QString path = good;
    if (way == Way::DayChoice) {
        QVERIFY(viewer.PickDay(QStringLiteral("2017-08-28")));
    } else {
        path = viewer.DataFolder() + '/' + fileName;
        if (content != "<missing>") path = viewer.WriteFile(fileName, content);
        switch (way) {
            case Way::Open:
                viewer.OpenThroughDialog(QStringList{path});
                break;
            case Way::Drop:
                QVERIFY(Drop(viewer, path));
                // The files open once the drop itself is over.
                QTRY_COMPARE(viewer.Window().InputPath(), path);
                // The input path can already be the new one while the opener is still at work, so
                // the end of its run is awaited too. The QTRY macros keep the event loop running
                // meanwhile, which lets the delayed opening happen.
                QTRY_VERIFY(!viewer.Window().Opener().IsRunning());
                break;
            case Way::CommandLine:  // the files named at start take the open command's road
                viewer.Window().Opener().OpenFiles({path});
                break;
            case Way::DayChoice:
                break;
        }
    }

    QCOMPARE(viewer.Store().RecordCount(), 0);
    for (int field = 0; field < eps.FieldCount; ++field) {
        QCOMPARE(Text(viewer, QStringLiteral("Text1_%1").arg(field)), QString());
    }
    QCOMPARE(Text(viewer, QStringLiteral("Text2")), QString());
    QCOMPARE(Text(viewer, QStringLiteral("Label3")), QString());
    QCOMPARE(viewer.Window().Chart().PointCount(), 0);
    // The frame title names the selected field, not a value, so it stays when the record goes.
    QCOMPARE(viewer.Find<QGroupBox>(QStringLiteral("Frame1"))->title(),
             QStringLiteral("Sun Current (mA)"));
    QCOMPARE(Status(viewer), path + statusAfterPath);
}

void EmptyLoadTest::selectingAFieldAfterwardsShowsNothingEither() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(20);
    // A builder without records gives the text of a dump that has nothing to store.
    OpenFile(viewer.Window(),
             viewer.WriteFile(QStringLiteral("none.sql"), DumpBuilder(viewer.Profile()).Text()));

    // Selecting a field fills its box, the time label and the chart again from the store. With 0
    // records there is no record 1 to read, and nothing may come back.
    viewer.Window().SelectField(8);
    QCOMPARE(Text(viewer, QStringLiteral("Text1_8")), QString());
    QCOMPARE(Text(viewer, QStringLiteral("Label3")), QString());
    QCOMPARE(viewer.Find<QGroupBox>(QStringLiteral("Frame1"))->title(),
             QStringLiteral("Battery Volt (mV)"));

    // The next load with records shows them again.
    viewer.LoadRecords(3, QStringLiteral("three.sql"));
    QCOMPARE(Text(viewer, QStringLiteral("Text2")), QStringLiteral("#1 / 3"));
    QCOMPARE(Text(viewer, QStringLiteral("Text1_12")), viewer.ExpectedValueText(1, 12));
}

void EmptyLoadTest::noteOfAnEarlierLoadDoesNotOutliveIt() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    DumpBuilder dump(viewer.Profile());
    dump.SetDay(QStringLiteral("2017-08-29")).AddRecords(4);
    // Four rows plus as many as the store can hold, 1000, make the 1004 of the status, so the
    // store has to drop some.
    dump.SetDay(QStringLiteral("2017-08-30")).AddRecords(viewer.Store().Capacity());
    const QString path = viewer.WriteFile(QStringLiteral("over.sql"), dump.Text());
    viewer.OpenThroughDialog(QStringList{path});
    QCOMPARE(Status(viewer),
             path + QStringLiteral(": 1000 of 1004 rows kept; the store holds 1000 records"));

    QVERIFY(viewer.PickDay(QStringLiteral("2017-08-29")));
    QCOMPARE(viewer.Store().RecordCount(), 4);
    // The four rows of this day fit, so the status is the bare path. A note kept from the load
    // before would still follow it.
    QCOMPARE(Status(viewer), path);
}

void EmptyLoadTest::exportsOfAnEmptyView() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(5, QStringLiteral("good.sql"));
    const QString adcs = viewer.WriteFile(QStringLiteral("other.sql"),
                                          DumpOnDay(kelvra::AdcsProfile(), "2017-08-30", 2));
    // Five records were shown before, so an export that used leftovers would have values to write.
    OpenFile(viewer.Window(), adcs);

    QVERIFY(TriggerMenuItem(viewer.Window(), QStringLiteral("WriteCSVFile")));
    QFile csv(viewer.DataFolder() + QStringLiteral("/other.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // Splitting the header and its line end at the newline gives the header and an empty piece. A
    // record line would make it three.
    QCOMPARE(lines.size(), 2);  // the header and the end of its line
    QVERIFY(lines[0].startsWith("Sys_ID;"));

    QVERIFY(TriggerMenuItem(viewer.Window(), QStringLiteral("WriteTLMFile")));
    QFile tlm(viewer.DataFolder() + QStringLiteral("/other.tlm"));
    QVERIFY(tlm.open(QIODevice::ReadOnly));
    const QByteArray report = tlm.readAll();
    // "Sun Current" (field 12) stands with no value beside it.
    const qsizetype at = report.indexOf("Sun Current");
    // indexOf gives -1 when the name is absent, and the offset below would then look at an
    // unrelated place.
    QVERIFY(at >= 0);
    // The value column begins 32 characters after the start of the name and is 10 wide.
    QCOMPARE(report.mid(at + 32, 10), QByteArray(10, ' '));
}

QTEST_MAIN(EmptyLoadTest)
#include "test_empty_load.moc"
