// The screenshot on a screen that scales the window by 2 (QT_SCALE_FACTOR=2): the BMP holds the
// window's device pixels, pixel for pixel what the screen shows, not the unscaled size.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::TakeScreenshot;
using kelvra::test::ViewerHarness;

class ScreenshotScaledTest : public QObject {
    Q_OBJECT

  private slots:
    void bmpHoldsDevicePixels();
};

void ScreenshotScaledTest::bmpHoldsDevicePixels() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::AdcsProfile(), QStringLiteral("."),
                         "IMAGE_PATH=" + QFile::encodeName(pictures.path()) + "/\r\n");
    viewer.Platform().ProgramsOnPath.clear();
    QVERIFY(viewer.Show());
    QCOMPARE(viewer.Window().devicePixelRatio(), 2.0);
    viewer.LoadRecords(20, QStringLiteral("adcs.sql"));
    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    const QString statusWhenTaken = status->text();
    TakeScreenshot(viewer.Window());

    QWidget* client = ClientAreaOf(viewer.Window());
    const QImage saved(pictures.filePath(QStringLiteral("adcs.bmp")));
    QCOMPARE(saved.size(), client->size() * 2);
    QCOMPARE(QImage(pictures.filePath(QStringLiteral("adcs.png"))).size(), client->size() * 2);

    // What the screen showed at that moment: the client area in device pixels, without S and B.
    status->setText(statusWhenTaken);
    auto* button = viewer.Find<QPushButton>(QStringLiteral("Command1"));
    auto* check = viewer.Find<QCheckBox>(QStringLiteral("Check1"));
    button->hide();
    check->hide();
    QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    shown.setDevicePixelRatio(1.0);  // a file has pixels, no ratio
    QCOMPARE(shown.size(), saved.size());
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), shown);
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    ScreenshotScaledTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screenshot_scaled.moc"
