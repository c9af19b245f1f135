// What the status line says once the screenshot's converter has ended: the PNG converted and
// saved only when the converter exited with 0 and made a PNG no older than the BMP, otherwise
// why not. An earlier PNG is removed first; a converter that hangs is given up after the time
// limit; a new screenshot or closing the window ends it unheard. Scripted through the fake
// desktop, and with real processes: a stand-in nconvert on PATH started through QProcess.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <chrono>
#include <functional>
#include <random>

#include "app/main_window.h"
#include "chart/field_chart.h"
#include "converter_on_path.h"
#include "kelvra/record_store.h"
#include "platform/qt_viewer_platform.h"
#include "screenshot/converter_report.h"
#include "screenshot/screenshot_command.h"
#include "screenshot/screenshot_paths.h"
#include "viewer_harness.h"
#include "widgets/status_line.h"
#include "window_parts.h"

using kelvra::test::ClientAreaOf;
using kelvra::test::ConverterOnPath;
using kelvra::test::DumpBuilder;
using kelvra::test::FakeProgramRun;
using kelvra::test::LoaderOf;
using kelvra::test::OpenFile;
using kelvra::test::StatusLineOf;
using kelvra::test::TakeScreenshot;
using kelvra::test::ViewerHarness;
using namespace std::chrono_literals;
using Script = FakeProgramRun::Script;

// Lets the enum be a column type in QTest's tables; it has to come before the first use in
// addColumn and QFETCH.
Q_DECLARE_METATYPE(Script::Ending)

namespace {

// The slash is added here, so `folder` is passed without one: "/tmp/x" becomes IMAGE_PATH=/tmp/x/.
QByteArray PictureFolderSettings(const QString& folder) {
    return "IMAGE_PATH=" + QFile::encodeName(folder) + "/\r\n";
}

// Lists the changes of the status text made while `work` runs, and nothing later. A converter's
// result that arrives through the event loop afterwards isn't in the list, which is how the tests
// show that Run() doesn't wait.
QStringList StatusTextsDuring(QLineEdit* status, const std::function<void()>& work) {
    QStringList texts;
    const QMetaObject::Connection watch = QObject::connect(
        status, &QLineEdit::textChanged, [&texts](const QString& text) { texts << text; });
    work();
    QObject::disconnect(watch);
    return texts;
}

// Replaces whatever the file held before; false when it can't be opened or not all bytes are
// taken.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A missing file reads as empty, which PidIn relies on while a script hasn't written its file yet.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether anything, a symlink too, stands at `path`.
bool Exists(const QString& path) {
    // lstat looks at the link itself. A check that follows links would call a dangling symlink
    // absent, although it still occupies the path.
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QByteArray RandomBytes(int count) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(20170830);
    QByteArray bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// What a converter makes of its last argument, the BMP.
enum class Made { Nothing, Png, OlderPng, Folder };

// Plays the converter's part: it finds the PNG's path from the BMP's and leaves there what the row
// asks for. QFile::copy doesn't overwrite, so Png and OlderPng need the path to be free.
void Make(Made made, const QStringList& arguments) {
    const QString png = kelvra::PngPath(arguments.last());
    switch (made) {
        case Made::Nothing:
            break;
        case Made::Png:
            QFile::copy(arguments.last(), png);
            break;
        case Made::OlderPng: {
            QFile::copy(arguments.last(), png);
            QFile file(png);
            if (file.open(QIODevice::ReadWrite)) {
                // One hour back makes the PNG clearly older than the BMP just saved, whatever the
                // resolution of the file times.
                file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime);
            }
            break;
        }
        case Made::Folder:
            // Something does stand at the PNG's path then, but it isn't a file.
            QDir().mkdir(png);
            break;
    }
}

// A screenshot command of `viewer`'s window whose converter may run for `limit` only.
std::unique_ptr<kelvra::ScreenshotCommand> CommandWithLimit(kelvra::ViewerPlatform& platform,
                                                            kelvra::MainWindow& window,
                                                            std::chrono::milliseconds limit) {
    // This is a second command beside the window's own, working on the same widgets and folder. It
    // exists to have a short time limit. The callers declare it after the viewer, so it is
    // destroyed first.
    return std::make_unique<kelvra::ScreenshotCommand>(
        platform, *ClientAreaOf(window), *window.Chart().BarsCheck(),
        *window.findChild<QPushButton*>(QStringLiteral("Command1")), *StatusLineOf(window),
        LoaderOf(window), kelvra::PictureFolder{window.ImagePath(), false}, limit);
}

// Whether process `pid` has ended: it is gone, or a zombie no one reaped yet.
bool Ended(pid_t pid) {
    // The line in /proc reads like "123 (sleep) S 1 ...": the state is the letter two places after
    // the closing parenthesis.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No such file means that the process is gone.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    // The last parenthesis is searched for because a program's name may contain one itself.
    const qsizetype afterName = line.lastIndexOf(')');
    // A killed process stays a zombie until its parent collects it, so "Z" counts as ended;
    // waiting for the entry to vanish could take much longer.
    return afterName < 0 || line.mid(afterName + 2, 1) == "Z";
}

// 0 when the file is missing, empty or holds no number, so a caller can wait for a value above 0.
pid_t PidIn(const QString& path) {
    return static_cast<pid_t>(ReadBytes(path).trimmed().toInt());
}

// Sends this process's own standard output and error to a file for as long as it lives: what
// would reach the viewer's terminal.
class CapturedTerminal {
  public:
    // Works on descriptors 1 and 2 and not on the C++ streams, so a process started meanwhile
    // inherits the redirection and its output is caught too. If the temporary file can't be
    // opened, nothing is redirected.
    CapturedTerminal() {
        if (!file_.open()) return;
        // Text still in the buffers belongs to the real terminal and must leave before the
        // descriptors change.
        std::fflush(stdout);
        std::fflush(stderr);
        out_ = ::dup(1);
        err_ = ::dup(2);
        ::dup2(file_.handle(), 1);
        ::dup2(file_.handle(), 2);
    }
    ~CapturedTerminal() { Restore(); }
    CapturedTerminal(const CapturedTerminal&) = delete;
    CapturedTerminal& operator=(const CapturedTerminal&) = delete;

