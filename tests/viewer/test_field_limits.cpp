// Field limits in the window: the value boxes' caution and alarm styles, the marks of the field
// names, the Limits page and its choice, Ctrl+Right and Ctrl+Left on the navigator, the status
// line's count, and what the window says of a limits file it can't use whole.
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "app/main_window.h"
#include "grid/field_grid.h"
#include "limits/limit_marks.h"
#include "limits/limits_page.h"
#include "limits/window_limits.h"
#include "navigator/record_navigator.h"
#include "viewer_harness.h"
#include "widgets/fit_text_box.h"
#include "widgets/status_line.h"
#include "window_parts.h"

using kelvra::LimitLevel;
using kelvra::test::DumpBuilder;
using kelvra::test::ViewerHarness;

namespace {

const kelvra::TelemetryProfile& Eps() {
    return *kelvra::FindProfile("eps");
}

// A field of `profile` with a unit whose fixture value grows by 1000 a record, as the bounds
// below rely on.
int LimitedField(const kelvra::TelemetryProfile& profile) {
    for (int field = 0; field < profile.FieldCount; ++field) {
        const bool filtered = profile.RowFilter && profile.RowFilter->ValueIndex == field;
        if (field != profile.DateColumn && !filtered && !profile.UnitOf(field).empty())
            return field;
    }
    return -1;
}

QString NameOf(const kelvra::TelemetryProfile& profile, int field) {
    const std::string_view name = profile.FieldNames[field];
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// A viewer of `profile`'s table with `lines` in its section of the limits file that the
// viewer's settings name.
std::unique_ptr<ViewerHarness> ViewerWithLimits(const QString& lines,
                                                const kelvra::TelemetryProfile& profile = Eps()) {
    // The window reads its limits file as it starts: write it where the harness's program
    // folder will be by naming it in a settings file.
    static QTemporaryDir folder;
    static int made = 0;
    const QString path = folder.filePath(QStringLiteral("limits-%1.ini").arg(++made));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write("[" + QByteArray(profile.TableName.data(), profile.TableName.size()) + "]\n" +
               lines.toUtf8());
    file.close();
    auto viewer = std::make_unique<ViewerHarness>(profile, QStringLiteral("."),
                                                  "LIMITS = " + path.toUtf8() + "\n");
    if (!viewer->Show()) return nullptr;
    return viewer;
}

kelvra::WindowLimits& LimitsOf(ViewerHarness& viewer) {
    return viewer.Window().FieldLimits();
}

kelvra::FitTextBox* BoxOf(ViewerHarness& viewer, int field) {
    return viewer.Find<kelvra::FitTextBox>(QStringLiteral("Text1_%1").arg(field));
}

QScrollBar* NavigatorOf(ViewerHarness& viewer) {
    return viewer.Find<QScrollBar>(QStringLiteral("HScroll1"));
}

QString Status(ViewerHarness& viewer) {
    return kelvra::test::StatusLineOf(viewer.Window())->ShownText();
}

// The share of the pixels of two drawings of one widget whose grey levels lie far apart: how
// plainly two styles differ to a user who sees no colour.
double GreyDifference(const QImage& first, const QImage& second) {
    const QImage a = first.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = second.convertToFormat(QImage::Format_Grayscale8);
    if (a.size() != b.size() || a.isNull()) return 0;
    int far = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* lineA = a.constScanLine(y);
        const uchar* lineB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) far += std::abs(lineA[x] - lineB[x]) > 64;
    }
    return double(far) / (a.width() * a.height());
}

}  // namespace

class FieldLimitsTest : public QObject {
    Q_OBJECT

  private slots:
    void valueBoxesTakeTheLevelOfTheShownValue();
    void levelsDifferInGreyOnEveryBackground();
    void fieldNamesCarryTheirWorstLevel();
    void limitsPageListsExcursionsAndLeadsToTheWorstRecord();
    void ctrlArrowsStepToRecordsOutOfRange();
    void statusLineCountsFieldsOutOfLimits();
    void loadThatStoresNothingClearsEveryMark();
    void badLinesAreNamedAtStart();
    void recordsCheckedWhileLoadingGiveWhatACheckOfTheStoreGives();
    void limitsListShowsEveryTextWhole();
};

