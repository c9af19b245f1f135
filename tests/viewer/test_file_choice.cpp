// The rules of a file choice: the dialog's type list, the length of the reply the dialog packs
// (against its 2048 characters) and the order in which chosen files load.
#include <QTest>

#include "open/file_choice.h"

// Checks the functions behind the open dialog by passing them lists of path strings and comparing
// what they return; no viewer is built. Slots ending in _data supply the rows for the slot of the
// same name. The length cases fix how a reply is counted, and the boundary cases then use that
// count to find the last reply that still fits.
class FileChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    // The order of the entries is checked along with their text.
    void filters() {
        QCOMPARE(kelvra::OpenDialogFilters(),
                 QStringList({"SQL Files (*.sql *.sql.gz *.sql.xz *.sql.zst *.sql.bz2 *.sql.lz4)",
                              "Text Files (*.txt)", "All Files (*)"}));
    }

    // One path counts its characters plus a NUL. Several count the first one's folder and a NUL,
    // then each name and its NUL, then a closing NUL.
    void replyLength_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("none") << QStringList() << qsizetype{0};
        // "/data/a.sql" and its NUL.
        QTest::newRow("one path") << QStringList{"/data/a.sql"} << qsizetype{12};
        // "/data" NUL "a.sql" NUL "bb.sql" NUL NUL.
        QTest::newRow("two in one folder")
            << QStringList{"/data/a.sql", "/data/bb.sql"} << qsizetype{6 + 6 + 7 + 1};
        // A path outside the first one's folder counts whole.
        QTest::newRow("other folder")
            << QStringList{"/data/a.sql", "/other/b.sql"} << qsizetype{6 + 6 + 13 + 1};
        // The folder is "/" itself, 2 with its NUL, and the names carry no slash: 2 + 6 + 6 + 1 =
        // 15.
        QTest::newRow("root folder") << QStringList{"/a.sql", "/b.sql"} << qsizetype{2 + 6 + 6 + 1};
    }
    void replyLength() {
        QFETCH(QStringList, paths);
        QFETCH(qsizetype, length);
        QCOMPARE(kelvra::DialogReplyLength(paths), length);
    }

    // The NUL counts against the capacity and the limit is inclusive: 2047 + 1 = 2048 fits, 2048 +
    // 1 = 2049 does not.
    void capacityBoundary_data() {
        QTest::addColumn<int>("pathLength");
        QTest::addColumn<bool>("fits");
        QTest::newRow("2047 and NUL") << 2047 << true;
        QTest::newRow("2048 and NUL") << 2048 << false;
    }
    void capacityBoundary() {
        QFETCH(int, pathLength);
        QFETCH(bool, fits);
        // "/d/" takes 3 characters, so 2047 needs 2044 fillers.
        const QString path = QStringLiteral("/d/") + QString(pathLength - 3, u'x');
        QCOMPARE(kelvra::FitsDialogReply({path}), fits);
    }

    void severalFilesAtTheBoundary() {
        // Folder "/f" (2 + NUL), 9 names of 226 characters (227 each), closing NUL: 2047.
        QStringList paths;
        // Pads n with zeros to 226 characters in base 10, so the names differ only in their last
        // digit.
        for (int n = 0; n < 9; ++n) paths << QStringLiteral("/f/%1").arg(n, 226, 10, QChar(u'0'));
        QCOMPARE(kelvra::DialogReplyLength(paths), qsizetype{2047});
        QVERIFY(kelvra::FitsDialogReply(paths));
        // Two characters raise the length from 2047 to 2049. One would give 2048, which still
        // fits.
        paths.last() += QStringLiteral("xy");
        QVERIFY(!kelvra::FitsDialogReply(paths));
    }

    void loadingOrder_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("already sorted")
            << QStringList{"/d/a", "/d/b"} << QStringList{"/d/a", "/d/b"};
        QTest::newRow("reversed") << QStringList{"/d/c", "/d/b", "/d/a"}
                                  << QStringList{"/d/a", "/d/b", "/d/c"};
        QTest::newRow("case ignored")
            << QStringList{"/d/C.sql", "/d/b.sql", "/d/A.sql", "/d/a2.sql"}
            << QStringList{"/d/A.sql", "/d/a2.sql", "/d/b.sql", "/d/C.sql"};
        // Whole paths are compared, so "/y/b" comes first although its file name sorts later. A
        // comparison by character code would put "Z" before "y".
        QTest::newRow("folders compared too")
            << QStringList{"/Z/a", "/y/b"} << QStringList{"/y/b", "/Z/a"};
        // Needs a stable sort: "/d/B" was chosen before "/d/b" and stays ahead of it.
        QTest::newRow("equal but for case keep their order")
            << QStringList{"/d/B", "/d/b", "/d/A"} << QStringList{"/d/A", "/d/B", "/d/b"};
    }
    void loadingOrder() {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, loaded);
        QCOMPARE(kelvra::LoadingOrder(chosen), loaded);
    }
};

QTEST_MAIN(FileChoiceTest)
#include "test_file_choice.moc"