    // Ends the capture for good and returns what came in; output after this call goes to the
    // terminal again.
    QByteArray Text() {
        Restore();
        // The duplicated descriptors share the file's position, which stands after the last byte
        // written, so reading has to go back to the start.
        file_.seek(0);
        return file_.readAll();
    }

  private:
    void Restore() {
        // Makes a second call harmless, such as the destructor's after Text(), and covers the case
        // where nothing was redirected.
        if (out_ < 0) return;
        // Flushed while the descriptors still point to the file, so that buffered text counts as
        // captured and doesn't slip out to the terminal.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(out_, 1);
        ::dup2(err_, 2);
        ::close(out_);
        ::close(err_);
        out_ = err_ = -1;
    }

    QTemporaryFile file_;
    int out_ = -1;
    int err_ = -1;
};

// A viewer on the real desktop whose picture folder is a temporary one, with EPS records loaded
// from "eps.sql".
class RealViewer {
  public:
    // ProgramFolder() runs while window_ is being initialised and writes conf.ini just before the
    // window gets the folder. It uses pictures_ and program_, which therefore have to be declared
    // ahead of window_.
    RealViewer()
        : store_(kelvra::EpsProfile()),
          window_(kelvra::EpsProfile(), store_, platform_, ProgramFolder(), QStringLiteral(".")) {
        window_.show();
        // The result is only kept here; each test checks it through Shown() before it goes on.
        shown_ = QTest::qWaitForWindowExposed(&window_);
        const QString input = data_.filePath(QStringLiteral("eps.sql"));
        DumpBuilder(kelvra::EpsProfile()).AddRecords(4).WriteTo(input);
        OpenFile(window_, input);
    }
    bool Shown() const { return shown_; }
    kelvra::QtViewerPlatform& Platform() { return platform_; }
    kelvra::MainWindow& Window() { return window_; }
    // The picture takes its name from the loaded eps.sql.
    QString Bmp() const { return pictures_.filePath(QStringLiteral("eps.bmp")); }

  private:
    QString ProgramFolder() {
        WriteBytes(program_.filePath(QStringLiteral("conf.ini")),
                   PictureFolderSettings(pictures_.path()));
        return program_.path();
    }

    // The order of these members matters. They are built from top to bottom, so the folders exist
    // before the window needs them, and destroyed from bottom to top, so the window is gone before
    // its store, its platform and the folders.
    QTemporaryDir pictures_;
    QTemporaryDir program_;
    QTemporaryDir data_;
    kelvra::RecordStore store_;
    kelvra::QtViewerPlatform platform_;
    kelvra::MainWindow window_;
    bool shown_ = false;
};

}  // namespace