// Record r holds r * 1000 + field + 0.25: with a yellow high of 1500 and a red high of 2500,
// record 1 is inside, record 2 in caution, record 3 in alarm.
void FieldLimitsTest::valueBoxesTakeTheLevelOfTheShownValue() {
    const int field = LimitedField(Eps());
    QVERIFY(field >= 0);
    auto viewer = ViewerWithLimits(NameOf(Eps(), field) + QStringLiteral(" = ,,1500,2500\n"));
    QVERIFY(viewer);
    viewer->LoadRecords(3);
    kelvra::FitTextBox* box = BoxOf(*viewer, field);
    QVERIFY(box);
    const QSize size = box->size();
    const kelvra::LimitMarks& marks = LimitsOf(*viewer).Marks();

    struct Expected {
        int Record;
        LimitLevel Level;
        QString Note;
    };
    const Expected cases[] = {
        {1, LimitLevel::Inside, QString()},
        {2, LimitLevel::Caution, QStringLiteral("above yellow high 1500")},
        {3, LimitLevel::Alarm, QStringLiteral("above red high 2500")},
        {1, LimitLevel::Inside, QString()},
    };
    for (const Expected& expected : cases) {
        NavigatorOf(*viewer)->setValue(expected.Record);
        const QString where = QStringLiteral("record %1").arg(expected.Record);
        QVERIFY2(marks.BoxLevel(field) == expected.Level, qPrintable(where));
        QCOMPARE(box->Accent(), kelvra::AccentOf(expected.Level));
        QCOMPARE(box->text(), viewer->ExpectedValueText(expected.Record, field));
        QCOMPARE(box->size(), size);
        if (expected.Note.isEmpty()) {
            QVERIFY2(!box->toolTip().contains(QStringLiteral("above")), qPrintable(where));
        } else {
            QVERIFY2(box->toolTip().contains(expected.Note), qPrintable(box->toolTip()));
        }
    }
}

// Caution and alarm must read apart without colour, on the plain box and on the selected
// field's highlight, and each apart from a value inside.
void FieldLimitsTest::levelsDifferInGreyOnEveryBackground() {
    const int field = LimitedField(Eps());
    auto viewer = ViewerWithLimits(NameOf(Eps(), field) + QStringLiteral(" = ,,1500,2500\n"));
    QVERIFY(viewer);
    viewer->LoadRecords(3);
    kelvra::FitTextBox* box = BoxOf(*viewer, field);
    QVERIFY(box);
    for (const bool selected : {false, true}) {
        viewer->Window().SelectField(selected ? field : field + 1);
        QImage drawn[3];
        for (int record = 1; record <= 3; ++record) {
            NavigatorOf(*viewer)->setValue(record);
            drawn[record - 1] = box->grab().toImage();
        }
        const QString where = selected ? QStringLiteral("selected") : QStringLiteral("plain");
        // The caution frame runs round the box; the alarm fill covers it.
        QVERIFY2(GreyDifference(drawn[0], drawn[1]) > 0.05, qPrintable(where));
        QVERIFY2(GreyDifference(drawn[1], drawn[2]) > 0.4, qPrintable(where));
        QVERIFY2(GreyDifference(drawn[0], drawn[2]) > 0.4, qPrintable(where));
    }
}

void FieldLimitsTest::fieldNamesCarryTheirWorstLevel() {
    const int caution = LimitedField(Eps());
    const int alarm = caution + 1;
    const int inside = caution + 2;
    auto viewer = ViewerWithLimits(NameOf(Eps(), caution) + QStringLiteral(" = ,,2500,9000\n") +
                                   NameOf(Eps(), alarm) + QStringLiteral(" = ,,1500,2500\n") +
                                   NameOf(Eps(), inside) + QStringLiteral(" = 0,1,,\n"));
    QVERIFY(viewer);
    viewer->LoadRecords(3);
    // The marks stand for every shown record, whichever is on screen.
    NavigatorOf(*viewer)->setValue(1);
    const kelvra::LimitMarks& marks = LimitsOf(*viewer).Marks();
    QVERIFY(marks.NameLevel(caution) == LimitLevel::Caution);
    QVERIFY(marks.NameLevel(alarm) == LimitLevel::Alarm);
    QVERIFY(marks.NameLevel(inside) == LimitLevel::Inside);
    QVERIFY(marks.BoxLevel(alarm) == LimitLevel::Inside);
}

