// The open command "Open SQL File": the view is emptied before the dialog; chosen files load
// one after another in sorted order; Cancel reloads the previous choice; a choice too long for
// the dialog's reply loads nothing; every load ends with the finishing steps. Files dropped
// onto the window open as if chosen in the dialog.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "chart/field_chart.h"
#include "dump_list/dump_list_model.h"
#include "grid/field_grid.h"
#include "open/file_choice.h"
#include "open/open_command.h"
#include "viewer_harness.h"
#include "widgets/status_line.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::DumpBuilder;
using kelvra::test::FakeViewerPlatform;
using kelvra::test::ViewerHarness;

namespace {

using FileChoice = FakeViewerPlatform::FileChoice;

// The row numbers of the Dump list's lines, in list order.
QList<qint64> RowNumbers(const kelvra::DumpListModel& lines) {
    // Files loaded one after another each start again at row 1, so the numbers show which files
    // were loaded and in what order. The row number is the text before the first " | ".
    QList<qint64> numbers;
    for (int line = 0; line < lines.rowCount(); ++line) {
        numbers << lines.LineText(line).section(QStringLiteral(" | "), 0, 0).toLongLong();
    }
    return numbers;
}

// Writes a dump of `count` fixture records as `fileName` in the harness's data folder.
QString WriteDump(ViewerHarness& viewer, const QString& fileName, int count) {
    // Files in one test get different record counts, so a count or a run of row numbers tells
    // which file it came from.
    DumpBuilder dump(viewer.Profile());
    dump.AddRecords(count);
    return viewer.WriteFile(fileName, dump.Text());
}

// The harness answers the dialog from its queue of FileChoices, so a test queues its answers
// first. The trigger returns only when the command is done, which lets the tests check the result
// straight after.
void Open(ViewerHarness& viewer) {
    QAction* open = viewer.Find<QAction>(QStringLiteral("MenuFileOpen"));
    QVERIFY(open);
    open->trigger();
}

// Every text the status line showed while `work` ran, in order.
QStringList StatusTextsDuring(ViewerHarness& viewer, const std::function<void()>& work) {
    QStringList texts;
    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    // The lambda holds a reference to the local list, so it has to be disconnected before the list
    // is returned. textChanged fires only when the text differs from the one before.
    const QMetaObject::Connection watch = QObject::connect(
        status, &QLineEdit::textChanged, [&texts](const QString& text) { texts << text; });
    work();
    QObject::disconnect(watch);
    return texts;
}

QStringList AllValueTexts(ViewerHarness& viewer) {
    QStringList texts;
    for (int field = 0; field < viewer.Profile().FieldCount; ++field) {
        // Not every field need have a cell in the grid; those without one are passed over.
        if (viewer.Window().Grid().HasCell(field)) texts << viewer.Window().Grid().ValueText(field);
    }
    return texts;
}

QList<QUrl> LocalUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    return urls;
}

// Drops `data` onto the window's client area, as the desktop delivers a drop: enter, move,
// drop. Returns whether the window took it.
bool DropOnto(ViewerHarness& viewer, const QMimeData& data) {
    QWidget* target = &viewer.Window();
    const QPoint at = ClientAreaOf(viewer.Window())->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A window that refuses the enter event gets no move or drop from the desktop, so the helper
    // stops here as well.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

// Every test builds its own harness, so no choices, messages or records carry over. In FileChoice
// the first member says whether the dialog was cancelled and the second holds the chosen paths.
class OpenCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void dialogHasThreeFiltersSqlFirst();
    void oneFileLoadsAndEndsOnDefaultField();
    void severalFilesLoadInCaseInsensitiveOrder();
    void viewIsEmptiedBeforeTheDialogShows();
    void cancelAtFirstOpenLoadsNothing();
    void cancelAfterChoiceReloadsPreviousFiles();
    void replyTooLongShowsMessageAndLoadsNothing();
    void replyOfExactlyCapacityLoads();
    void finishingStepsRunForFilesWithoutRecords_data();
    void finishingStepsRunForFilesWithoutRecords();
    void commandsWaitWhileFilesLoad();
    void statusLineShowsEachFileBeforeItLoads();
    void droppedFilesOpenAsIfChosen();
    void dropWithoutFilesIsRefused();
    void dropOnATextBoxReachesTheWindow();
};

