// The screenshot command of the "S" button: the BMP of the client area without "S" and "B",
// named after the input file in the picture folder, the status texts, the converter's exact
// arguments (through a stand-in converter on PATH), and what happens without an input file,
// without a converter and without a writable picture folder.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "kelvra/record_store.h"
#include "main_window.h"
#include "qt_viewer_platform.h"
#include "screenshot_command.h"
#include "viewer_harness.h"

using kelvra::test::DumpBuilder;
using kelvra::test::ViewerHarness;

namespace {

// conf.ini naming `folder` (with a separator at its end) as the picture folder.
QByteArray PictureFolderSettings(const QString& folder) {
    return "IMAGE_PATH=" + QFile::encodeName(folder) + "/\r\n";
}

QStringList StatusTextsDuring(QLineEdit* status, const std::function<void()>& work) {
    QStringList texts;
    const QMetaObject::Connection watch = QObject::connect(
        status, &QLineEdit::textChanged, [&texts](const QString& text) { texts << text; });
    work();
    QObject::disconnect(watch);
    return texts;
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Puts a stand-in `nconvert` first on PATH for as long as it lives: a shell script that writes
// each of its arguments on a line of its own into `argumentsFile`.
class FakeConverterOnPath {
  public:
    FakeConverterOnPath() : oldPath_(qgetenv("PATH")) {
        const QString script = folder_.filePath(QStringLiteral("nconvert"));
        QFile file(script);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(
                "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + oldPath_);
    }
    ~FakeConverterOnPath() { qputenv("PATH", oldPath_); }

    // The arguments the converter was started with, once it has written them.
    QStringList Arguments() const {
        QFile file(folder_.filePath(QStringLiteral("nconvert.args")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

  private:
    QTemporaryDir folder_;
    QByteArray oldPath_;
};

}  // namespace

class ScreenshotCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void savesBmpOfClientAreaAndStartsConverter();
    void pictureLeavesOutButtonAndCheckBox();
    void realConverterGetsPathAsOneArgument();
    void missingConverterShowsMessageOnce();
    void noInputFileSavesNothing();
    void unwritablePictureFolder();
    void buttonHiddenBySettingsStaysHidden();
};

void ScreenshotCommandTest::savesBmpOfClientAreaAndStartsConverter() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::HighFreqProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(12, QStringLiteral("pass.2017.sql"));

    auto* button = viewer.Find<QPushButton>(QStringLiteral("Command1"));
    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    const QStringList texts =
        StatusTextsDuring(status, [&] { QTest::mouseClick(button, Qt::LeftButton); });

    const QString bmp = pictures.path() + QStringLiteral("/pass.2017.bmp");
    const QString png = pictures.path() + QStringLiteral("/pass.2017.png");
    QCOMPARE(texts, QStringList({bmp + " saved", png + " converted and saved"}));
    QCOMPARE(FilesIn(pictures.path()), QStringList{"pass.2017.bmp"});
    QImageReader reader(bmp);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QCOMPARE(reader.size(), viewer.Window().ClientArea()->size());
    QCOMPARE(reader.size(), QSize(688, 701));

    const auto& starts = viewer.Platform().Starts;
    QCOMPARE(starts.size(), std::size_t{1});
    QCOMPARE(starts.front().Program, QStringLiteral("nconvert"));
    QCOMPARE(starts.front().Arguments, QStringList({"-out", "png", "-transpcolor", "240", "240",
                                                    "240", "-colors", "256", "-quiet", "-D", bmp}));
    QVERIFY(viewer.Platform().Messages.empty());
    QVERIFY(button->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

void ScreenshotCommandTest::pictureLeavesOutButtonAndCheckBox() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    QWidget* client = viewer.Window().ClientArea();
    auto* button = viewer.Find<QPushButton>(QStringLiteral("Command1"));
    auto* check = viewer.Find<QCheckBox>(QStringLiteral("Check1"));

    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    const QString statusBefore = status->text();
    const QImage withControls = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The button has the focus, as after a click; hiding it must not hand the focus on to the
    // status line, which would show its text selected in the picture.
    viewer.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&viewer.Window()));
    button->setFocus(Qt::MouseFocusReason);
    QVERIFY(button->hasFocus());
    viewer.Window().Screenshot().Run();
    const QImage saved(pictures.path() + QStringLiteral("/dump.bmp"));
    QVERIFY(!saved.isNull());
    QVERIFY(button->hasFocus());

    // The window as it was when the picture was taken, without the two controls.
    status->setText(statusBefore);
    button->clearFocus();
    button->hide();
    check->hide();
    const QImage withoutControls = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->show();
    check->show();
    QVERIFY(withControls != withoutControls);
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), withoutControls);
}

