// Where pictures go: the settings file's IMAGE_PATH, else the program's folder when the user
// may write there, else the user's picture folder, created by the first picture; and the
// system-wide settings file that an installed viewer reads when its folder has no conf.ini.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "app/main_window.h"
#include "fake_viewer_platform.h"
#include "kelvra/record_store.h"
#include "screenshot/picture_folder.h"
#include "viewer_harness.h"
#include "window_parts.h"

using kelvra::ChoosePictureFolder;
using kelvra::StartupSettings;
using kelvra::test::DumpBuilder;
using kelvra::test::FakeViewerPlatform;
using kelvra::test::OpenFile;
using kelvra::test::TakeScreenshot;

// Lets QVariant carry the optional, so that a data row can tell an IMAGE_PATH that is not set from
// one that is set but empty.
Q_DECLARE_METATYPE(std::optional<QString>)

class PictureFolderTest : public QObject {
    Q_OBJECT

  private slots:
    void choice_data();
    void choice();
    void installedViewerSavesIntoNewUserPictureFolder();
    void installedViewerReadsSystemSettingsFile();
};

void PictureFolderTest::choice_data() {
    QTest::addColumn<std::optional<QString>>("imagePath");
    QTest::addColumn<bool>("programFolderWritable");
    QTest::addColumn<QString>("userPictures");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("created");

    const std::optional<QString> unset;
    // An IMAGE_PATH comes back unchanged, with no separator added: "/srv/shots_" stays as it is,
    // whereas the user's "/home/u/Pictures" further down gains a slash. It is not marked for
    // creation either.
    QTest::newRow("IMAGE_PATH wins over a writable folder")
        << std::optional<QString>("/srv/shots_") << true << "/home/u/Pictures"
        << "/srv/shots_" << false;
    QTest::newRow("IMAGE_PATH wins over a read-only folder")
        << std::optional<QString>("/srv/shots/") << false << "/home/u/Pictures"
        << "/srv/shots/" << false;
    // The flag that the path was set decides, not whether it holds text. Testing for an empty
    // string instead would send this row to the user's pictures.
    QTest::newRow("empty IMAGE_PATH is still a choice")
        << std::optional<QString>("") << false << "/home/u/Pictures"
        << "" << false;
    QTest::newRow("build tree or private copy") << unset << true << "/home/u/Pictures"
                                                << "/opt/prog/" << false;
    QTest::newRow("installed program") << unset << false << "/home/u/Pictures"
                                       << "/home/u/Pictures/" << true;
    // The separator is added when it is missing, so this folder must not end in two.
    QTest::newRow("picture folder given with its separator") << unset << false << "/home/u/Bilder/"
                                                             << "/home/u/Bilder/" << true;
    // With nowhere else to go, the program's folder is chosen although it is read-only, and
    // nothing is to be created.
    QTest::newRow("no picture folder known: the program's") << unset << false << ""
                                                            << "/opt/prog/" << false;
}

void PictureFolderTest::choice() {
    QFETCH(std::optional<QString>, imagePath);
    QFETCH(bool, programFolderWritable);
    QFETCH(QString, userPictures);
    QFETCH(QString, expected);
    QFETCH(bool, created);

    StartupSettings settings;
    // ImagePath is filled in even for rows without an IMAGE_PATH, while ImagePathSet keeps its
    // default. The "installed program" row therefore fails if the choice looks at the path rather
    // than at the flag.
    settings.ImagePath = "/opt/prog/";
    if (imagePath) {
        settings.ImagePath = imagePath->toStdString();
        settings.ImagePathSet = true;
    }
    FakeViewerPlatform platform;
    platform.FoldersWritable = programFolderWritable;
    platform.PicturesFolder = userPictures;
    const kelvra::PictureFolder folder =
        ChoosePictureFolder(settings, QStringLiteral("/opt/prog"), platform);
    QCOMPARE(folder.Prefix, expected);
    QCOMPARE(folder.CreateWhenMissing, created);
}

// Follows the choice through a whole window: the folder is picked at start, created by the first
// screenshot, and receives both the BMP and the PNG.
void PictureFolderTest::installedViewerSavesIntoNewUserPictureFolder() {
    QTemporaryDir home;
    QTemporaryDir program;  // no conf.ini, and (as the platform says) not writable
    // Neither "Pictures" nor "my shots" exists in the fresh temporary folder, so the first picture
    // has to create both levels. The space checks that the path is not split.
    const QString pictures = home.filePath(QStringLiteral("Pictures/my shots"));
    FakeViewerPlatform platform;
    platform.FoldersWritable = false;
    platform.PicturesFolder = pictures;
    platform.ProgramsOnPath.clear();

    const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
    kelvra::RecordStore store(profile);
    kelvra::MainWindow window(profile, store, platform, program.path(), QStringLiteral("."));
    QCOMPARE(window.ImagePath(), pictures + '/');
    QVERIFY2(!QDir(pictures).exists(), "starting creates nothing");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString input = home.filePath(QStringLiteral("eps.sql"));
    QVERIFY(DumpBuilder(profile).AddRecords(4).WriteTo(input));
    OpenFile(window, input);
    TakeScreenshot(window);

    // The picture takes its base name from the opened file: eps.sql gives eps.bmp and eps.png. The
    // status line names the PNG, the last step of the saving.
    QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("Text4"))->text(),
             pictures + QStringLiteral("/eps.png converted and saved"));
    QVERIFY(QFile::exists(pictures + QStringLiteral("/eps.bmp")));
    QVERIFY(QFile::exists(pictures + QStringLiteral("/eps.png")));
    // The temporary program folder is in fact writable, so a picture saved there by mistake would
    // succeed and be found here.
    QCOMPARE(QDir(program.path()).entryList(QDir::Files), QStringList());
}

// Starts the viewer twice against the same system-wide file, first from a program folder without
// conf.ini and then from one that has its own. The visible button stands for SCREENSHOT, the
// folder for IMAGE_PATH.
void PictureFolderTest::installedViewerReadsSystemSettingsFile() {
    QTemporaryDir etc;
    const QString systemFile = etc.filePath(QStringLiteral("conf.ini"));
    QFile file(systemFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("IMAGE_PATH = /srv/station shots/\r\nSCREENSHOT = NO\r\n");
    // Closing writes out the buffered text. Without it the window could read an empty file, since
    // this QFile lives until the test ends; the one in the loop is closed by its destructor at the
    // end of its block.
    file.close();

    for (const bool ownConfIni : {false, true}) {
        QTemporaryDir program;
        if (ownConfIni) {
            QFile own(program.filePath(QStringLiteral("conf.ini")));
            QVERIFY(own.open(QIODevice::WriteOnly));
            own.write("SCREENSHOT = YES\r\n");
        }
        FakeViewerPlatform platform;
        platform.SettingsFile = systemFile;
        const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
        kelvra::RecordStore store(profile);
        kelvra::MainWindow window(profile, store, platform, program.path(), QStringLiteral("."));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* button = window.findChild<QPushButton*>(QStringLiteral("Command1"));
        if (ownConfIni) {
            // A private copy with its own conf.ini reads that one only.
            QCOMPARE(window.ImagePath(), program.path() + '/');
            // The private file says nothing about IMAGE_PATH, and the system file's value must not
            // fill that gap. Its SCREENSHOT = YES also has to win over the system's NO.
            QVERIFY(button->isVisible());
        } else {
            QCOMPARE(window.ImagePath(), QStringLiteral("/srv/station shots/"));
            QVERIFY(!button->isVisible());
        }
    }
}

// These tests show windows, so they need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(PictureFolderTest)
#include "test_picture_folder.moc"