void OpenCommandTest::dialogHasThreeFiltersSqlFirst() {
    ViewerHarness viewer(kelvra::EpsProfile());
    Open(viewer);
    // One entry is recorded for each dialog shown, so this also says that the dialog came up once.
    QCOMPARE(viewer.Platform().DialogFilters.size(), std::size_t{1});
    QCOMPARE(viewer.Platform().DialogFilters.front(),
             QStringList({"SQL Files (*.sql *.sql.gz *.sql.xz *.sql.zst *.sql.bz2 *.sql.lz4)",
                          "Text Files (*.txt)", "All Files (*)"}));
}

void OpenCommandTest::oneFileLoadsAndEndsOnDefaultField() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString path = WriteDump(viewer, QStringLiteral("one.sql"), 6);
    viewer.Platform().FileChoices.push_back(FileChoice{false, {path}});
    Open(viewer);

    kelvra::MainWindow& window = viewer.Window();
    QCOMPARE(window.Opener().ChosenFiles(), QStringList{path});
    QCOMPARE(window.InputPath(), path);
    QCOMPARE(viewer.Store().RecordCount(), 6);
    QCOMPARE(window.DumpLines().rowCount(), 6);
    // The bare path means that the load had nothing to complain of.
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(), path);
    // The default field (12, "Sun Current" in mA) is selected, marked and charted.
    QCOMPARE(window.SelectedField(), 12);
    QVERIFY(window.Grid().IsOptionChecked(12));
    QCOMPARE(window.Chart().PointCount(), 6);
    QCOMPARE(window.Grid().ValueBoxColour(12), kelvra::FieldGrid::kHighlightColour);
    // The first of the six records is the one on show after a load.
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("#1 / 6"));
    QCOMPARE(window.Grid().ValueText(12), viewer.ExpectedValueText(1, 12));
    // A cursor still set here would mean that a wait cursor was not restored after loading.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void OpenCommandTest::severalFilesLoadInCaseInsensitiveOrder() {
    ViewerHarness viewer(kelvra::EpsProfile());
    // Byte order would put "B" and "C" before "a"; the command ignores case.
    const QString b = WriteDump(viewer, QStringLiteral("B.sql"), 3);
    const QString a = WriteDump(viewer, QStringLiteral("a.sql"), 2);
    const QString c = WriteDump(viewer, QStringLiteral("C.sql"), 4);
    // The choice is given in neither byte order nor the expected order, so only sorting can
    // produce a, B, C.
    viewer.Platform().FileChoices.push_back(FileChoice{false, {c, a, b}});
    Open(viewer);

    kelvra::MainWindow& window = viewer.Window();
    QCOMPARE(window.Opener().ChosenFiles(), QStringList({a, b, c}));
    // Each file's rows, in the order loaded; the store holds the last file alone.
    QCOMPARE(RowNumbers(window.DumpLines()), QList<qint64>({1, 2, 1, 2, 3, 1, 2, 3, 4}));
    QCOMPARE(window.InputPath(), c);
    QCOMPARE(viewer.Store().RecordCount(), 4);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text2"))->text(), QStringLiteral("#1 / 4"));
}

