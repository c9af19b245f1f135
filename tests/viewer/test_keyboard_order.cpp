// The keyboard's way through the main window: Tab and Shift+Tab as the eye reads it, the arrow
// keys among the shown page's options, Tab from a clicked value box, the value boxes selectable
// but passed by, and the navigator's focus mark.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <tuple>

#include "grid/field_grid_layout.h"
#include "viewer_harness.h"

using kelvra::test::ViewerHarness;

namespace {

QScrollBar* Navigator(ViewerHarness& viewer) {
    return viewer.Find<QScrollBar>(QStringLiteral("HScroll1"));
}

}  // namespace

class KeyboardOrderTest : public QObject {
    Q_OBJECT

  private slots:
    void tabFollowsTheEye_data();
    void tabFollowsTheEye();
    void arrowsStepThroughTheShownPage();
    void tabFromAClickedBoxGoesOnFromItsCell();
    void valueBoxesStaySelectable();
    void focusedNavigatorShowsAMark();
};

void KeyboardOrderTest::tabFollowsTheEye_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("loaded");
    // EPS by rows: 3 4 5 / 6 7 8 / 9 10 11 / 12 13 14 / 27 28 29 / 26 25 24 / ...
    QTest::newRow("EPS before a load") << "EPS" << 0 << false;
    QTest::newRow("EPS, default field chosen") << "EPS" << 0 << true;
    // The chosen default field lies on the first page; the second page's options count.
    QTest::newRow("HighFreq, second page") << "HighFreq" << 1 << true;
}

void KeyboardOrderTest::tabFollowsTheEye() {
    QFETCH(QString, table);
    QFETCH(int, page);
    QFETCH(bool, loaded);
    const kelvra::TelemetryProfile& profile =
        table == "EPS" ? kelvra::EpsProfile() : kelvra::HighFreqProfile();
    ViewerHarness viewer(profile);
    QVERIFY(viewer.Show());
    viewer.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewer.Window()));
    if (loaded) viewer.LoadRecords(3);
    auto* tabs = viewer.Find<QTabWidget>(QStringLiteral("SSTab1"));
    tabs->setCurrentIndex(page);

    // The expected order: the tab strip, the shown page's options by rows, "B", then the
    // bottom row from left to right, and round again.
    const kelvra::FieldGridLayout& layout = *kelvra::FieldGridLayout::Find(profile.TableName);
    QList<std::tuple<int, int, int>> cells;
    for (int field : layout.FieldsWithCells()) {
        const kelvra::CellPlace place = *layout.Place(field);
        if (place.Page == page) cells << std::make_tuple(place.Row, place.Column, field);
    }
    std::sort(cells.begin(), cells.end());
    QStringList expected{"tab strip"};
    for (const auto& cell : cells) expected << QStringLiteral("Option1_%1").arg(std::get<2>(cell));
    expected << "Check1"
             << "Command1"
             << "Text4"
             << "Combo1"
             << "HScroll1"
             << "tab strip";

    auto name = [tabs](QWidget* focus) {
        if (focus == nullptr) return QStringLiteral("nothing");
        if (focus == tabs->tabBar()) return QStringLiteral("tab strip");
        if (qobject_cast<QComboBox*>(focus->parentWidget())) {
            return focus->parentWidget()->objectName();  // the selector's text field
        }
        return focus->objectName();
    };
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    QStringList walked;
    walked << name(QApplication::focusWidget());
    for (int press = 1; press < expected.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << name(QApplication::focusWidget());
    }
    QCOMPARE(walked, expected);

    // Shift+Tab walks the same way back.
    QStringList back;
    back << name(QApplication::focusWidget());
    for (int press = 1; press < expected.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back << name(QApplication::focusWidget());
    }
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(back, expected);
}

void KeyboardOrderTest::arrowsStepThroughTheShownPage() {
    ViewerHarness viewer(kelvra::HighFreqProfile());
    QVERIFY(viewer.Show());
    viewer.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewer.Window()));
    viewer.LoadRecords(3);
    // Page 1 starts 0 1 2 / 3 4 5 and ends 47 46 45; page 2 starts 72 73 74.
    auto focusName = [] { return QApplication::focusWidget()->objectName(); };
    viewer.Find<QRadioButton>(QStringLiteral("Option1_1"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(focusName(), QStringLiteral("Option1_2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(focusName(), QStringLiteral("Option1_3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(focusName(), QStringLiteral("Option1_1"));
    // The last option of the page stays; the next page's options are not reached.
    viewer.Find<QRadioButton>(QStringLiteral("Option1_45"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(focusName(), QStringLiteral("Option1_45"));
    // Arrows move the focus only; Space selects.
    QCOMPARE(viewer.Window().SelectedField(), viewer.Profile().DefaultField);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(viewer.Window().SelectedField(), 45);
}

void KeyboardOrderTest::tabFromAClickedBoxGoesOnFromItsCell() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewer.Window()));
    viewer.LoadRecords(3);
    // EPS row 2 reads 6 7 8, row 3 9 10 11.
    auto* box = viewer.Find<QLineEdit>(QStringLiteral("Text1_8"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QVERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option1_9"));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    QTest::keyClick(box, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option1_8"));
    // The record box stands between the day selector and the navigator.
    auto* recordBox = viewer.Find<QLineEdit>(QStringLiteral("Text2"));
    QTest::mouseClick(recordBox, Qt::LeftButton, {}, QPoint(4, recordBox->height() / 2));
    QTest::keyClick(recordBox, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("HScroll1"));
}

void KeyboardOrderTest::valueBoxesStaySelectable() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3);
    for (const QString& name : {QStringLiteral("Text1_8"), QStringLiteral("Text2")}) {
        auto* box = viewer.Find<QLineEdit>(name);
        QCOMPARE(box->focusPolicy(), Qt::ClickFocus);
        QVERIFY(box->isReadOnly());
        // A double click selects a word of it, ready to be copied.
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(box->hasFocus());
        QVERIFY(box->hasSelectedText());
    }
}

void KeyboardOrderTest::focusedNavigatorShowsAMark() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    viewer.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewer.Window()));
    viewer.LoadRecords(30);
    QScrollBar* navigator = Navigator(viewer);
    viewer.Find<QCheckBox>(QStringLiteral("Check1"))->setFocus();
    const QImage plain = navigator->grab().toImage();
    navigator->setFocus(Qt::TabFocusReason);
    QVERIFY(navigator->hasFocus());
    const QImage focused = navigator->grab().toImage();
    QVERIFY(plain != focused);
    // The mark goes with the focus.
    navigator->clearFocus();
    QCOMPARE(navigator->grab().toImage(), plain);
}

QTEST_MAIN(KeyboardOrderTest)
#include "test_keyboard_order.moc"
