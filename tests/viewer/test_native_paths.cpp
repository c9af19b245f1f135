// Paths holding bytes that are not UTF-8 (a Latin-1 "é", a stray 0xFF) name their own file all
// the way through the window: from the command line, the dialog and a drop to the loader.
// Paths holding control bytes (a newline, a tab, an escape) show quoted as the shell reads them.
#include <fcntl.h>
#include <unistd.h>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include "open/dropped_files.h"
#include "open/open_command.h"
#include "platform/native_path.h"
#include "viewer_harness.h"
#include "widgets/status_line.h"
#include "window_parts.h"

using kelvra::PathForDisplay;
using kelvra::PathFromNative;
using kelvra::PathToNative;
using kelvra::test::DumpBuilder;
using kelvra::test::StatusLineOf;
using kelvra::test::TriggerMenuItem;
using kelvra::test::ViewerHarness;

namespace {

// Writes `text` at the path whose bytes are `nativePath`; false when it couldn't.
bool WriteNative(const QByteArray& nativePath, const QByteArray& text) {
    // Opens by raw bytes through the system call, so no Qt conversion can alter the name under
    // test.
    const int file = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    // A short write counts as a failure, since the loader would then see a truncated dump.
    const bool written = ::write(file, text.constData(), text.size()) == text.size();
    // The close stands before && so that the descriptor is released even when the write failed.
    return ::close(file) == 0 && written;
}

}  // namespace

// The rule behind these tests: a path becomes a QString for Qt and turns back into exactly the
// same bytes for the file system, while PathForDisplay gives a form for reading only, never for
// opening.
class NativePathTest : public QObject {
    Q_OBJECT

