// The screenshot command of the "S" button: the BMP of the client area without "S" and "B",
// named after the input file in the picture folder, the status texts, the converter's exact
// arguments (through a stand-in converter on PATH), the PNG the viewer makes itself without a
// converter, and what happens without an input file, with a converter that can't start, with
// a symlink at the picture path and when the picture can't be written. What the converter's
// end makes the status line say is in test_screenshot_converter.cpp.
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <csignal>

#include "app/main_window.h"
#include "converter_on_path.h"
#include "kelvra/record_store.h"
#include "platform/qt_viewer_platform.h"
#include "screenshot/screenshot_command.h"
#include "screenshot/screenshot_paths.h"
#include "viewer_harness.h"
#include "widgets/status_line.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::ConverterOnPath;
using kelvra::test::DumpBuilder;
using kelvra::test::OpenFile;
using kelvra::test::StatusLineOf;
using kelvra::test::TakeScreenshot;
using kelvra::test::ViewerHarness;

namespace {

// conf.ini naming `folder` (with a separator at its end) as the picture folder.
QByteArray PictureFolderSettings(const QString& folder) {
    // The path is encoded as the file system wants it. The line ends with its own CRLF, so a
    // caller can append a further setting, as buttonHiddenBySettingsStaysHidden does.
    return "IMAGE_PATH=" + QFile::encodeName(folder) + "/\r\n";
}

// Collects the status texts in the order they appear while `work` runs. QLineEdit emits
// textChanged only when the text differs, so setting the same text again adds nothing to the list.
// What comes after `work` has returned, such as a converter's result, isn't recorded.
QStringList StatusTextsDuring(QLineEdit* status, const std::function<void()>& work) {
    QStringList texts;
    const QMetaObject::Connection watch = QObject::connect(
        status, &QLineEdit::textChanged, [&texts](const QString& text) { texts << text; });
    work();
    // The lambda holds a reference to the local list, so the connection must end before this
    // function returns.
    QObject::disconnect(watch);
    return texts;
}

// Names only, sorted, so they can be compared with a literal list. QDir::System also lists
// dangling symlinks. A folder that doesn't exist gives an empty list.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// A file that can't be opened reads as empty, the same as an empty file. Symlinks are followed.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or replaces its content; false when it can't be opened or takes fewer bytes
// than given.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The chunk types of a PNG file, in order; empty when it is no PNG.
QList<QByteArray> PngChunks(const QByteArray& png, char* colourType) {
    QList<QByteArray> chunks;
    // `*colourType` is written only when an IHDR chunk is met, so the caller must set a start
    // value.
    if (!png.startsWith("\x89PNG\r\n\x1a\n")) return chunks;
    // The signature takes up the first 8 bytes, so the first chunk starts at offset 8.
    qsizetype at = 8;
    // A chunk starts with 4 bytes of length and 4 of type; with fewer than 8 bytes left there is
    // no further chunk to read.
    while (at + 8 <= png.size()) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // The IHDR data starts 8 bytes into the chunk with width (4), height (4) and bit depth
        // (1), so the colour type is data byte 9. With the chunk at offset 8 that is file offset
        // 25.
        if (type == "IHDR") *colourType = png.at(at + 8 + 9);
        chunks << type;
        // The length counts the data alone; length field, type and CRC add 4 bytes each. An IHDR
        // of 13 data bytes at offset 8 puts the next chunk at 8 + 12 + 13 = 33.
        at += 12 + static_cast<qsizetype>(length);
    }
    return chunks;
}

}  // namespace

// The slots share no members: each builds its own temporary folders and viewer, so one can run
// alone or in any order. A slot ending in _data fills the table of rows for the slot of the same
// name. In the window, "Command1" is the screenshot button, "Check1" the check box left out of the
// picture and "Text4" the status line.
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
    void withoutConverterMakesPalettePngItself();
    void symlinkAtPicturePathIsReplacedNotFollowed_data();
    void symlinkAtPicturePathIsReplacedNotFollowed();
    void failedWriteNamesReasonAndKeepsEarlierPicture_data();
    void failedWriteNamesReasonAndKeepsEarlierPicture();
    void failedWriteKeepsReasonWholeInNarrowLine();
};