void OpenCommandTest::viewIsEmptiedBeforeTheDialogShows() {
    ViewerHarness viewer(kelvra::EpsProfile());
    viewer.LoadRecords(5);
    kelvra::FieldGrid& grid = viewer.Window().Grid();
    QVERIFY(!grid.ValueText(12).isEmpty());

    int seen = 0;
    // Runs while the fake dialog is open, the only moment at which the emptied view can be seen
    // before files load again.
    viewer.Platform().WhileDialogOpen = [&] {
        // The count proves that the callback ran at all; without it the checks below could be
        // skipped unnoticed. A failing QCOMPARE in here leaves only the lambda.
        ++seen;
        QCOMPARE(viewer.Store().RecordCount(), 0);
        for (const QString& text : AllValueTexts(viewer)) QCOMPARE(text, QString());
        // Emptying concerns the values; the caption and unit of a field must still be there.
        QCOMPARE(grid.OptionCaption(8), QStringLiteral("Battery Volt"));
        QCOMPARE(grid.UnitText(8), QStringLiteral("mV"));
    };
    viewer.Platform().FileChoices.push_back(FileChoice{true, {}});
    Open(viewer);
    QCOMPARE(seen, 1);
}

void OpenCommandTest::cancelAtFirstOpenLoadsNothing() {
    ViewerHarness viewer(kelvra::EpsProfile());
    // A marker text: if the command wrote anything to the status line, it would be gone.
    viewer.Find<QLineEdit>(QStringLiteral("Text4"))->setText(QStringLiteral("before"));
    viewer.Platform().FileChoices.push_back(FileChoice{true, {}});
    Open(viewer);

    kelvra::MainWindow& window = viewer.Window();
    QVERIFY(window.Opener().ChosenFiles().isEmpty());
    QCOMPARE(window.InputPath(), QString());
    QCOMPARE(viewer.Store().RecordCount(), 0);
    QCOMPARE(window.DumpLines().rowCount(), 0);
    for (const QString& text : AllValueTexts(viewer)) QCOMPARE(text, QString());
    // Nothing loaded, so no finishing steps either: no option is marked.
    QVERIFY(!window.Grid().IsOptionChecked(12));
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(), QStringLiteral("before"));
}

void OpenCommandTest::cancelAfterChoiceReloadsPreviousFiles() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString second = WriteDump(viewer, QStringLiteral("second.sql"), 3);
    const QString first = WriteDump(viewer, QStringLiteral("first.sql"), 2);
    // The names are given unsorted, so the reload after Cancel must also use the sorted order.
    viewer.Platform().FileChoices.push_back(FileChoice{false, {second, first}});
    // The second Open takes this answer and must fall back on the files of the first.
    viewer.Platform().FileChoices.push_back(FileChoice{true, {}});
    Open(viewer);
    Open(viewer);

    kelvra::MainWindow& window = viewer.Window();
    QCOMPARE(window.Opener().ChosenFiles(), QStringList({first, second}));
    // Both files again: the Dump list holds their lines twice.
    QCOMPARE(RowNumbers(window.DumpLines()), QList<qint64>({1, 2, 1, 2, 3, 1, 2, 1, 2, 3}));
    // The last file in sorted order is the one left in the store, with its 3 records.
    QCOMPARE(window.InputPath(), second);
    QCOMPARE(viewer.Store().RecordCount(), 3);
    QCOMPARE(window.Grid().ValueText(12), viewer.ExpectedValueText(1, 12));
}

void OpenCommandTest::replyTooLongShowsMessageAndLoadsNothing() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString kept = WriteDump(viewer, QStringLiteral("kept.sql"), 2);
    viewer.Platform().FileChoices.push_back(FileChoice{false, {kept}});
    Open(viewer);
    // Taken after the first load, so it is 2: the rows of kept.sql.
    const int linesBefore = viewer.Window().DumpLines().rowCount();

    // Forty names of 60 characters: the names alone pass 2048.
    QStringList many;
    for (int n = 0; n < 40; ++n) {
        // The number is padded with zeros to 56 digits, and ".sql" makes it 60 characters. Forty
        // of them are 2400, past the limit of 2048 even without the folder.
        many << viewer.DataFolder() + QStringLiteral("/%1.sql").arg(n, 56, 10, QChar(u'0'));
    }
    // Checks the test's own premise, so a larger capacity would show up here and not as a missing
    // message.
    QVERIFY(kelvra::DialogReplyLength(many) > kelvra::kDialogReplyCapacity);
    viewer.Platform().FileChoices.push_back(FileChoice{false, many});
    Open(viewer);

    const auto& messages = viewer.Platform().Messages;
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages.front().Title, QStringLiteral("Kelvra Telemetry Decoder"));
    QCOMPARE(messages.front().Text, QStringLiteral("Es wurden zu viele Dateien ausgewählt!"));
    // Not even the previous choice is loaded again; it stays the choice.
    QCOMPARE(viewer.Window().DumpLines().rowCount(), linesBefore);
    // The refused choice must not replace the earlier one, or a later Cancel would try to reload
    // it.
    QCOMPARE(viewer.Window().Opener().ChosenFiles(), QStringList{kept});
    // The store was emptied before the dialog came up and nothing refilled it, while the lines of
    // the Dump list stay.
    QCOMPARE(viewer.Store().RecordCount(), 0);
}

