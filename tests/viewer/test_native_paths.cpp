// Paths holding bytes that are not UTF-8 (a Latin-1 "é", a stray 0xFF) name their own file all
// the way through the window: from the command line, the dialog and a drop to the loader.
#include <fcntl.h>
#include <unistd.h>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "dropped_files.h"
#include "native_path.h"
#include "open_command.h"
#include "viewer_harness.h"

using kelvra::PathFromNative;
using kelvra::PathToNative;
using kelvra::test::DumpBuilder;
using kelvra::test::ViewerHarness;

namespace {

// Writes `text` at the path whose bytes are `nativePath`; false when it couldn't.
bool WriteNative(const QByteArray& nativePath, const QByteArray& text) {
    const int file = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return false;
    const bool written = ::write(file, text.constData(), text.size()) == text.size();
    return ::close(file) == 0 && written;
}

}  // namespace

class NativePathTest : public QObject {
    Q_OBJECT

  private slots:
    void bytesSurviveTheTripThroughAString_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QByteArray("/data/tlm/eps.sql");
        QTest::newRow("UTF-8") << QByteArray("/data/t\xc3\xa9l\xc3\xa9metrie/\xf0\x9f\x9b\xb0.sql");
        QTest::newRow("Latin-1 byte") << QByteArray("/data/d\xe9mo.sql");
        QTest::newRow("bytes never in UTF-8") << QByteArray("/\xff\xfe/\xc0\xaf.sql");
        QTest::newRow("cut-off sequence") << QByteArray("/data/\xe2\x82.sql");
        QTest::newRow("encoded surrogate") << QByteArray("/data/\xed\xb2\x80.sql");
        QTest::newRow("overlong slash") << QByteArray("/data/\xc0\xaf");
    }
    void bytesSurviveTheTripThroughAString() {
        QFETCH(QByteArray, bytes);
        const QString path = PathFromNative(bytes);
        QCOMPARE(PathToNative(path), bytes);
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
        const QByteArray native = PathToNative(viewer.DataFolder()) + "/d\xe9mo.sql";
        QVERIFY(WriteNative(native, DumpBuilder(viewer.Profile()).AddRecords(7).Text()));

        if (way == QLatin1String("command line")) {
            viewer.Window().Opener().OpenFiles({PathFromNative(native)});
        } else if (way == QLatin1String("drop")) {
            QMimeData data;
            data.setUrls({QUrl::fromEncoded("file://" + native.toPercentEncoding("/"))});
            const QStringList dropped = kelvra::DroppedFilePaths(&data);
            QCOMPARE(dropped.size(), 1);
            viewer.Window().Opener().OpenFiles(dropped);
        } else {
            // Qt's dialog hands the name back with U+FFFD where the byte was.
            viewer.OpenThroughDialog(QStringList{QFile::decodeName(native)});
        }
        QCOMPARE(viewer.Store().RecordCount(), 7);
        QCOMPARE(PathToNative(viewer.Window().InputPath()), native);
        // Shown readably, with the replacement character in the byte's place.
        QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(),
                 QFile::decodeName(native));

        viewer.Window().WriteCsvFile();
        QVERIFY(::access((PathToNative(viewer.DataFolder()) + "/d\xe9mo.csv").constData(), F_OK) ==
                0);
    }

    void dialogNameMatchingTwoFilesIsLeftAlone() {
        QTemporaryDir folder;
        const QByteArray base = PathToNative(folder.path());
        QVERIFY(WriteNative(base + "/a\xe9.sql", "x"));
        QVERIFY(WriteNative(base + "/a\xe8.sql", "y"));
        const QString asTheDialogSaysIt = QFile::decodeName(base + "/a\xe9.sql");
        QCOMPARE(kelvra::ResolveDialogPath(asTheDialogSaysIt), asTheDialogSaysIt);
    }
};

QTEST_MAIN(NativePathTest)
#include "test_native_paths.moc"