// Follows one screenshot from the click to the converter's end. The fake program does its work
// only after the click has been handled, so the checks right after the click see the BMP alone,
// and the later ones see the PNG too.
void ScreenshotCommandTest::savesBmpOfClientAreaAndStartsConverter() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::HighFreqProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    // The name has two dots on purpose: only the last suffix may be replaced, giving pass.2017.bmp
    // and not pass.bmp.
    viewer.LoadRecords(12, QStringLiteral("pass.2017.sql"));

    // The converter makes the PNG from the BMP, after the command has returned.
    viewer.Platform().Program.Work = [](const QStringList& arguments) {
        // The BMP is the last argument. A plain copy of it will do as the PNG here, because the
        // test goes by the file's name and the status text and never decodes it.
        QFile::copy(arguments.last(), kelvra::PngPath(arguments.last()));
    };
    auto* button = viewer.Find<QPushButton>(QStringLiteral("Command1"));
    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    const QStringList texts =
        StatusTextsDuring(status, [&] { QTest::mouseClick(button, Qt::LeftButton); });

    const QString bmp = pictures.path() + QStringLiteral("/pass.2017.bmp");
    const QString png = pictures.path() + QStringLiteral("/pass.2017.png");
    // One text only: the result of the conversion must not be claimed before the converter has
    // ended.
    QCOMPARE(texts, QStringList{bmp + " saved"});
    QCOMPARE(FilesIn(pictures.path()), QStringList{"pass.2017.bmp"});
    // QTRY_COMPARE runs the event loop while it waits, which lets the fake converter finish.
    QTRY_COMPARE(status->text(), png + " converted and saved");
    QCOMPARE(FilesIn(pictures.path()), QStringList({"pass.2017.bmp", "pass.2017.png"}));
    QImageReader reader(bmp);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QCOMPARE(reader.size(), ClientAreaOf(viewer.Window())->size());
    // Pins the size in pixels as well, so a change of the window's layout shows up here and not
    // just as two sizes that changed together.
    QCOMPARE(reader.size(), QSize(688, 701));

    const auto& starts = viewer.Platform().Starts;
    QCOMPARE(starts.size(), std::size_t{1});
    QCOMPARE(starts.front().Program, QStringLiteral("nconvert"));
    // The three 240s are the red, green and blue of the window's grey, which becomes transparent
    // in the PNG. The BMP's path comes last and is one argument.
    QCOMPARE(starts.front().Arguments, QStringList({"-out", "png", "-transpcolor", "240", "240",
                                                    "240", "-colors", "256", "-quiet", "-D", bmp}));
    QVERIFY(starts.front().Limit == std::chrono::seconds(30));
    QVERIFY(viewer.Platform().Messages.empty());
    QVERIFY(button->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

// Compares the saved BMP pixel by pixel with a grab of the same client area in which the test
// itself has hidden the two controls. The window must look as it did at the time of the
// screenshot, so the status text and the focus are put back in order first.
void ScreenshotCommandTest::pictureLeavesOutButtonAndCheckBox() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(30);
    QWidget* client = ClientAreaOf(viewer.Window());
    auto* button = viewer.Find<QPushButton>(QStringLiteral("Command1"));
    auto* check = viewer.Find<QCheckBox>(QStringLiteral("Check1"));

    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    // The command changes the status line after taking the picture, so the earlier text is needed
    // for the comparison grab.
    const QString statusBefore = status->text();
    const QImage withControls = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The button has the focus, as after a click; hiding it must not hand the focus on to the
    // status line, which would show its text selected in the picture.
    viewer.Window().activateWindow();
    // A widget has the focus only in an active window; without this wait the hasFocus() check
    // below could fail.
    QVERIFY(QTest::qWaitForWindowActive(&viewer.Window()));
    button->setFocus(Qt::MouseFocusReason);
    QVERIFY(button->hasFocus());
    TakeScreenshot(viewer.Window());
    // LoadRecords was given no file name here, and its default leads to a picture called dump.bmp.
    const QImage saved(pictures.path() + QStringLiteral("/dump.bmp"));
    QVERIFY(!saved.isNull());
    // Hiding a widget takes its focus away, so the command has to give it back to the button.
    QVERIFY(button->hasFocus());

    // The window as it was when the picture was taken, without the two controls.
    status->setText(statusBefore);
    // The focus is dropped before the button is hidden; otherwise Qt would pass it to another
    // widget, which could be drawn differently in this grab.
    button->clearFocus();
    button->hide();
    check->hide();
    const QImage withoutControls = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    button->show();
    check->show();
    // Proves that the controls do show in a normal grab. Without it the last comparison would also
    // pass if they had never been visible.
    QVERIFY(withControls != withoutControls);
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), withoutControls);
}