// At global scope, as the macro requires, and so only after the namespace has ended.
Q_DECLARE_METATYPE(Made)

class ScreenshotConverterTest : public QObject {
    Q_OBJECT

  private slots:
    void statusSaysWhatTheConverterDid_data();
    void statusSaysWhatTheConverterDid();
    void garbageOutputShowsPrintableAndShort();
    void firstOutputLine_data();
    void firstOutputLine();
    void earlierPngIsRemovedFirst_data();
    void earlierPngIsRemovedFirst();
    void newScreenshotEndsEarlierConverterUnheard();
    void closingTheWindowEndsTheConverter();
    void realConverterExitStatusAndGarbage();
    void realConverterIsEnded_data();
    void realConverterIsEnded();
};

// One row for each way a converter can end. The exit status is judged before the PNG: with status
// 2 the PNG counts as not made even though a file is there. With status 0 it's the file that
// decides, and an old one or a folder doesn't count.
void ScreenshotConverterTest::statusSaysWhatTheConverterDid_data() {
    QTest::addColumn<Script::Ending>("ending");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<Made>("made");
    QTest::addColumn<QString>("expected");  // %1 the BMP's path, %2 the PNG's
    const QString notMade = QStringLiteral("%1 saved; the PNG was not made: ");
    using E = Script::Ending;
    QTest::newRow("made the PNG") << E::Exit << 0 << QByteArray() << Made::Png
                                  << "%2 converted and saved";
    QTest::newRow("made the PNG and talked")
        << E::Exit << 0 << QByteArray("nconvert v7.1\n") << Made::Png << "%2 converted and saved";
    QTest::newRow("exit 0, no PNG")
        << E::Exit << 0 << QByteArray() << Made::Nothing << notMade + "it made no new PNG";
    QTest::newRow("exit 0, an old PNG")
        << E::Exit << 0 << QByteArray() << Made::OlderPng << notMade + "it made no new PNG";
    QTest::newRow("exit 0, a folder")
        << E::Exit << 0 << QByteArray() << Made::Folder << notMade + "it made no new PNG";
    // The blank first line is skipped, the tab and the double blank become single blanks, and the
    // usage line is dropped.
    QTest::newRow("exit 1 with a message")
        << E::Exit << 1 << QByteArray("\n  nconvert:\tcan't read  file\nusage: ...\n")
        << Made::Nothing << notMade + "exit status 1 (nconvert: can't read file)";
    QTest::newRow("exit 2 though a PNG was made")
        << E::Exit << 2 << QByteArray() << Made::Png << notMade + "exit status 2";
    QTest::newRow("crashed") << E::Crash << 0 << QByteArray() << Made::Nothing
                             << notMade + "it crashed";
    QTest::newRow("crashed with a word")
        << E::Crash << 0 << QByteArray("Segmentation fault\r\n") << Made::Png
        << notMade + "it crashed (Segmentation fault)";
    // The limit is 200 ms in this test, which the message gives as 0.2 s. What the converter had
    // printed so far is still shown.
    QTest::newRow("no answer") << E::Hang << 0 << QByteArray("working...") << Made::Nothing
                               << notMade + "no answer in 0.2 s (working...)";
    // 200 characters are cut to 79 and an ellipsis, 80 in all.
    QTest::newRow("a long line") << E::Exit << 3 << QByteArray(200, 'x') << Made::Nothing
                                 << notMade + "exit status 3 (" + QString(79, u'x') +
                                        QChar(0x2026) + ')';
}