void ScreenshotCommandTest::realConverterGetsPathAsOneArgument() {
    FakeConverterOnPath converter;
    // Blanks and shell characters in the picture folder reach the converter untouched.
    QTemporaryDir root;
    const QString pictures = root.path() + QStringLiteral("/my pics; $(echo x) & 'q'");
    QVERIFY(QDir().mkpath(pictures));
    QTemporaryDir program;
    QFile settings(program.filePath(QStringLiteral("conf.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(PictureFolderSettings(pictures));
    settings.close();

    const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
    kelvra::RecordStore store(profile);
    kelvra::QtViewerPlatform platform;
    kelvra::MainWindow window(profile, store, platform, program.path(), QStringLiteral("."));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString input = root.filePath(QStringLiteral("eps dump.sql"));
    QVERIFY(DumpBuilder(profile).AddRecords(4).WriteTo(input));
    window.LoadFile(input);

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    const QString bmp = pictures + QStringLiteral("/eps dump.bmp");
    QTRY_COMPARE(converter.Arguments(),
                 QStringList({"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256",
                              "-quiet", "-D", bmp}));
    QVERIFY(QFile::exists(bmp));
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Text4"))->text(),
             pictures + QStringLiteral("/eps dump.png converted and saved"));
}

void ScreenshotCommandTest::missingConverterShowsMessageOnce() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    viewer.Platform().ProcessesStart = false;

    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    const QString bmp = pictures.path() + QStringLiteral("/eps.bmp");
    for (int shot = 1; shot <= 2; ++shot) {
        const QStringList texts =
            StatusTextsDuring(status, [&] { viewer.Window().Screenshot().Run(); });
        // Each screenshot: one message, the BMP kept, the status left at "saved".
        const auto& messages = viewer.Platform().Messages;
        QCOMPARE(messages.size(), std::size_t(shot));
        QCOMPARE(messages.back().Text, QStringLiteral("nconvert.exe not found"));
        QCOMPARE(messages.back().Title, QStringLiteral("Error"));
        QCOMPARE(messages.back().Icon, kelvra::ViewerPlatform::MessageIcon::Information);
        QCOMPARE(status->text(), bmp + QStringLiteral(" saved"));
        QVERIFY(QFile::exists(bmp));
        QVERIFY(viewer.Find<QPushButton>(QStringLiteral("Command1"))->isVisible());
        QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
        if (shot == 2) QCOMPARE(texts, QStringList());  // the same text again changes nothing
    }
}

void ScreenshotCommandTest::noInputFileSavesNothing() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    QTest::mouseClick(viewer.Find<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(),
             QStringLiteral("no input file"));
    QCOMPARE(FilesIn(pictures.path()), QStringList());
    QVERIFY(viewer.Platform().Starts.empty());
    QVERIFY(viewer.Find<QPushButton>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

void ScreenshotCommandTest::unwritablePictureFolder() {
    QTemporaryDir root;
    const QString missing = root.path() + QStringLiteral("/no such folder");
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."), PictureFolderSettings(missing));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    viewer.Window().Screenshot().Run();

    const QString status = viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text();
    const QString prefix = missing + QStringLiteral("/eps.bmp could not be written: ");
    QVERIFY2(status.startsWith(prefix), qPrintable(status));
    QVERIFY2(status.size() > prefix.size(), "the reason is named");
    QVERIFY(!QDir(missing).exists());
    QVERIFY(viewer.Platform().Starts.empty());
    QVERIFY(viewer.Platform().Messages.empty());
    QVERIFY(viewer.Find<QPushButton>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

void ScreenshotCommandTest::buttonHiddenBySettingsStaysHidden() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()) + "SCREENSHOT=NO\r\n");
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    viewer.Window().Screenshot().Run();
    QVERIFY(QFile::exists(pictures.path() + QStringLiteral("/eps.bmp")));
    QVERIFY(!viewer.Find<QPushButton>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

QTEST_MAIN(ScreenshotCommandTest)
#include "test_screenshot_command.moc"
