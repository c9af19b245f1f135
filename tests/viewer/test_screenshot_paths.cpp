// The screenshot's file names and the converter's argument list.
#include <QTest>

#include "screenshot/screenshot_paths.h"

using kelvra::ConverterArguments;
using kelvra::PicturePath;
using kelvra::PngPath;

// Checks, by comparing strings, how a picture's name is built from a prefix and an input path, how
// the PNG's name follows from it, and which arguments the converter gets. Qt Test runs each slot
// once per row of the table filled by the slot of the same name plus "_data". One slot without a
// table feeds the result of the first function into the second, as the two must agree on the
// suffix.
class ScreenshotPathsTest : public QObject {
    Q_OBJECT

  private slots:
    // The column names must match the names and types that QFETCH asks for in picturePath(), or
    // the run stops there.
    void picturePath_data() {
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("inputPath");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << "/pics/"
                               << "/data/dump.sql"
                               << "/pics/dump.bmp";
        // Cutting at the first dot would give "hf.bmp", so dumps of different days would share one
        // picture.
        QTest::newRow("several dots lose only the last part") << "/pics/"
                                                              << "/data/hf.2017.08.30.sql"
                                                              << "/pics/hf.2017.08.30.bmp";
        QTest::newRow("name without a dot is taken whole") << "/pics/"
                                                           << "/data/dump"
                                                           << "/pics/dump.bmp";
        // The folder has to go before the suffix is looked for: the last dot of the whole path
        // lies in "v1.2".
        QTest::newRow("dot only in a folder name") << "/pics/"
                                                   << "/data/v1.2/dump"
                                                   << "/pics/dump.bmp";
        // The empty suffix goes together with its dot, so the result is not "dump..bmp".
        QTest::newRow("name ending in a dot") << "/pics/"
                                              << "/data/dump."
                                              << "/pics/dump.bmp";
        // The dot at position 0 counts as well: nothing is left of the name, and no substitute is
        // put in.
        QTest::newRow("name that is only an extension") << "/pics/"
                                                        << "/data/.sql"
                                                        << "/pics/.bmp";
        QTest::newRow("blanks") << "/my pics/"
                                << "/my data/HF dump 1.sql"
                                << "/my pics/HF dump 1.bmp";
        QTest::newRow("shell characters") << "/pics/$(x)/"
                                          << "/data/a;rm -rf ~ `id` & 'q' \"d\".sql"
                                          << "/pics/$(x)/a;rm -rf ~ `id` & 'q' \"d\".bmp";
        // The prefix is joined as it stands, so a folder must bring its own trailing slash, as in
        // the other rows.
        QTest::newRow("prefix joined without a separator") << "/pics/shot_"
                                                           << "/data/dump.sql"
                                                           << "/pics/shot_dump.bmp";
        QTest::newRow("empty prefix: the working folder") << ""
                                                          << "dump.sql"
                                                          << "dump.bmp";
        QTest::newRow("picture folder is the input's folder") << "/data/"
                                                              << "/data/dump.sql"
                                                              << "/data/dump.bmp";
        // QString reads a plain literal as UTF-8, so the escape needs a compiler that encodes
        // narrow literals that way.
        QTest::newRow("non-ASCII name") << "/pics/"
                                        << "/data/Bahn\u00FCbersicht.sql"
                                        << "/pics/Bahn\u00FCbersicht.bmp";
    }
    void picturePath() {
        QFETCH(QString, imagePath);
        QFETCH(QString, inputPath);
        QFETCH(QString, expected);
        QCOMPARE(PicturePath(imagePath, inputPath), expected);
    }

    void pngPath_data() {
        QTest::addColumn<QString>("picturePath");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << "/pics/dump.bmp"
                               << "/pics/dump.png";
        // Replacing every "bmp" would give "/png/old png files/dump.png", in a folder that may not
        // exist.
        QTest::newRow("folders holding bmp keep it") << "/bmp/old bmp files/dump.bmp"
                                                     << "/bmp/old bmp files/dump.png";
        QTest::newRow("name holding bmp keeps it") << "/pics/bmp_dump.bmp"
                                                   << "/pics/bmp_dump.png";
        QTest::newRow("several dots") << "/pics/hf.2017.bmp"
                                      << "/pics/hf.2017.png";
        // The suffix is matched by case, so ".BMP" stays and ".png" is added after it.
        QTest::newRow("upper-case suffix is not the picture suffix") << "/pics/dump.BMP"
                                                                     << "/pics/dump.BMP.png";
        QTest::newRow("no suffix: never the picture's own name") << "/pics/dump"
                                                                 << "/pics/dump.png";
    }
    void pngPath() {
        QFETCH(QString, picturePath);
        QFETCH(QString, expected);
        QCOMPARE(PngPath(picturePath), expected);
    }

    // PicturePath's ".bmp" must be exactly the suffix PngPath swaps; otherwise the result would be
    // "dump.bmp.png".
    void pngPathFollowsPicturePath() {
        const QString picture = PicturePath("/pics/", "/data/dump.sql");
        QCOMPARE(picture, QString("/pics/dump.bmp"));
        QCOMPARE(PngPath(picture), QString("/pics/dump.png"));
    }

    // No column for the expected list: only its last element changes from row to row.
    void converterArguments_data() {
        QTest::addColumn<QString>("picturePath");
        QTest::newRow("plain") << "/pics/dump.bmp";
        QTest::newRow("blanks") << "/my pics/HF dump 1.bmp";
        QTest::newRow("shell characters") << "/pics/a;rm -rf ~ `id` $(x) & 'q' \"d\" |.bmp";
        // Begins like the "-D" option, yet is expected unchanged, without "./" in front.
        QTest::newRow("leading dash") << "-D.bmp";
    }
    void converterArguments() {
        QFETCH(QString, picturePath);
        // Order and count matter: eleven elements, with each option's values as elements of their
        // own and the path last, unquoted even when it holds blanks.
        const QStringList expected{"-out",    "png", "-transpcolor", "240", "240",      "240",
                                   "-colors", "256", "-quiet",       "-D",  picturePath};
        QCOMPARE(ConverterArguments(picturePath), expected);
    }
};

// Needs no display, as only a QCoreApplication is created.
QTEST_GUILESS_MAIN(ScreenshotPathsTest)
#include "test_screenshot_paths.moc"
