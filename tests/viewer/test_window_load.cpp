// The window's side of every load and the day choice: busy pointer, one Dump list line per row
// read, the day selector's list of days met, the capacity note in the status line; a day picked
// from the selector reloads InputPath, typing starts nothing.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QTest>
#include <atomic>
#include <thread>

#include "chart/field_chart.h"
#include "dump_list/dump_list_model.h"
#include "grid/field_grid.h"
#include "load/day_list.h"
#include "open/open_command.h"
#include "viewer_harness.h"

using kelvra::test::DumpBuilder;
using kelvra::test::FakeViewerPlatform;
using kelvra::test::ViewerHarness;

namespace {

using FileChoice = FakeViewerPlatform::FileChoice;

struct DayRows {
    QString Day;
    int Count;
};

// A dump whose records fall on the given days, in the order given.
QString WriteDays(ViewerHarness& viewer, const QString& fileName, const QList<DayRows>& days) {
    DumpBuilder dump(viewer.Profile());
    for (const DayRows& rows : days) dump.SetDay(rows.Day).AddRecords(rows.Count);
    return viewer.WriteFile(fileName, dump.Text());
}

void OpenChoice(ViewerHarness& viewer, const QStringList& paths) {
    viewer.OpenThroughDialog(paths);
}

QComboBox* Selector(ViewerHarness& viewer) {
    return viewer.Find<QComboBox>(QStringLiteral("Combo1"));
}

QStringList Entries(const QComboBox* selector) {
    QStringList entries;
    for (int i = 0; i < selector->count(); ++i) entries << selector->itemText(i);
    return entries;
}

QString Status(ViewerHarness& viewer) {
    return viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text();
}

}  // namespace

class WindowLoadTest : public QObject {
    Q_OBJECT

  private slots:
    void dumpListShowsEveryRowWhateverTheDay();
    void dumpListIsAListViewOverTheModel();
    void repeatedLoadsAppendLinesAndDaysOnce();
    void daysDifferingInCaseAreDifferentEntries();
    void pickingADayReloadsInputPath();
    void dayFromAnEarlierFileGivesNoRecord();
    void typingADayStartsNothing();
    void busyPointerDuringTheLoadOnly();
    void capacityNoteOnlyWhenRowsAreLeftOut_data();
    void capacityNoteOnlyWhenRowsAreLeftOut();
    void malformedRowIsNotedAndListedAsRead();
    void dumpListSurvivesANewDumpWrittenOverItsFile();
    void loadsOfAFileWrittenAnewMeanwhileNeverMixTwoDumps();
};

void WindowLoadTest::dumpListShowsEveryRowWhateverTheDay() {
    ViewerHarness viewer(kelvra::EpsProfile());
    DumpBuilder dump(viewer.Profile());
    dump.SetDay(QStringLiteral("2017-08-29")).AddRecords(2);
    dump.SetDay(QStringLiteral("2017-08-30")).AddRecords(1);
    const QByteArray text = dump.Text();
    const QString path = viewer.WriteFile(QStringLiteral("days.sql"), text);
    Selector(viewer)->setEditText(QStringLiteral("2017-08-30"));
    OpenChoice(viewer, {path});

    QCOMPARE(viewer.Store().RecordCount(), 1);
    const kelvra::DumpListModel& lines = viewer.Window().DumpLines();
    QCOMPARE(lines.rowCount(), 3);
    // "r | row text": the row's values from after its "(" through the ")," or ");" after it.
    const qsizetype firstRow = text.indexOf('(', text.indexOf("VALUES")) + 1;
    const qsizetype firstEnd = text.indexOf("),", firstRow) + 2;
    QCOMPARE(lines.LineText(0),
             QStringLiteral("1 | ") + QString::fromLatin1(text.mid(firstRow, firstEnd - firstRow)));
    QVERIFY(lines.LineText(2).startsWith(QStringLiteral("3 | ")));
    QVERIFY(lines.LineText(2).endsWith(QStringLiteral(");")));
}