void FieldLimitsTest::limitsPageListsExcursionsAndLeadsToTheWorstRecord() {
    const int caution = LimitedField(Eps());
    const int alarm = caution + 1;
    // Records 2..4 of `caution` leave its yellow range, the worst at 4; record 4 of `alarm`
    // leaves its red range: the red one is listed first although it comes later.
    auto viewer = ViewerWithLimits(NameOf(Eps(), caution) + QStringLiteral(" = ,,1500,9000\n") +
                                   NameOf(Eps(), alarm) + QStringLiteral(" = ,,,3500\n"));
    QVERIFY(viewer);
    viewer->LoadRecords(4);
    QTreeView* list = LimitsOf(*viewer).Page().List();
    QAbstractItemModel* model = list->model();
    QCOMPARE(model->rowCount(), 2);
    const auto cell = [&](int row, int column) {
        return model->index(row, column).data().toString();
    };
    QCOMPARE(cell(0, 0), NameOf(Eps(), alarm));
    QCOMPARE(cell(0, 1), QStringLiteral("red"));
    QCOMPARE(cell(1, 0), NameOf(Eps(), caution));
    QCOMPARE(cell(1, 1), QStringLiteral("yellow"));
    QCOMPARE(cell(1, 2), QStringLiteral("#2"));
    QCOMPARE(cell(1, 3), DumpBuilder::FixtureDateTime(2));
    QCOMPARE(cell(1, 4), QStringLiteral("#4"));
    QCOMPARE(cell(1, 6), QStringLiteral("3"));
    QCOMPARE(cell(1, 8), QStringLiteral("#4"));

    auto* tabs = viewer->Find<QTabWidget>(QStringLiteral("SSTab1"));
    QVERIFY(tabs);
    const int limitsPage = kelvra::test::TabPageHolding(viewer->Window(), list);
    QCOMPARE(tabs->tabText(limitsPage), QStringLiteral("Limits"));
    QCOMPARE(tabs->tabText(limitsPage - 1), QStringLiteral("Dump"));
    tabs->setCurrentIndex(limitsPage);

    // Enter on the yellow row, then a double click on the red one.
    NavigatorOf(*viewer)->setValue(1);
    list->setFocus();
    list->setCurrentIndex(model->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(NavigatorOf(*viewer)->value(), 4);
    QCOMPARE(viewer->Window().SelectedField(), caution);
    // The grid's page of the field comes to the front, to show its value.
    QVERIFY(tabs->currentIndex() != limitsPage);

    tabs->setCurrentIndex(limitsPage);
    NavigatorOf(*viewer)->setValue(1);
    const QRect redRow = list->visualRect(model->index(0, 0));
    // A double click is a click and a second press within the double-click time.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, redRow.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, redRow.center());
    QCOMPARE(NavigatorOf(*viewer)->value(), 4);
    QCOMPARE(viewer->Window().SelectedField(), alarm);
}

// Record r of the field holds r * 1000 + field + 0.25; below a yellow low of 1500 and above a
// yellow high of 3500 leaves records 1, 4 and 5 out of range.
void FieldLimitsTest::ctrlArrowsStepToRecordsOutOfRange() {
    const int field = LimitedField(Eps());
    auto viewer = ViewerWithLimits(NameOf(Eps(), field) + QStringLiteral(" = ,1500,3500,\n"));
    QVERIFY(viewer);
    viewer->LoadRecords(5);
    viewer->Window().SelectField(field);
    QScrollBar* navigator = NavigatorOf(*viewer);
    navigator->setFocus();
    navigator->setValue(1);

    for (const int expected : {4, 5}) {
        QTest::keyClick(navigator, Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(navigator->value(), expected);
    }
    QTest::keyClick(navigator, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(navigator->value(), 5);
    QCOMPARE(
        Status(*viewer),
        QStringLiteral("No later record where %1 is out of its limits").arg(NameOf(Eps(), field)));

    for (const int expected : {4, 1}) {
        QTest::keyClick(navigator, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(navigator->value(), expected);
    }
    QTest::keyClick(navigator, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(navigator->value(), 1);
    QCOMPARE(Status(*viewer), QStringLiteral("No earlier record where %1 is out of its limits")
                                  .arg(NameOf(Eps(), field)));

    // A plain arrow still steps one record.
    QTest::keyClick(navigator, Qt::Key_Right);
    QCOMPARE(navigator->value(), 2);

    // A field without limits says so and stays.
    viewer->Window().SelectField(field + 1);
    QTest::keyClick(navigator, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(navigator->value(), 2);
    QCOMPARE(Status(*viewer), NameOf(Eps(), field + 1) + QStringLiteral(" has no limits"));
}

void FieldLimitsTest::statusLineCountsFieldsOutOfLimits() {
    const int field = LimitedField(Eps());
    struct Case {
        QString Lines;
        QString Note;
    };
    const Case cases[] = {
        {NameOf(Eps(), field) + QStringLiteral(" = ,,1500,2500\n") + NameOf(Eps(), field + 1) +
             QStringLiteral(" = ,,1500,\n"),
         QStringLiteral(": 2 fields out of limits (1 red)")},
        {NameOf(Eps(), field) + QStringLiteral(" = ,,1500,\n"),
         QStringLiteral(": 1 field out of limits")},
        {NameOf(Eps(), field) + QStringLiteral(" = ,,,90000\n"),
         QStringLiteral(": no field out of limits")},
    };
    for (const Case& c : cases) {
        auto viewer = ViewerWithLimits(c.Lines);
        QVERIFY(viewer);
        viewer->LoadRecords(3);
        QVERIFY2(Status(*viewer).endsWith(c.Note), qPrintable(Status(*viewer)));
    }
    // Without a limits file the status line stays as it was.
    ViewerHarness plain(Eps());
    QVERIFY(plain.Show());
    plain.LoadRecords(3);
    QVERIFY2(!Status(plain).contains(QStringLiteral("out of limits")), qPrintable(Status(plain)));
}

void FieldLimitsTest::loadThatStoresNothingClearsEveryMark() {
    const int field = LimitedField(Eps());
    auto viewer = ViewerWithLimits(NameOf(Eps(), field) + QStringLiteral(" = ,,1500,2500\n"));
    QVERIFY(viewer);
    viewer->LoadRecords(3);
    NavigatorOf(*viewer)->setValue(3);
    const kelvra::LimitMarks& marks = LimitsOf(*viewer).Marks();
    QVERIFY(marks.BoxLevel(field) == LimitLevel::Alarm);

    kelvra::test::OpenFile(viewer->Window(), viewer->WriteFile(QStringLiteral("none.sql"),
                                                               "-- no statement of the table\n"));
    QVERIFY(marks.BoxLevel(field) == LimitLevel::Inside);
    QVERIFY(marks.NameLevel(field) == LimitLevel::Inside);
    QCOMPARE(BoxOf(*viewer, field)->Accent(), kelvra::AccentOf(LimitLevel::Inside));
    QCOMPARE(LimitsOf(*viewer).Page().List()->model()->rowCount(), 0);
    QVERIFY(LimitsOf(*viewer).StatusNote().isEmpty());
}

void FieldLimitsTest::badLinesAreNamedAtStart() {
    const int field = LimitedField(Eps());
    auto viewer = ViewerWithLimits(QStringLiteral("No Such Field = 1,2,3,4\n") +
                                   NameOf(Eps(), field) + QStringLiteral(" = ,,1500,2500\n"));
    QVERIFY(viewer);
    const QString status = Status(*viewer);
    QVERIFY2(status.contains(QStringLiteral("line 2: unknown field \"No Such Field\"")),
             qPrintable(status));
    QVERIFY2(status.endsWith(QStringLiteral("; the other lines apply")), qPrintable(status));
    // The good line still applies.
    viewer->LoadRecords(3);
    NavigatorOf(*viewer)->setValue(3);
    QVERIFY(LimitsOf(*viewer).Marks().BoxLevel(field) == LimitLevel::Alarm);
}

// The window checks each record as the load stores it, also the records that a second thread
// read ahead in a large statement; what it finds must be what a check of the whole store finds.
void FieldLimitsTest::recordsCheckedWhileLoadingGiveWhatACheckOfTheStoreGives() {
    const kelvra::TelemetryProfile& highFreq = *kelvra::FindProfile("highfreq");
    // Record r holds r * 1000 + field + 0.25: records below 300 and above 1200 leave the yellow
    // range of each limited field, below 100 and above 1400 the red one.
    QString lines;
    std::vector<int> limited;
    for (int field = 0; field < highFreq.FieldCount && limited.size() < 6; ++field) {
        if (field == highFreq.DateColumn || highFreq.UnitOf(field).empty()) continue;
        limited.push_back(field);
        lines += NameOf(highFreq, field) + QStringLiteral(" = 100000, 300000, 1200000, 1400000\n");
    }
    auto viewer = ViewerWithLimits(lines, highFreq);
    QVERIFY(viewer);
    // More than half a megabyte in one statement: enough for the second thread to read ahead.
    viewer->LoadRecords(1500);
    QCOMPARE(viewer->Store().RecordCount(), 1500);

    const kelvra::WindowLimits& limits = LimitsOf(*viewer);
    const std::vector<kelvra::Excursion> whole =
        kelvra::FindExcursions(limits.Fields(), viewer->Store(), viewer->Store().RecordCount());
    const std::vector<kelvra::Excursion>& shown = limits.Excursions();
    // A run at either end of each field the lines apply to (a name that two fields share
    // limits both).
    std::size_t limitedFields = 0;
    for (int field = 0; field < highFreq.FieldCount; ++field)
        limitedFields += limits.Fields().Of(field) != nullptr;
    QVERIFY(limitedFields >= limited.size());
    QCOMPARE(shown.size(), limitedFields * 2);
    QCOMPARE(shown.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const QString where = QStringLiteral("excursion %1").arg(i);
        QVERIFY2(shown[i].Field == whole[i].Field && shown[i].Level == whole[i].Level,
                 qPrintable(where));
        QVERIFY2(shown[i].FirstRecord == whole[i].FirstRecord &&
                     shown[i].LastRecord == whole[i].LastRecord &&
                     shown[i].WorstRecord == whole[i].WorstRecord,
                 qPrintable(where));
        QVERIFY2(shown[i].FirstTime.View() == whole[i].FirstTime.View() &&
                     shown[i].LastTime.View() == whole[i].LastTime.View(),
                 qPrintable(where));
    }
}

// The EPS sample with the sample limits: worst values of several lengths and decimals, each
// column as wide as its widest text.
void FieldLimitsTest::limitsListShowsEveryTextWhole() {
    ViewerHarness viewer(Eps(), QStringLiteral("."),
                         "LIMITS = " KELVRA_SAMPLES_DIR "/limits.ini\n");
    QVERIFY(viewer.Show());
    QFile sample(QStringLiteral(KELVRA_SAMPLES_DIR "/eps_2017-08-30.sql"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    kelvra::test::OpenFile(viewer.Window(),
                           viewer.WriteFile(QStringLiteral("eps.sql"), sample.readAll()));
    QTreeView* list = LimitsOf(viewer).Page().List();
    QAbstractItemModel* model = list->model();
    QVERIFY(model->rowCount() >= 10);
    const QFontMetrics metrics(list->font());
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const int needed = metrics.horizontalAdvance(index.data().toString()) +
                               (index.data(Qt::DecorationRole).isNull() ? 0 : 16);
            QVERIFY2(
                needed < list->columnWidth(column),
                qPrintable(QStringLiteral("row %1: %2").arg(row).arg(index.data().toString())));
        }
    }
}

QTEST_MAIN(FieldLimitsTest)
#include "test_field_limits.moc"