// Runs one scripted converter under a limit of 200 ms and checks the status line twice: right
// after Run(), when only the BMP may be reported, and again once the converter has ended or been
// given up.
void ScreenshotConverterTest::statusSaysWhatTheConverterDid() {
    QFETCH(Script::Ending, ending);
    QFETCH(int, exitStatus);
    QFETCH(QByteArray, output);
    QFETCH(Made, made);
    QFETCH(QString, expected);
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    // `made` is captured by value; the platform keeps the function and calls it later.
    viewer.Platform().Program = {ending, exitStatus, output,
                                 [made](const QStringList& arguments) { Make(made, arguments); }};
    const auto command = CommandWithLimit(viewer.Platform(), viewer.Window(), 200ms);

    auto* status = StatusLineOf(viewer.Window());
    const QString bmp = pictures.filePath(QStringLiteral("eps.bmp"));
    const QString png = pictures.filePath(QStringLiteral("eps.png"));
    // The command returns with the converter running, and says only that the BMP is saved.
    QCOMPARE(StatusTextsDuring(status, [&] { command->Run(); }), QStringList{bmp + " saved"});
    QCOMPARE(viewer.Platform().Starts.size(), std::size_t{1});
    QVERIFY(viewer.Platform().Starts.front().Limit == 200ms);
    // The macro may evaluate this several times. replace() changes `expected` itself, so after the
    // first time there is nothing left to replace and the text stays the same.
    QTRY_COMPARE(status->text(),
                 expected.replace(QStringLiteral("%1"), bmp).replace(QStringLiteral("%2"), png));
    QVERIFY(viewer.Platform().Messages.empty());
}

// Feeds 10 kB of noise through as the converter's output. The status line must show only printable
// characters of it, cut to the usual length.
void ScreenshotConverterTest::garbageOutputShowsPrintableAndShort() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    // No newline before the first printable run, so the line is read out of noise.
    QByteArray noise = RandomBytes(10240);
    // With the line breaks turned into letters the noise is one long line, certain to be cut. A
    // stray break could otherwise leave a short first line and no ellipsis.
    noise.replace('\n', 'n');
    noise.replace('\r', 'r');
    viewer.Platform().Program = {Script::Ending::Exit, 4, noise, nullptr};
    TakeScreenshot(viewer.Window());

    const QString prefix = pictures.filePath(QStringLiteral("eps.bmp")) +
                           QStringLiteral(" saved; the PNG was not made: exit status 4 (");
    auto* status = StatusLineOf(viewer.Window());
    QTRY_VERIFY2(status->text().startsWith(prefix), qPrintable(status->text()));
    const QString line = status->text().mid(prefix.size());
    QVERIFY(line.endsWith(QStringLiteral("\u2026)")));
    // The one extra character is the closing parenthesis; the ellipsis is already counted in the
    // line's length.
    QCOMPARE(line.size(), kelvra::kOutputLineLength + 1);
    for (const QChar c : line) {
        // The replacement character is printable, so it is excluded separately; it would mean that
        // bytes which aren't UTF-8 had been turned into it and not dropped.
        QVERIFY2(c.isPrint() && c != QChar::ReplacementCharacter,
                 qPrintable(QString::number(c.unicode(), 16)));
    }
}

// The rules for the quoted line: the first line that isn't blank, runs of white space reduced to
// one blank, control characters and invalid bytes dropped, and at most 80 characters.
void ScreenshotConverterTest::firstOutputLine_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("line");
    QTest::newRow("nothing") << QByteArray() << "";
    QTest::newRow("only blank lines") << QByteArray("\n \r\n\t\n") << "";
    QTest::newRow("first of several") << QByteArray("one\ntwo\n") << "one";
    QTest::newRow("after blank lines") << QByteArray("\r\n\n  two  words \n") << "two words";
    // Only the control characters themselves go; the printable rest of an escape sequence, such as
    // "[31m", stays.
    QTest::newRow("escape sequences dropped")
        << QByteArray("\x1b[31merror\x1b[0m: \x07no\x7f file\n") << "[31merror[0m: no file";
    // Dropping the two bytes leaves two blanks side by side, which then become one.
    QTest::newRow("bytes not UTF-8 dropped") << QByteArray("bad \xff\xfe bytes") << "bad bytes";
    // The literal is split after \xbc because the letters "be" that follow are hex digits and
    // would be read as part of the escape.
    QTest::newRow("UTF-8 kept") << QByteArray(
                                       "Bild \xc3\xbc"
                                       "bersprungen")
                                << QString::fromUtf8(
                                       "Bild \xc3\xbc"
                                       "bersprungen");
    // The two sides of the limit: 80 characters stay whole, while 81 become 79 and an ellipsis.
    QTest::newRow("exactly 80") << QByteArray(80, 'a') << QString(80, u'a');
    QTest::newRow("81 cut") << QByteArray(81, 'a') << QString(79, u'a') + QChar(0x2026);
}

void ScreenshotConverterTest::firstOutputLine() {
    QFETCH(QByteArray, output);
    QFETCH(QString, line);
    QCOMPARE(kelvra::FirstOutputLine(output), line);
}

