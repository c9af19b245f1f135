// Start-up: field labels first (the record count goes to 0), then the settings file of the
// program's folder decides the picture folder and whether the screenshot button shows.
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>

#include "viewer_harness.h"

using kelvra::test::ViewerHarness;

class StartupTest : public QObject {
    Q_OBJECT

  private slots:
    void settingsFile_data();
    void settingsFile();
    void startupResetsRecordCountButKeepsRecords();
};

Q_DECLARE_METATYPE(std::optional<QByteArray>)

void StartupTest::settingsFile_data() {
    QTest::addColumn<std::optional<QByteArray>>("settings");
    QTest::addColumn<bool>("buttonShown");
    // The picture folder; "<program>/" stands for the program's folder with a separator.
    QTest::addColumn<QString>("imagePath");

    QTest::newRow("no settings file") << std::optional<QByteArray>() << true << "<program>/";
    QTest::newRow("empty file") << std::optional<QByteArray>("") << true << "<program>/";
    QTest::newRow("SCREENSHOT=NO hides")
        << std::optional<QByteArray>("SCREENSHOT=NO\r\n") << false << "<program>/";
    QTest::newRow("empty value hides")
        << std::optional<QByteArray>("SCREENSHOT=\r\n") << false << "<program>/";
    QTest::newRow("any case shows")
        << std::optional<QByteArray>("screenshot = Yes\r\n") << true << "<program>/";
    QTest::newRow("no = leaves it shown")
        << std::optional<QByteArray>("SCREENSHOT\r\n") << true << "<program>/";
    QTest::newRow("last line wins")
        << std::optional<QByteArray>("SCREENSHOT=YES\nSCREENSHOT=NO\n") << false << "<program>/";
    QTest::newRow("picture folder")
        << std::optional<QByteArray>(
               "# pictures\r\nIMAGE_PATH = /data/Shots/\r\nscreenshot = yes\r\n")
        << true << "/data/Shots/";
}

void StartupTest::settingsFile() {
    QFETCH(std::optional<QByteArray>, settings);
    QFETCH(bool, buttonShown);
    QFETCH(QString, imagePath);

    ViewerHarness viewer(kelvra::EpsProfile(), QStringLiteral("."), settings);
    QVERIFY(viewer.Show());
    auto* button = viewer.Find<QPushButton>(QStringLiteral("Command1"));
    QVERIFY(button);
    QCOMPARE(button->isVisible(), buttonShown);
    imagePath.replace(QStringLiteral("<program>"), viewer.ProgramFolder());
    QCOMPARE(viewer.Window().ImagePath(), imagePath);
}

void StartupTest::startupResetsRecordCountButKeepsRecords() {
    // A store that already holds records, as after an earlier window's loads.
    const kelvra::TelemetryProfile& profile = kelvra::EpsProfile();
    ViewerHarness first(profile);
    first.LoadRecords(5);
    QCOMPARE(first.Store().RecordCount(), 5);

    kelvra::test::FakeViewerPlatform platform;
    QTemporaryDir folder;
    kelvra::MainWindow second(profile, first.Store(), platform, folder.path(), QStringLiteral("."));
    QCOMPARE(first.Store().RecordCount(), 0);
    QCOMPARE(first.Store().Value(5, 12), kelvra::test::DumpBuilder::FixtureValue(profile, 5, 12));
    // Names are in place when the window first shows.
    QCOMPARE(second.findChild<QRadioButton*>(QStringLiteral("Option1_12"))->text(),
             QStringLiteral("Sun Current"));
}

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