void OpenCommandTest::replyOfExactlyCapacityLoads() {
    ViewerHarness viewer(kelvra::EpsProfile());
    // One path of 2047 characters and its NUL fill the reply exactly; one more doesn't fit.
    const QString folder = viewer.DataFolder() + '/';
    // Fills up whatever the temporary folder leaves free: a folder part of 20 characters gets 2027
    // times "f", 2047 in all.
    const QString fits = folder + QString(2047 - folder.size(), u'f');
    // 2048 characters and the NUL make 2049, one over the capacity.
    const QString tooLong = fits + 'g';
    viewer.Platform().FileChoices.push_back(FileChoice{false, {fits}});
    viewer.Platform().FileChoices.push_back(FileChoice{false, {tooLong}});
    Open(viewer);
    // No such file was written; the input path is set all the same, which shows that the load was
    // tried.
    QCOMPARE(viewer.Window().InputPath(), fits);
    QVERIFY(viewer.Platform().Messages.empty());
    Open(viewer);
    QCOMPARE(viewer.Platform().Messages.size(), std::size_t{1});
    // The second choice was refused before any load, so the input path is still that of the first.
    QCOMPARE(viewer.Window().InputPath(), fits);
}

void OpenCommandTest::finishingStepsRunForFilesWithoutRecords_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("exists");
    // Shares its empty text with the last row; `exists` alone tells a missing file from an empty
    // one.
    QTest::newRow("missing file") << QByteArray() << false;
    // The statement is well formed but fills another table, so none of its rows may reach the
    // store.
    QTest::newRow("no statement of the table")
        << QByteArray("-- dump\nINSERT INTO `ADCS` VALUES (1,2,'2017-08-30 10:00:00',4);\n")
        << true;
    QTest::newRow("empty file") << QByteArray() << true;
}

void OpenCommandTest::finishingStepsRunForFilesWithoutRecords() {
    QFETCH(QByteArray, text);
    QFETCH(bool, exists);
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString path = exists ? viewer.WriteFile(QStringLiteral("empty.sql"), text)
                                : viewer.DataFolder() + QStringLiteral("/missing.sql");
    viewer.Platform().FileChoices.push_back(FileChoice{false, {path}});
    Open(viewer);

    kelvra::MainWindow& window = viewer.Window();
    QCOMPARE(window.InputPath(), path);
    QCOMPARE(viewer.Store().RecordCount(), 0);
    QCOMPARE(window.DumpLines().rowCount(), 0);
    // The finishing steps select, mark and chart the default field even with nothing to show in
    // it.
    QCOMPARE(window.SelectedField(), 12);
    QVERIFY(window.Grid().IsOptionChecked(12));
    QCOMPARE(window.Grid().ValueBoxColour(12), kelvra::FieldGrid::kHighlightColour);
    QCOMPARE(window.Chart().PointCount(), 0);
    // The title is made from the field's name and unit, so it appears without any points.
    QCOMPARE(window.Chart().Frame()->title(), QStringLiteral("Sun Current (mA)"));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // Each of these two checks applies to one case only: a file that existed is still there, and a
    // missing one is still missing.
    QVERIFY(!exists || QFile::exists(path));
    QVERIFY(exists || !QFile::exists(path));  // the load made no file
}