void ScreenshotConverterTest::earlierPngIsRemovedFirst_data() {
    QTest::addColumn<QString>("earlier");
    QTest::newRow("file") << "file";
    QTest::newRow("symlink") << "symlink";
    QTest::newRow("folder") << "folder";
}

// The converter here exits with 0 and makes nothing, so a PNG left from an earlier screenshot
// could be mistaken for its work. A file or a symlink at the path has to be gone when the command
// returns; a folder stays, and is not taken for a picture either.
void ScreenshotConverterTest::earlierPngIsRemovedFirst() {
    QFETCH(QString, earlier);
    QTemporaryDir pictures;
    QTemporaryDir elsewhere;
    const QString png = pictures.filePath(QStringLiteral("eps.png"));
    const QString target = elsewhere.filePath(QStringLiteral("precious.png"));
    QVERIFY(WriteBytes(target, "an earlier picture\n"));
    if (earlier == QLatin1String("file")) QVERIFY(QFile::copy(target, png));
    if (earlier == QLatin1String("symlink")) QVERIFY(QFile::link(target, png));
    if (earlier == QLatin1String("folder")) QVERIFY(QDir().mkdir(png));

    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    // A converter that exits with 0 and makes nothing: the earlier PNG must not pass for its.
    TakeScreenshot(viewer.Window());
    if (earlier == QLatin1String("folder")) {
        QVERIFY(QFileInfo(png).isDir());  // not a picture of the viewer's: left alone
    } else {
        // Checked with lstat, so a symlink left dangling would be noticed as well.
        QVERIFY(!Exists(png));
    }
    // Removing the symlink must not touch the file it pointed to.
    QCOMPARE(ReadBytes(target), QByteArray("an earlier picture\n"));
    QTRY_COMPARE(StatusLineOf(viewer.Window())->text(),
                 pictures.filePath(QStringLiteral("eps.bmp")) +
                     QStringLiteral(" saved; the PNG was not made: it made no new PNG"));
}

// Takes two screenshots in a row, the first with a converter that hangs. The second must end the
// first, and neither its end nor its time limit may reach the status line.
void ScreenshotConverterTest::newScreenshotEndsEarlierConverterUnheard() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    const auto command = CommandWithLimit(viewer.Platform(), viewer.Window(), 300ms);
    viewer.Platform().Program = {Script::Ending::Hang, 0, {}, nullptr};
    command->Run();
    // The script is changed between the two runs, so the first converter hangs while the second
    // one makes its PNG.
    viewer.Platform().Program = {Script::Ending::Exit, 0, {}, [](const QStringList& arguments) {
                                     Make(Made::Png, arguments);
                                 }};
    command->Run();
    QCOMPARE(viewer.Platform().Starts.size(), std::size_t{2});
    // Exactly one was ended early: the first. The second ends by itself.
    QCOMPARE(viewer.Platform().ProgramsEndedEarly, 1);

    auto* status = StatusLineOf(viewer.Window());
    const QString converted =
        pictures.filePath(QStringLiteral("eps.png")) + QStringLiteral(" converted and saved");
    QTRY_COMPARE(status->text(), converted);
    // Past the first converter's limit, nothing of it comes.
    QTest::qWait(600);
    QCOMPARE(status->text(), converted);
}

// Uses the window's own command and a converter that never ends by itself. The count goes from 0
// to 1 within close(), without the event loop running in between, so ending the converter can't be
// put off.
void ScreenshotConverterTest::closingTheWindowEndsTheConverter() {
    QTemporaryDir pictures;
    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."),
                         PictureFolderSettings(pictures.path()));
    QVERIFY(viewer.Show());
    viewer.LoadRecords(3, QStringLiteral("eps.sql"));
    viewer.Platform().Program = {Script::Ending::Hang, 0, {}, nullptr};
    TakeScreenshot(viewer.Window());
    QCOMPARE(viewer.Platform().ProgramsEndedEarly, 0);
    viewer.Window().close();
    QCOMPARE(viewer.Platform().ProgramsEndedEarly, 1);
}