// Runs the whole path without the harness: settings file, window, real platform and a real
// process. The converter records the arguments it was given, which shows that the path was neither
// split nor expanded on the way.
void ScreenshotCommandTest::realConverterGetsPathAsOneArgument() {
    ConverterOnPath converter;
    // Blanks and shell characters in the picture folder reach the converter untouched.
    QTemporaryDir root;
    const QString pictures = root.path() + QStringLiteral("/my pics; $(echo x) & 'q'");
    QVERIFY(QDir().mkpath(pictures));
    QTemporaryDir program;
    QFile settings(program.filePath(QStringLiteral("conf.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(PictureFolderSettings(pictures));
    // Closing writes out the buffered line; the file must be complete before the window is built
    // with this program folder.
    settings.close();

    const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
    kelvra::RecordStore store(profile);
    kelvra::QtViewerPlatform platform;
    // Declared after the store and the platform it is given, so it is destroyed before them.
    kelvra::MainWindow window(profile, store, platform, program.path(), QStringLiteral("."));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString input = root.filePath(QStringLiteral("eps dump.sql"));
    QVERIFY(DumpBuilder(profile).AddRecords(4).WriteTo(input));
    OpenFile(window, input);

    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    const QString bmp = pictures + QStringLiteral("/eps dump.bmp");
    // The converter runs as a process of its own, so its arguments turn up some time after the
    // click.
    QTRY_COMPARE(converter.Arguments(),
                 QStringList({"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256",
                              "-quiet", "-D", bmp}));
    QVERIFY(QFile::exists(bmp));
    QTRY_COMPARE(window.findChild<QLineEdit*>(QStringLiteral("Text4"))->text(),
                 pictures + QStringLiteral("/eps dump.png converted and saved"));
    // The PNG must load as an image of the same size as the client area; a file that is merely
    // there wouldn't be enough.
    QCOMPARE(QImage(pictures + QStringLiteral("/eps dump.png")).size(),
             ClientAreaOf(window)->size());
}

// The converter is found but fails to start. That is a different case from an empty
// ProgramsOnPath, where the viewer makes the PNG itself and shows no message.
void ScreenshotCommandTest::missingConverterShowsMessageOnce() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    viewer.Platform().ProcessesStart = false;

    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    const QString bmp = pictures.path() + QStringLiteral("/eps.bmp");
    // The second round shows that the message comes once per screenshot and not once per session:
    // the count must equal `shot`, 1 and then 2.
    for (int shot = 1; shot <= 2; ++shot) {
        const QStringList texts =
            StatusTextsDuring(status, [&] { TakeScreenshot(viewer.Window()); });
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

// No records are loaded, so there is no file to name the picture after: the click must leave the
// folder empty and start no program.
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

// The picture folder doesn't exist, and the command must report that and not create it. Only the
// presence of a reason is checked here; the exact wording is compared in
// failedWriteNamesReasonAndKeepsEarlierPicture.
void ScreenshotCommandTest::unwritablePictureFolder() {
    QTemporaryDir root;
    const QString missing = root.path() + QStringLiteral("/no such folder");
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."), PictureFolderSettings(missing));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    TakeScreenshot(viewer.Window());

    const QString status = viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text();
    const QString prefix = missing + QStringLiteral("/eps.bmp could not be written: ");
    QVERIFY2(status.startsWith(prefix), qPrintable(status));
    QVERIFY2(status.size() > prefix.size(), "the reason is named");
    QVERIFY(!QDir(missing).exists());
    // With no BMP there is nothing to convert, so the converter must not be started.
    QVERIFY(viewer.Platform().Starts.empty());
    QVERIFY(viewer.Platform().Messages.empty());
    QVERIFY(viewer.Find<QPushButton>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

// The command hides the controls for the picture and shows them again. It has to restore the
// earlier state and not simply show both: a button hidden by SCREENSHOT=NO stays hidden, while the
// check box comes back.
void ScreenshotCommandTest::buttonHiddenBySettingsStaysHidden() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()) + "SCREENSHOT=NO\r\n");
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    TakeScreenshot(viewer.Window());
    QVERIFY(QFile::exists(pictures.path() + QStringLiteral("/eps.bmp")));
    QVERIFY(!viewer.Find<QPushButton>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

// With no converter on the path the viewer reduces the picture to a palette itself. The test
// checks the file's chunks first, then the decoded picture against the BMP, pixel by pixel.
void ScreenshotCommandTest::withoutConverterMakesPalettePngItself() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::HighFreqProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    viewer.Platform().ProgramsOnPath.clear();
    QVERIFY(viewer.Show());
    viewer.LoadRecords(40, QStringLiteral("hf.sql"));

    auto* status = viewer.Find<QLineEdit>(QStringLiteral("Text4"));
    const QStringList texts = StatusTextsDuring(status, [&] { TakeScreenshot(viewer.Window()); });
    const QString bmp = pictures.path() + QStringLiteral("/hf.bmp");
    const QString png = pictures.path() + QStringLiteral("/hf.png");
    // Both texts arrive during the call: without a converter the PNG is finished before the
    // command returns, so no waiting is needed.
    QCOMPARE(texts, QStringList({bmp + " saved", png + " converted and saved"}));
    QVERIFY(viewer.Platform().Starts.empty());
    QVERIFY(viewer.Platform().Messages.empty());
    QCOMPARE(FilesIn(pictures.path()), QStringList({"hf.bmp", "hf.png"}));

    // A palette PNG (colour type 3) with a transparency chunk, as the converter writes it.
    char colourType = 0;
    const QList<QByteArray> chunks = PngChunks(ReadBytes(png), &colourType);
    QCOMPARE(int(colourType), 3);
    QVERIFY(chunks.contains("PLTE"));
    QVERIFY(chunks.contains("tRNS"));

    const QImage picture = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    const QImage copy(png);
    // Qt loads a palette PNG as Indexed8, which gives access to the colour table checked below.
    QCOMPARE(copy.format(), QImage::Format_Indexed8);
    QCOMPARE(copy.size(), picture.size());
    QVERIFY(copy.colorCount() <= 256);
    // Only the window's grey is transparent, and it is fully so.
    const QList<QRgb> palette = copy.colorTable();
    QCOMPARE(std::count_if(palette.begin(), palette.end(), [](QRgb c) { return qAlpha(c) != 255; }),
             1);
    QVERIFY(palette.contains(qRgba(240, 240, 240, 0)));

    int greyPixels = 0;
    int largestError = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb shown = picture.pixel(x, y);
            const QRgb copied = copy.pixel(x, y);
            // The mask drops the alpha byte, leaving red, green and blue; 0xF0F0F0 is 240, 240,
            // 240.
            const bool grey = (shown & 0xFFFFFF) == 0xF0F0F0;
            greyPixels += grey ? 1 : 0;
            // Fails in both directions: a grey pixel that isn't transparent, and a pixel of
            // another colour that is.
            if (grey != (qAlpha(copied) == 0)) {
                QFAIL(qPrintable(
                    QStringLiteral("pixel %1,%2: transparent only where grey").arg(x).arg(y)));
            }
            // A transparent pixel's colour doesn't show, so it is left out of the colour error.
            if (grey) continue;
            // The error is the largest difference in a single channel. A red of 200 copied as 190
            // counts as 10, whatever green and blue do.
            largestError = std::max({largestError, std::abs(qRed(shown) - qRed(copied)),
                                     std::abs(qGreen(shown) - qGreen(copied)),
                                     std::abs(qBlue(shown) - qBlue(copied))});
        }
    }
    // Makes sure the transparency check met a real share of grey pixels. For an area of 688 by 701
    // that means more than 48228 of 482288.
    QVERIFY(greyPixels > picture.width() * picture.height() / 10);  // the window's background
    // Fitting the colours into 256 entries may shift a channel by up to 16 of its 255 steps.
    QVERIFY2(largestError <= 16, qPrintable(QString::number(largestError)));
}

void ScreenshotCommandTest::symlinkAtPicturePathIsReplacedNotFollowed_data() {
    QTest::addColumn<QString>("linkName");
    QTest::newRow("BMP") << "eps.bmp";
    QTest::newRow("PNG made without a converter") << "eps.png";
}

// The link stands at the path the viewer is about to write and points to a file in another folder.
// Writing through it would destroy that file, so the link itself has to give way to a new regular
// file.
void ScreenshotCommandTest::symlinkAtPicturePathIsReplacedNotFollowed() {
    QFETCH(QString, linkName);
    QTemporaryDir pictures;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious.txt"));
    QVERIFY(WriteBytes(target, "not a picture\n"));
    const QString link = pictures.filePath(linkName);
    QVERIFY(QFile::link(target, link));

    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    // Without a converter the viewer writes both the BMP and the PNG, so both rows test its own
    // writing.
    viewer.Platform().ProgramsOnPath.clear();
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    TakeScreenshot(viewer.Window());

    QCOMPARE(ReadBytes(target), QByteArray("not a picture\n"));
    const QFileInfo written(link);
    // isFile() follows links and would also be true for a link to a file, so the link is ruled out
    // first.
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QVERIFY(!QImage(link).isNull());
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(),
             pictures.filePath(QStringLiteral("eps.png")) + QStringLiteral(" converted and saved"));
}

namespace {

// Each value stands for one row of the test below and leads to its own system error, whose text
// the status line must show.
enum class WriteFailure { MissingFolder, FolderIsAFile, FileSizeLimit, FullDisk, ReadOnlyFolder };

// Makes `folder` fail as `failure` says for as long as it lives; Skip() names why it can't.
class FailingFolder {
  public:
    // Sets the failure up at once, except for ReadOnlyFolder: there the folder must stay writable
    // until the earlier picture is in it, and Seal() takes the permission away. The object has to
    // outlive the screenshot and be destroyed before the temporary folder around it.
    FailingFolder(WriteFailure failure, const QString& folder)
        : failure_(failure), folder_(folder) {
        switch (failure) {
            case WriteFailure::MissingFolder:
                QDir(folder).removeRecursively();
                break;
            case WriteFailure::FolderIsAFile:
                QDir(folder).removeRecursively();
                WriteBytes(folder, "a file where the folder should be\n");
                break;
            case WriteFailure::FileSizeLimit:
                // Any file grown past 64 KB fails with EFBIG instead of killing the process.
                getrlimit(RLIMIT_FSIZE, &oldLimit_);
                // By default SIGXFSZ ends the process. With the signal ignored, the write returns
                // an error that the viewer can report.
                oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
                {
                    // Only the soft limit is lowered. The hard limit stays as it was, so the
                    // destructor may raise the soft one again without privileges. The limit holds
                    // for the whole process, not just for this folder.
                    rlimit limit = oldLimit_;
                    limit.rlim_cur = 64 * 1024;
                    setrlimit(RLIMIT_FSIZE, &limit);
                }
                break;
            case WriteFailure::FullDisk:
                // A small file system is mounted over the folder and hides what was in it. The
                // earlier picture of 4096 bytes still fits into its 64 kB.
                if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") !=
                    0) {
                    skip_ = QStringLiteral("no tmpfs can be mounted here (needs root)");
                }
                // Remembers a successful mount only, so the destructor never unmounts something it
                // didn't mount.
                mounted_ = skip_.isEmpty();
                break;
            case WriteFailure::ReadOnlyFolder:
                // Permission bits don't stop root, so the write would succeed and the row would
                // prove nothing.
                if (geteuid() == 0) skip_ = QStringLiteral("root may write in any folder");
                break;
        }
    }
    // Called once the earlier picture is in place.
    void Seal() {
        if (failure_ == WriteFailure::ReadOnlyFolder) {
            // Read and execute remain, so the folder can still be listed and its picture read, but
            // no file can be created, renamed or removed in it.
            QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    // Undoes the set-up in the same process, so that later rows and the removal of the temporary
    // folder work normally.
    ~FailingFolder() {
        if (failure_ == WriteFailure::FileSizeLimit) {
            // The limit goes back up before the signal's handler returns, so no write in between
            // can end the process.
            setrlimit(RLIMIT_FSIZE, &oldLimit_);
            std::signal(SIGXFSZ, oldHandler_);
        }
        if (failure_ == WriteFailure::ReadOnlyFolder) {
            // QTemporaryDir can't empty a folder without write permission.
            QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // MNT_DETACH takes the mount out of the tree at once, even if something in it is still
        // open.
        if (mounted_) umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    // A copy would restore the limit and unmount the folder a second time.
    FailingFolder(const FailingFolder&) = delete;
    FailingFolder& operator=(const FailingFolder&) = delete;

    const QString& Skip() const { return skip_; }

  private:
    WriteFailure failure_;
    QString folder_;
    QString skip_;
    bool mounted_ = false;
    rlimit oldLimit_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace

// Lets the enum be a column type in QTest's tables. The macro has to stand at global scope, hence
// after the namespace is closed.
Q_DECLARE_METATYPE(WriteFailure)

void ScreenshotCommandTest::failedWriteNamesReasonAndKeepsEarlierPicture_data() {
    QTest::addColumn<WriteFailure>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << WriteFailure::MissingFolder << "No such file or directory";
    QTest::newRow("folder is a file") << WriteFailure::FolderIsAFile << "Not a directory";
    QTest::newRow("file size limit") << WriteFailure::FileSizeLimit << "File too large";
    QTest::newRow("full disk") << WriteFailure::FullDisk << "No space left on device";
    QTest::newRow("read-only folder") << WriteFailure::ReadOnlyFolder << "Permission denied";
}

// The viewer is built and the records are loaded before the failure is set up, so that the size
// limit or the missing folder affects the screenshot alone.
void ScreenshotCommandTest::failedWriteNamesReasonAndKeepsEarlierPicture() {
    QFETCH(WriteFailure, failure);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const QString pictures = root.filePath(QStringLiteral("pictures"));
    QVERIFY(QDir().mkpath(pictures));
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));

    FailingFolder failing(failure, pictures);
    if (!failing.Skip().isEmpty()) QSKIP(qPrintable(failing.Skip()));
    const QString bmp = pictures + QStringLiteral("/eps.bmp");
    const QByteArray earlier(4096, 'e');
    // False for the missing folder and for the file in its place; those rows have no earlier
    // picture to keep.
    const bool hasEarlier = QFileInfo(pictures).isDir();
    if (hasEarlier) QVERIFY(WriteBytes(bmp, earlier));
    // From here on the read-only folder refuses writes; the earlier picture had to be written
    // before.
    failing.Seal();
    const QStringList before = FilesIn(pictures);

    TakeScreenshot(viewer.Window());

    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(),
             bmp + QStringLiteral(" could not be written: ") + reason);
    // A failed write must leave the old picture byte for byte, so the new one can't be written
    // straight over it.
    if (hasEarlier) QCOMPARE(ReadBytes(bmp), earlier);
    QCOMPARE(FilesIn(pictures), before);  // no half-written file left behind
    QVERIFY(viewer.Platform().Starts.empty());
    QVERIFY(viewer.Platform().Messages.empty());
    QVERIFY(viewer.Find<QPushButton>(QStringLiteral("Command1"))->isVisible());
    QVERIFY(viewer.Find<QCheckBox>(QStringLiteral("Check1"))->isVisible());
}

// The status line holds the whole message but shows a shortened one when it is too narrow. The
// shortening must fall on the folders, since the end of the text says what went wrong.
void ScreenshotCommandTest::failedWriteKeepsReasonWholeInNarrowLine() {
    QTemporaryDir root;
    const QString missing = root.path() +
                            QStringLiteral("/the ground station's picture folder/second antenna") +
                            QStringLiteral("/passes of august/not made yet");
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."), PictureFolderSettings(missing));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    const QString ending =
        QStringLiteral("/eps.bmp could not be written: No such file or directory");
    // Room for the file name, the reason and a little of the folders.
    kelvra::StatusLine* status = StatusLineOf(viewer.Window());
    // The 80 extra pixels are far less than the folder names need, so something has to be cut.
    status->resize(QFontMetrics(status->font()).horizontalAdvance(ending) + 80, status->height());
    TakeScreenshot(viewer.Window());

    // text() keeps the full path; only ShownText() is shortened.
    QCOMPARE(status->text(), missing + ending);
    // The folders give way; the file name and the reason stay whole.
    const QString shown = status->ShownText();
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.endsWith(ending), qPrintable(shown));
    // The beginning stays too, so the cut lies inside the folders. Under /tmp the shown text must
    // start with "/t".
    QVERIFY2(shown.startsWith(root.path().left(2)), qPrintable(shown));
}

// Supplies a main() that creates the application object the widgets need. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ScreenshotCommandTest)
#include "test_screenshot_command.moc"