void OpenCommandTest::commandsWaitWhileFilesLoad() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString a = WriteDump(viewer, QStringLiteral("a.sql"), 2);
    const QString b = WriteDump(viewer, QStringLiteral("b.sql"), 3);
    // Two files are needed, since events are let through between files.
    viewer.Platform().FileChoices.push_back(FileChoice{false, {a, b}});
    // Should a second open run in between, it would take this answer.
    viewer.Platform().FileChoices.push_back(FileChoice{false, {a}});

    auto* open = viewer.Find<QAction>(QStringLiteral("MenuFileOpen"));
    auto* csv = viewer.Find<QAction>(QStringLiteral("WriteCSVFile"));
    auto* tlm = viewer.Find<QAction>(QStringLiteral("WriteTLMFile"));
    auto* days = viewer.Find<QComboBox>(QStringLiteral("Combo1"));
    kelvra::MainWindow& window = viewer.Window();

    // Runs at the first point where the command lets events through: between the files.
    int looks = 0;
    // A timer of 0 ms waits for the next turn of the event loop. The test never starts one itself,
    // so the lambda can only run when the command processes events during the trigger below.
    QTimer::singleShot(0, &window, [&] {
        ++looks;
        // A failed check leaves only the lambda, but the test is still marked as failed.
        QVERIFY(window.Opener().IsRunning());
        QVERIFY(!open->isEnabled());
        QVERIFY(!csv->isEnabled());
        QVERIFY(!tlm->isEnabled());
        QVERIFY(!days->isEnabled());
        // What the user might still reach meanwhile starts nothing.
        open->trigger();
        // Calls the command directly, past the disabled menu item, so the command has to refuse a
        // second run by itself.
        window.Opener().Run();
        // A signal emitted by hand arrives even though the box is disabled, so whoever receives it
        // must check as well.
        emit days->activated(days->currentIndex());
    });
    open->trigger();

    // Zero would mean that no events were let through while the files loaded, and that none of the
    // checks in the lambda ran.
    QCOMPARE(looks, 1);
    // A second dialog would have added another entry and taken the spare answer.
    QCOMPARE(viewer.Platform().DialogFilters.size(), std::size_t{1});
    // Rows of a.sql a second time would betray a nested load, and so would missing rows of b.sql.
    QCOMPARE(RowNumbers(window.DumpLines()), QList<qint64>({1, 2, 1, 2, 3}));
    QVERIFY(!window.Opener().IsRunning());
    // What was disabled for the load has to be usable again afterwards.
    QVERIFY(open->isEnabled());
    QVERIFY(csv->isEnabled());
    QVERIFY(tlm->isEnabled());
    QVERIFY(days->isEnabled());
}

void OpenCommandTest::statusLineShowsEachFileBeforeItLoads() {
    ViewerHarness viewer(kelvra::EpsProfile());
    const QString a = WriteDump(viewer, QStringLiteral("a.sql"), 2);
    const QString b = WriteDump(viewer, QStringLiteral("b.sql"), 3);
    viewer.Platform().FileChoices.push_back(FileChoice{false, {b, a}});
    // The status line is shown to the user (processed events) before each load starts.
    QStringList shownAtLoad;
    // Rows are inserted while a file loads, so the text noted here is the one on show at that
    // moment. The two entries expected below also mean that each file's lines arrive in a single
    // insertion.
    QObject::connect(&viewer.Window().DumpLines(), &QAbstractItemModel::rowsInserted, [&] {
        shownAtLoad << viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text();
    });
    const QStringList texts = StatusTextsDuring(viewer, [&] { Open(viewer); });
    // Exactly two changes, in sorted order: neither file has anything to report, so its path is
    // not replaced after loading.
    QCOMPARE(texts, QStringList({a, b}));
    QCOMPARE(shownAtLoad, QStringList({a, b}));
}