// A real converter that prints 10 kB of random bytes and fails: its status, and nothing of it
// on the viewer's terminal.
void ScreenshotConverterTest::realConverterExitStatusAndGarbage() {
    // The script writes noise to standard output and a plain sentence to standard error, then
    // fails.
    ConverterOnPath converter(
        "head -c 10240 /dev/urandom\n"
        "echo 'nconvert: a word for the terminal' >&2\n"
        "exit 1\n");
    RealViewer viewer;
    QVERIFY(viewer.Shown());
    // Must exist before the converter starts, because a process inherits its descriptors at the
    // start.
    CapturedTerminal terminal;
    TakeScreenshot(viewer.Window());
    auto* status = StatusLineOf(viewer.Window());
    // The converter's end is only noticed through the event loop, so the first text still stands
    // here.
    QCOMPARE(status->text(), viewer.Bmp() + QStringLiteral(" saved"));

    // Stops before the parenthesis, since random bytes may leave no printable line to quote.
    const QString prefix =
        viewer.Bmp() + QStringLiteral(" saved; the PNG was not made: exit status 1");
    QTRY_VERIFY2(status->text().startsWith(prefix), qPrintable(status->text()));
    const QString line = status->text().mid(prefix.size());
    // A blank and the two parentheses make up the 3 characters around the quoted line. The bytes
    // differ from run to run, so only the upper bound can be checked.
    QVERIFY(line.size() <= kelvra::kOutputLineLength + 3);
    for (const QChar c : line) QVERIFY(c.isPrint() && c != QChar::ReplacementCharacter);
    // Asked only after the status line has reported the end, when the sentence has long been
    // written.
    QVERIFY(!terminal.Text().contains("a word for the terminal"));
}

void ScreenshotConverterTest::realConverterIsEnded_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("past the time limit") << "limit";
    QTest::newRow("window closed") << "close";
    QTest::newRow("new screenshot") << "again";
}

// A real converter that hangs, with a child of its own: ending it ends both.
void ScreenshotConverterTest::realConverterIsEnded() {
    QFETCH(QString, how);
    // The script writes its own process id to nconvert.pid and that of its sleeping child to
    // nconvert.child, both beside itself, and then waits for the child. It would hang for 60
    // seconds if nobody ended it.
    ConverterOnPath converter(
        "echo $$ > \"$0.pid\"\n"
        "sleep 60 &\n"
        "echo $! > \"$0.child\"\n"
        "wait\n");
    RealViewer viewer;
    QVERIFY(viewer.Shown());
    // Closing the window ends its own command's converter; the others run under a short limit.
    const auto shortLimit = CommandWithLimit(viewer.Platform(), viewer.Window(), 1s);
    const std::function<void()> takeScreenshot = [&] {
        if (how == QLatin1String("close")) {
            TakeScreenshot(viewer.Window());
        } else {
            shortLimit->Run();
        }
    };
    takeScreenshot();
    // The child's file is written last, so once it holds a number the other file is complete too.
    QTRY_VERIFY(PidIn(converter.File(QStringLiteral("nconvert.child"))) > 0);
    // Both ids are read now because a second converter, in the "again" row, writes to the same
    // files. The checks at the end are about the first one.
    const pid_t script = PidIn(converter.File(QStringLiteral("nconvert.pid")));
    const pid_t child = PidIn(converter.File(QStringLiteral("nconvert.child")));
    // Both must be running at this point, or finding them ended later would prove nothing.
    QVERIFY(!Ended(script) && !Ended(child));
    auto* status = StatusLineOf(viewer.Window());
    const QString saved = viewer.Bmp() + QStringLiteral(" saved");
    QCOMPARE(status->text(), saved);

    if (how == QLatin1String("limit")) {
        // The limit is 1 s; the longer timeout leaves room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(
            status->text(), saved + QStringLiteral("; the PNG was not made: no answer in 1 s"),
            10000);
    } else if (how == QLatin1String("close")) {
        viewer.Window().close();
        // Closing is no failure of the converter, so the status line must not report one.
        QCOMPARE(status->text(), saved);
    } else {
        takeScreenshot();
        // The new screenshot reports its BMP with the same text, and no word of the converter it
        // has just ended.
        QCOMPARE(status->text(), saved);
    }
    // Ending the script alone would leave the sleep running as an orphan, so both processes are
    // checked. The waiting allows for the moment it takes them to die.
    QTRY_VERIFY(Ended(script));
    QTRY_VERIFY(Ended(child));
}

// Supplies main() with the application object; the .moc file below is needed because the test
// class is declared in this source file.
QTEST_MAIN(ScreenshotConverterTest)
#include "test_screenshot_converter.moc"
