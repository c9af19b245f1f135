// The Info menu shows the one About window, which bears the main window's icon; Exit closes
// both windows and ends the program; Escape closes the About window.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "about/about_window.h"
#include "look/viewer_resources.h"
#include "viewer_harness.h"

using kelvra::test::ViewerHarness;

namespace {

// Drives the Info and Exit actions and the Escape key on a real window, then looks at which
// top-level windows are still visible. The About window is found by searching the application's
// top-level widgets. Because it may be deleted once closed, tests that close it hold it in a
// QPointer and accept either a null pointer or a hidden window, except where deletion itself is
// checked.
QList<QWidget*> OpenInfoWindows() {
    QList<QWidget*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The search spans the whole application, so a visible About window left by an earlier
        // test would be counted too. A closed one awaiting deletion is not.
        if (widget->objectName() == QStringLiteral("Info") && widget->isVisible()) open << widget;
    }
    return open;
}

// Info on the menu bar of `viewer`'s window; the About window it shows, or nullptr.
kelvra::AboutWindow* ShowAboutWindow(ViewerHarness& viewer) {
    auto* info = viewer.Find<QAction>(QStringLiteral("MnuInfo"));
    if (info == nullptr) return nullptr;
    info->trigger();
    const QList<QWidget*> open = OpenInfoWindows();
    // Also nullptr when more than one such window is open, so callers check the result before
    // using it.
    return open.size() == 1 ? qobject_cast<kelvra::AboutWindow*>(open.front()) : nullptr;
}

// Images compare equal only if size and pixels agree, so both icons are brought to one size and
// one format first.
QImage IconImage(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class InfoMenuTest : public QObject {
    Q_OBJECT

  private slots:
    void infoShowsOneAboutWindow();
    void bothWindowsBearTheProgramIcon();
    void mainWindowStaysUsable();
    void exitClosesBothWindows();
    void escapeClosesTheAboutWindowOnly();
};

void InfoMenuTest::infoShowsOneAboutWindow() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    auto* info = viewer.Find<QAction>(QStringLiteral("MnuInfo"));
    QVERIFY(info);
    info->trigger();
    QTRY_COMPARE(OpenInfoWindows().size(), 1);
    QWidget* about = OpenInfoWindows().front();
    QCOMPARE(about->findChild<QLabel*>(QStringLiteral("VersionLine"))->text(),
             QStringLiteral("Version 0.4    (30 August 2017)"));
    QVERIFY(about->parentWidget() == nullptr);

    info->trigger();
    // Comparing the pointer as well as the count shows that a second Info reuses the window and
    // does not replace it.
    QCOMPARE(OpenInfoWindows(), QList<QWidget*>{about});

    // Closed, it goes; the next Info makes a new one.
    QPointer<QWidget> closed(about);
    about->close();
    // No event loop is running here, so the pending deletion has to be delivered by hand before
    // the QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    info->trigger();
    QCOMPARE(OpenInfoWindows().size(), 1);
}

void InfoMenuTest::bothWindowsBearTheProgramIcon() {
    ViewerHarness viewer(kelvra::EpsProfile());
    kelvra::AboutWindow* about = ShowAboutWindow(viewer);
    QVERIFY(about);
    const QImage program = IconImage(QIcon(QLatin1String(kelvra::kProgramIconResource)));
    // Without this, a resource that failed to load could match two windows that have no icon
    // either.
    QVERIFY(!program.isNull());
    QCOMPARE(IconImage(viewer.Window().windowIcon()), program);
    QCOMPARE(IconImage(about->windowIcon()), program);
}

void InfoMenuTest::mainWindowStaysUsable() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    kelvra::AboutWindow* about = ShowAboutWindow(viewer);
    QVERIFY(about);
    QVERIFY(!about->isModal());
    // Rules out any other modal window that would block the main one.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    viewer.LoadRecords(4);
    QCOMPARE(viewer.Store().RecordCount(), 4);
}

void InfoMenuTest::exitClosesBothWindows() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    QPointer<kelvra::AboutWindow> about = ShowAboutWindow(viewer);
    QVERIFY(about && about->isVisible());

    // Queued with a zero delay so that Exit fires inside exec() below. Triggered earlier, it would
    // find no running event loop to end.
    QTimer::singleShot(0, viewer.Find<QAction>(QStringLiteral("MenuFileExit")), &QAction::trigger);
    // Should Exit not end the event loop, this timer does, and the test fails.
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    // A normal end returns 0, while the guard's exit(1) makes this comparison fail after 5 seconds
    // instead of hanging.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!timedOut);
    QVERIFY(!viewer.Window().isVisible());
    // The null test comes first, as the window may already have been deleted.
    QVERIFY(about.isNull() || !about->isVisible());
}

void InfoMenuTest::escapeClosesTheAboutWindowOnly() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    QPointer<kelvra::AboutWindow> about = ShowAboutWindow(viewer);
    QVERIFY(about);
    // Activation is up to the window system and takes time, so the key is sent only once the
    // window is active.
    QVERIFY(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_Escape);
    QTRY_VERIFY(about.isNull() || !about->isVisible());
    QVERIFY(viewer.Window().isVisible());
    // Escape in the main window closes nothing.
    viewer.Window().activateWindow();
    // Focus has to come back to the main window first, so that Escape is tried on it as the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&viewer.Window()));
    QTest::keyClick(&viewer.Window(), Qt::Key_Escape);
    QVERIFY(viewer.Window().isVisible());
}

QTEST_MAIN(InfoMenuTest)
#include "test_info_menu.moc"