void WindowLoadTest::dumpListIsAListViewOverTheModel() {
    ViewerHarness viewer(kelvra::EpsProfile());
    auto* list = viewer.Find<QListView>(QStringLiteral("List1"));
    QVERIFY(list);
    QCOMPARE(list->model(), &viewer.Window().DumpLines());
    QVERIFY(list->uniformItemSizes());
    viewer.LoadRecords(3);
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->index(0, 0).data().toString(), viewer.Window().DumpLines().LineText(0));
}

void WindowLoadTest::repeatedLoadsAppendLinesAndDaysOnce() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString a = WriteDays(viewer, QStringLiteral("a.sql"),
                                {{"2017-08-28", 2}, {"2017-08-29", 1}, {"2017-08-28", 1}});
    const QString b =
        WriteDays(viewer, QStringLiteral("b.sql"), {{"2017-08-29", 2}, {"2017-08-30", 1}});
    OpenChoice(viewer, {b, a});
    QCOMPARE(Entries(Selector(viewer)), QStringList({"2017-08-28", "2017-08-29", "2017-08-30"}));
    QCOMPARE(viewer.Window().DumpLines().rowCount(), 7);

    // Again, by Cancel: every line once more, no day twice, the typed-in text untouched.
    viewer.OpenThroughDialog(std::nullopt);
    QCOMPARE(viewer.Window().DumpLines().rowCount(), 14);
    QCOMPARE(Entries(Selector(viewer)), QStringList({"2017-08-28", "2017-08-29", "2017-08-30"}));
    QCOMPARE(viewer.Window().Days().Count(), std::size_t{3});
    QCOMPARE(Selector(viewer)->currentText(), QStringLiteral("all days"));
    // The same text is kept once however often it is loaded.
    QCOMPARE(viewer.Window().DumpLines().KeptTextCount(), std::size_t{2});
}

void WindowLoadTest::daysDifferingInCaseAreDifferentEntries() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString path = WriteDays(viewer, QStringLiteral("case.sql"),
                                   {{"2017-Aug-3", 1}, {"2017-AUG-3", 1}, {"2017-Aug-3", 1}});
    OpenChoice(viewer, {path});
    QCOMPARE(Entries(Selector(viewer)), QStringList({"2017-Aug-3", "2017-AUG-3"}));
}

void WindowLoadTest::pickingADayReloadsInputPath() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    const QString path = WriteDays(viewer, QStringLiteral("days.sql"),
                                   {{"2017-08-29", 3}, {"2017-08-30", 2}, {"2017-08-29", 1}});
    OpenChoice(viewer, {path});
    QCOMPARE(viewer.Store().RecordCount(), 6);
    viewer.Find<QLineEdit>(QStringLiteral("Text4"))->setText(QStringLiteral("status kept"));

    QVERIFY(viewer.PickDay(QStringLiteral("2017-08-29")));
    // Rows 1-3 and 6 of the file, in slots 1-4.
    QCOMPARE(viewer.Store().RecordCount(), 4);
    QCOMPARE(viewer.Store().Value(4, 12), DumpBuilder::FixtureValue(viewer.Profile(), 6, 12));
    QCOMPARE(viewer.Window().DumpLines().rowCount(), 12);
    QCOMPARE(viewer.Window().InputPath(), path);
    // The status line speaks of this load, not of whatever an earlier command said.
    QCOMPARE(Status(viewer), path);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("#1 / 4"));
    QCOMPARE(viewer.Window().Chart().PointCount(), 4);

    QVERIFY(viewer.PickDay(QStringLiteral("2017-08-30")));
    QCOMPARE(viewer.Store().RecordCount(), 2);
    QCOMPARE(viewer.Store().Value(1, 12), DumpBuilder::FixtureValue(viewer.Profile(), 4, 12));
}

void WindowLoadTest::dayFromAnEarlierFileGivesNoRecord() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    const QString early = WriteDays(viewer, QStringLiteral("1-early.sql"), {{"2017-08-28", 3}});
    const QString late = WriteDays(viewer, QStringLiteral("2-late.sql"), {{"2017-08-30", 2}});
    OpenChoice(viewer, {late, early});
    QCOMPARE(viewer.Window().InputPath(), late);

    QVERIFY(viewer.PickDay(QStringLiteral("2017-08-28")));
    QCOMPARE(viewer.Store().RecordCount(), 0);
    QCOMPARE(viewer.Window().Chart().PointCount(), 0);
    // Only the later file was read again.
    QCOMPARE(viewer.Window().DumpLines().rowCount(), 3 + 2 + 2);
}