void OpenCommandTest::droppedFilesOpenAsIfChosen() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    // Loads without the dialog and before the counter is connected, so it affects neither the
    // dialog count nor `seen`.
    viewer.LoadRecords(5, QStringLiteral("earlier.sql"));
    const QString b = WriteDump(viewer, QStringLiteral("b.sql"), 3);
    const QString a = WriteDump(viewer, QStringLiteral("A.sql"), 2);

    int seen = 0;
    QObject::connect(&viewer.Window().DumpLines(), &QAbstractItemModel::rowsInserted,
                     [&] { ++seen; });
    // A folder among the files is passed over.
    QMimeData data;
    // The folder stands between the files, so passing over it must not end the list early.
    data.setUrls(LocalUrls({b, viewer.DataFolder(), a}));
    QVERIFY(DropOnto(viewer, data));
    // The files may load only after the drop event has returned, so the test keeps the event loop
    // running until both have arrived.
    QTRY_COMPARE(seen, 2);

    kelvra::MainWindow& window = viewer.Window();
    QCOMPARE(window.Opener().ChosenFiles(), QStringList({a, b}));
    // The 5 earlier rows stay, followed by 2 from A.sql and 3 from b.sql: a drop adds to the list
    // just as the dialog does.
    QCOMPARE(RowNumbers(window.DumpLines()), QList<qint64>({1, 2, 3, 4, 5, 1, 2, 1, 2, 3}));
    QCOMPARE(window.InputPath(), b);
    QCOMPARE(viewer.Store().RecordCount(), 3);
    // No dialog was shown; a later Cancel reloads the dropped files.
    QVERIFY(viewer.Platform().DialogFilters.empty());
    // No answer was queued, which counts as Cancel: the 2 + 3 rows of the dropped files are loaded
    // once more, and 10 lines become 15.
    Open(viewer);
    QCOMPARE(RowNumbers(window.DumpLines()).size(), 15);
}

void OpenCommandTest::dropWithoutFilesIsRefused() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    QMimeData text;
    text.setText(QStringLiteral("INSERT INTO `EPS` VALUES"));
    // Text is refused even when it looks like a statement; only URLs of local files count.
    QVERIFY(!DropOnto(viewer, text));
    QMimeData remote;
    // A URL that is not a local file has no path to open, so the drag is refused already on
    // entering.
    remote.setUrls({QUrl(QStringLiteral("https://example.org/dump.sql"))});
    QVERIFY(!DropOnto(viewer, remote));
    QMimeData folder;
    // A folder is passed over when files come with it, and alone it leaves nothing to open.
    folder.setUrls(LocalUrls({viewer.DataFolder()}));
    QVERIFY(!DropOnto(viewer, folder));
    // Gives an open that was put off to the event loop the time to run; without the wait the
    // checks below could pass too early.
    QTest::qWait(10);
    QCOMPARE(viewer.Window().DumpLines().rowCount(), 0);
    QCOMPARE(viewer.Window().InputPath(), QString());
}

void OpenCommandTest::dropOnATextBoxReachesTheWindow() {
    // The read-only text boxes and the day selector take drops of text for themselves unless
    // told not to; a file dropped on them must still open.
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    // A widget that does not accept drops lets them go on to its parent, so each box must refuse
    // for the window to receive the file.
    for (const char* name : {"Text4", "Text1_12", "Text2"}) {
        auto* box = viewer.Find<QLineEdit>(QLatin1String(name));
        QVERIFY2(box, name);
        QVERIFY2(!box->acceptDrops(), name);
    }
    // The selector's inner text box is a widget of its own with its own setting, so it is the one
    // to ask.
    QVERIFY(!viewer.Find<QComboBox>(QStringLiteral("Combo1"))->lineEdit()->acceptDrops());
    // The other half of the rule: the boxes hand the drop on, and the window has to take it.
    QVERIFY(viewer.Window().acceptDrops());
}

// Creates the application object that the widgets need, then runs the private slots in the order
// they are declared.
QTEST_MAIN(OpenCommandTest)
#include "test_open_command.moc"