  private slots:
    void bytesSurviveTheTripThroughAString_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QByteArray("/data/tlm/eps.sql");
        // The last character takes four bytes in UTF-8 and two code units in a QString, so valid
        // surrogate pairs must pass untouched.
        QTest::newRow("UTF-8") << QByteArray("/data/t\xc3\xa9l\xc3\xa9metrie/\xf0\x9f\x9b\xb0.sql");
        QTest::newRow("Latin-1 byte") << QByteArray("/data/d\xe9mo.sql");
        QTest::newRow("bytes never in UTF-8") << QByteArray("/\xff\xfe/\xc0\xaf.sql");
        // 0xE2 0x82 starts a sequence of three bytes, but a full stop follows, so both bytes must
        // be kept one by one.
        QTest::newRow("cut-off sequence") << QByteArray("/data/\xe2\x82.sql");
        // Decoded naively these three bytes give U+DC80, the same form that stands for a stray
        // byte 0x80, and would come back as one byte instead of three.
        QTest::newRow("encoded surrogate") << QByteArray("/data/\xed\xb2\x80.sql");
        // Decoded loosely, 0xC0 0xAF gives a slash: one byte would come back instead of two, and
        // the path would gain a separator.
        QTest::newRow("overlong slash") << QByteArray("/data/\xc0\xaf");
    }
    void bytesSurviveTheTripThroughAString() {
        QFETCH(QByteArray, bytes);
        const QString path = PathFromNative(bytes);
        QCOMPARE(PathToNative(path), bytes);
        // A byte that is not UTF-8 travels as the lone surrogate 0xDC00 plus its value, so 0xE9 is
        // U+DCE9. That form must not reach the user.
        QVERIFY(!kelvra::PathForDisplay(path).contains(QChar(0xDC00 + 0xE9)));
    }

    void validUtf8ReadsAsQtReadsIt() {
        const QByteArray bytes("/data/t\xc3\xa9l\xc3\xa9metrie/\xf0\x9f\x9b\xb0.sql");
        QCOMPARE(PathFromNative(bytes), QString::fromUtf8(bytes));
    }

    void loadsAFileWhoseNameIsNotUtf8_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("command line") << "command line";
        QTest::newRow("drop") << "drop";
        QTest::newRow("dialog") << "dialog";
    }
    void loadsAFileWhoseNameIsNotUtf8() {
        QFETCH(QString, way);
        ViewerHarness viewer(kelvra::EpsProfile());
        // The escape \xe9 ends at "m", which is no hex digit. A name going on with a letter from a
        // to f would be swallowed into the escape.
        const QByteArray native = PathToNative(viewer.DataFolder()) + "/d\xe9mo.sql";
        QVERIFY(WriteNative(native, DumpBuilder(viewer.Profile()).AddRecords(7).Text()));

        if (way == QLatin1String("command line")) {
            viewer.Window().Opener().OpenFiles({PathFromNative(native)});
        } else if (way == QLatin1String("drop")) {
            QMimeData data;
            // The slashes are kept and the odd byte becomes %E9, so the URL carries the byte
            // itself rather than a replacement character.
            data.setUrls({QUrl::fromEncoded("file://" + native.toPercentEncoding("/"))});
            const QStringList dropped = kelvra::DroppedFilePaths(&data);
            QCOMPARE(dropped.size(), 1);
            viewer.Window().Opener().OpenFiles(dropped);
        } else {
            // Qt's dialog hands the name back with U+FFFD where the byte was.
            viewer.OpenThroughDialog(QStringList{QFile::decodeName(native)});
        }
        QCOMPARE(viewer.Store().RecordCount(), 7);
        // This must hold for the dialog too, where the name arrived with U+FFFD and the real file
        // had to be found from it.
        QCOMPARE(PathToNative(viewer.Window().InputPath()), native);
        // Shown readably, with the replacement character in the byte's place.
        QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(),
                 QFile::decodeName(native));

        // The CSV file is written beside the input with its ending changed, and the stray byte
        // must survive in that name as well.
        QVERIFY(TriggerMenuItem(viewer.Window(), QStringLiteral("WriteCSVFile")));
        QVERIFY(::access((PathToNative(viewer.DataFolder()) + "/d\xe9mo.csv").constData(), F_OK) ==
                0);
    }

    // The expected form alternates plain pieces in '...' with runs of control bytes in $'...'. In
    // $'\n''c.sql' the two quotes in the middle close the run and open the next plain piece.
    void controlBytesAreQuotedAsTheShellReadsThem_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("newline") << QByteArray("a/b\nc.sql") << R"('a/b'$'\n''c.sql')";
        QTest::newRow("tab") << QByteArray("/data/tab\there.sql")
                             << R"('/data/tab'$'\t''here.sql')";
        // Bytes without a letter escape are written as three octal digits: 0x1b is 27, which is
        // 033.
        QTest::newRow("escape sequence")
            << QByteArray("/data/\x1b[31mred.sql") << R"('/data/'$'\033''[31mred.sql')";
        QTest::newRow("DEL") << QByteArray("/data/del\x7f.sql") << R"('/data/del'$'\177''.sql')";
        // Neighbouring control bytes share one run, and nothing follows when the path ends with
        // it.
        QTest::newRow("C escapes in a row")
            << QByteArray("/x/bell\a\b\f\r\v") << R"('/x/bell'$'\a\b\f\r\v')";
        QTest::newRow("other control bytes")
            << QByteArray("/x/\x01\x1f.sql") << R"('/x/'$'\001\037''.sql')";
        // The text starts with a plain piece even when that piece is empty, hence the leading ''.
        QTest::newRow("control byte first") << QByteArray("\x02lead") << R"(''$'\002''lead')";
        // A single quote can't stand inside '...', so the piece is closed, \' is written and the
        // piece is opened again.
        QTest::newRow("single quote before")
            << QByteArray("/data/it's\nq.sql") << R"('/data/it'\''s'$'\n''q.sql')";
        // Here no plain piece is open after the run, so \' follows it directly.
        QTest::newRow("single quote after") << QByteArray("a\n'b") << R"('a'$'\n'\''b')";
        // Reopening after the last quote leaves an empty pair at the end.
        QTest::newRow("single quote last") << QByteArray("a\nb'") << R"('a'$'\n''b'\''')";
        // Once a path is quoted, the stray byte is written as octal 377 and stays exact. Without a
        // control byte it would show as U+FFFD.
        QTest::newRow("byte not UTF-8 beside")
            << QByteArray("/bad\xff\nx") << R"('/bad'$'\377\n''x')";
        QTest::newRow("UTF-8 kept") << QByteArray("/d/t\xc3\xa9l\n.sql")
                                    << QString::fromUtf8("'/d/t\xc3\xa9l'$'\\n''.sql'");
        QTest::newRow("blanks and shell characters")
            << QByteArray("/my pics/$(x) & \"y\"\n") << R"('/my pics/$(x) & "y"'$'\n')";
    }
    void controlBytesAreQuotedAsTheShellReadsThem() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString display = PathForDisplay(PathFromNative(bytes));
        QCOMPARE(display, shown);

        // The shell reads the quoted text back as the path's own bytes.
        QProcess shell;
        // The quoted text is spliced into the script as it is, so bash itself undoes the quoting.
        // printf %s adds no newline, so the output is the bare path.
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("printf %s ") + display});
        // The comparison with the expected text has already run, so only the round trip is
        // skipped.
        if (!shell.waitForStarted()) QSKIP("no bash here");
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.readAllStandardOutput(), bytes);
    }

    void pathsWithoutControlBytesShowAsTheyAre_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/data/tlm/eps.sql") << "/data/tlm/eps.sql";
        // Blanks, quotes and backslashes alone do not cause quoting.
        QTest::newRow("blanks, quotes, backslash")
            << QByteArray("/my pics/it's \"x\" \\ $y.sql") << R"(/my pics/it's "x" \ $y.sql)";
        QTest::newRow("UTF-8") << QByteArray("/t\xc3\xa9l\xc3\xa9/\xf0\x9f\x9b\xb0.sql")
                               << QString::fromUtf8("/t\xc3\xa9l\xc3\xa9/\xf0\x9f\x9b\xb0.sql");
        QTest::newRow("byte not UTF-8")
            << QByteArray("/d\xe9mo.sql") << QString::fromUtf8("/d\xef\xbf\xbdmo.sql");
    }
    void pathsWithoutControlBytesShowAsTheyAre() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(PathForDisplay(PathFromNative(bytes)), shown);
    }

    // The quoted path is what the status line names, and the part it shortens.
    void fileNameWithNewlineShowsQuotedInStatusLine() {
        ViewerHarness viewer(kelvra::EpsProfile());
        QVERIFY(viewer.Show());
        const QByteArray folder = PathToNative(viewer.DataFolder());
        const QByteArray native = folder + "/pass\nnine.sql";
        QVERIFY(WriteNative(native, DumpBuilder(viewer.Profile()).AddRecords(5).Text()));
        viewer.Window().Opener().OpenFiles({PathFromNative(native)});
        QCOMPARE(viewer.Store().RecordCount(), 5);

        kelvra::StatusLine* status = StatusLineOf(viewer.Window());
        // Only the opening quote is added here: the first plain piece runs on through the folder
        // and closes before the newline.
        const QString quotedFolder = QLatin1Char('\'') + viewer.DataFolder();
        QCOMPARE(status->text(), quotedFolder + QStringLiteral("/pass'$'\\n''nine.sql'"));

        QVERIFY(TriggerMenuItem(viewer.Window(), QStringLiteral("WriteCSVFile")));
        const QString written = QStringLiteral("/pass'$'\\n''nine.csv' has been written");
        QCOMPARE(status->text(), quotedFolder + written);
        QVERIFY(::access((folder + "/pass\nnine.csv").constData(), F_OK) == 0);
        // Too narrow for it all, the line shortens the folders, never the name or the words.
        status->resize(QFontMetrics(status->font()).horizontalAdvance(written) + 40,
                       status->height());
        const QString narrow = status->ShownText();
        // U+2026 is the ellipsis that marks where the folders were shortened.
        QVERIFY2(narrow.contains(QChar(0x2026)), qPrintable(narrow));
        QVERIFY2(narrow.endsWith(written), qPrintable(narrow));
        QVERIFY2(narrow.startsWith(QStringLiteral("'/")), qPrintable(narrow));
    }

    void dialogNameMatchingTwoFilesIsLeftAlone() {
        QTemporaryDir folder;
        const QByteArray base = PathToNative(folder.path());
        QVERIFY(WriteNative(base + "/a\xe9.sql", "x"));
        QVERIFY(WriteNative(base + "/a\xe8.sql", "y"));
        // 0xE9 and 0xE8 both decode to U+FFFD, so the two files have the same name as the dialog
        // tells it. ResolveDialogPath must then hand the name back unchanged rather than pick one.
        const QString asTheDialogSaysIt = QFile::decodeName(base + "/a\xe9.sql");
        QCOMPARE(kelvra::ResolveDialogPath(asTheDialogSaysIt), asTheDialogSaysIt);
    }
};

QTEST_MAIN(NativePathTest)
#include "test_native_paths.moc"