void WindowLoadTest::typingADayStartsNothing() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    const QString path =
        WriteDays(viewer, QStringLiteral("days.sql"), {{"2017-08-29", 3}, {"2017-08-30", 2}});
    OpenChoice(viewer, {path});
    const int lines = viewer.Window().DumpLines().rowCount();

    // Typed in full, confirmed with Return, then left: an entry of the list, yet no choice.
    QLineEdit* edit = Selector(viewer)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2017-08-30"));
    QTest::keyClick(edit, Qt::Key_Return);
    viewer.Find<QLineEdit>(QStringLiteral("Text4"))->setFocus();
    QTest::qWait(10);
    QCOMPARE(viewer.Window().DumpLines().rowCount(), lines);
    QCOMPARE(viewer.Store().RecordCount(), 5);
    QCOMPARE(Selector(viewer)->currentText(), QStringLiteral("2017-08-30"));
    // Begun and completed by the selector itself, then confirmed: still nothing.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2017-08-2"));
    QTest::keyClick(edit, Qt::Key_Return);
    viewer.Find<QLineEdit>(QStringLiteral("Text4"))->setFocus();
    QTest::qWait(10);
    QCOMPARE(viewer.Window().DumpLines().rowCount(), lines);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2017-08-30"));

    // The typed text is the filter of the next load, whatever starts it.
    viewer.OpenThroughDialog(std::nullopt);
    QCOMPARE(viewer.Store().RecordCount(), 2);

    // "all days" typed back brings every row again.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("all days"));
    viewer.OpenThroughDialog(std::nullopt);
    QCOMPARE(viewer.Store().RecordCount(), 5);
}

void WindowLoadTest::busyPointerDuringTheLoadOnly() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QList<Qt::CursorShape> whileLoading;
    QObject::connect(&viewer.Window().DumpLines(), &QAbstractItemModel::rowsInserted, [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        whileLoading << (cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    viewer.LoadRecords(3);
    viewer.LoadRecords(2, QStringLiteral("second.sql"));
    QCOMPARE(whileLoading, QList<Qt::CursorShape>({Qt::WaitCursor, Qt::WaitCursor}));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void WindowLoadTest::capacityNoteOnlyWhenRowsAreLeftOut_data() {
    QTest::addColumn<int>("rowsBeyondCapacity");
    QTest::addColumn<QString>("statusAfterPath");
    // EPS: 1000 records fit.
    QTest::newRow("rows left out") << 3 << ": 1000 of 1003 rows kept; the store holds 1000 records";
    QTest::newRow("all rows fit") << 0 << "";
}

void WindowLoadTest::capacityNoteOnlyWhenRowsAreLeftOut() {
    QFETCH(int, rowsBeyondCapacity);
    QFETCH(QString, statusAfterPath);
    ViewerHarness viewer(kelvra::EpsProfile());
    const int capacity = viewer.Store().Capacity();
    DumpBuilder dump(viewer.Profile());
    dump.AddRecords(capacity + rowsBeyondCapacity);
    const QString path = viewer.WriteFile(QStringLiteral("big.sql"), dump.Text());
    OpenChoice(viewer, {path});
    QCOMPARE(viewer.Store().RecordCount(), capacity);
    QCOMPARE(viewer.Window().DumpLines().rowCount(), capacity + rowsBeyondCapacity);
    QCOMPARE(Status(viewer), path + statusAfterPath);
}

void WindowLoadTest::malformedRowIsNotedAndListedAsRead() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QByteArray text = DumpBuilder(viewer.Profile()).AddRecords(300).Text();
    // A stray quote in a number of row 10: 10012.25 written as 10012'25.
    QVERIFY(text.contains(",10012.25,"));
    text.replace(",10012.25,", ",10012'25,");
    const QString path = viewer.WriteFile(QStringLiteral("stray.sql"), text);
    OpenChoice(viewer, {path});

    QCOMPARE(viewer.Store().RecordCount(), 299);
    QCOMPARE(Status(viewer), path + QStringLiteral(": row 10 is malformed and was not loaded"));
    QCOMPARE(viewer.Window().DumpLines().rowCount(), 300);
    QVERIFY(viewer.Window().DumpLines().LineText(9).startsWith(QStringLiteral("10 | 10000.25,")));
    QVERIFY(viewer.Window().DumpLines().LineText(9).contains(QStringLiteral("10012'25")));
    QVERIFY(viewer.Window().DumpLines().LineText(10).startsWith(QStringLiteral("11 | 11000.25,")));
    // Row 11 onwards moved up a slot, none lost.
    QCOMPARE(viewer.Store().Value(10, 12), DumpBuilder::FixtureValue(viewer.Profile(), 11, 12));
    QCOMPARE(viewer.Store().Value(299, 12), DumpBuilder::FixtureValue(viewer.Profile(), 300, 12));
}

// A dump tool writing a new dump over the file shortens it first; the Dump list, which keeps
// the file's text for the session, must not read the file again.
void WindowLoadTest::dumpListSurvivesANewDumpWrittenOverItsFile() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.Find<QTabWidget>(QStringLiteral("SSTab1"))->setCurrentIndex(1);  // the Dump tab
    viewer.LoadRecords(400, QStringLiteral("pass.sql"));
    QCOMPARE(viewer.Store().RecordCount(), 400);
    const QString lastLine = viewer.Window().DumpLines().LineText(399);

    viewer.WriteFile(QStringLiteral("pass.sql"), QByteArray("-- being written\n"));
    auto* list = viewer.Find<QListView>(QStringLiteral("List1"));
    list->scrollToBottom();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer.Window()));
    viewer.Window().grab();  // paints the lines at the end of the old text
    QCOMPARE(viewer.Window().DumpLines().LineText(399), lastLine);
}

// A dump tool writes new dumps over the file (shortened, then written a line at a time) while
// the user opens it and picks its day again and again. The window never dies, and shows the
// records of one dump or says that the file changed while it was read.
void WindowLoadTest::loadsOfAFileWrittenAnewMeanwhileNeverMixTwoDumps() {
    ViewerHarness viewer(kelvra::EpsProfile());
    // Dump `generation`: each row's value 5 is the generation.
    const auto dump = [](int generation) {
        QByteArray text = "INSERT INTO `EPS` VALUES\n";
        for (int id = 1; id <= 1000; ++id) {
            text += "(" + QByteArray::number(id) + ",7,'2017-08-30 10:00:00',0,1," +
                    QByteArray::number(generation) + QByteArray(30, ',') + "1)" +
                    (id < 1000 ? ",\n" : ";\n");
        }
        return text;
    };
    const QString path = viewer.WriteFile(QStringLiteral("pass.sql"), dump(0));
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int generation = 1; !done.load(); ++generation) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                continue;
            }
            const QByteArray text = dump(generation);
            for (qsizetype at = 0; at < text.size();) {
                const qsizetype line = text.indexOf('\n', at) + 1;
                file.write(text.constData() + at, line - at);
                at = line;
            }
        }
    });
    int changed = 0;
    int shown = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (attempt % 2 == 0 || !viewer.PickDay(QStringLiteral("2017-08-30"))) {
            OpenChoice(viewer, {path});
        }
        if (Status(viewer).contains(QStringLiteral("changed while it was read"))) {
            ++changed;
            continue;
        }
        const kelvra::RecordStore& store = viewer.Store();
        for (int slot = 2; slot <= store.RecordCount(); ++slot) {
            if (store.Value(slot, 5) != store.Value(1, 5)) {
                done = true;
                writer.join();
                QFAIL(qPrintable(QStringLiteral("records of two dumps at slot %1").arg(slot)));
            }
        }
        ++shown;
    }
    done = true;
    writer.join();
    // How often the writer caught a load varies from run to run; what counts is above.
    qInfo("%d loads told that the file changed, %d showed one dump", changed, shown);
}

QTEST_MAIN(WindowLoadTest)
#include "test_window_load.moc"
