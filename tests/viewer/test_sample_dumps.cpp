// The sample dumps of samples/, each opened in its viewer the way a user does: File, "Open
// SQL File", the file chosen in the dialog; then a day picked and both exports written. The
// window must show what the core makes of the same file. Compressed copies, as dumps are kept,
// must show what the plain sample shows.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <set>
#include <string>

#include "chart/field_chart.h"
#include "dump_list/dump_list_model.h"
#include "grid/field_grid.h"
#include "kelvra/sql_dump_loader.h"
#include "kelvra/value_text.h"
#include "load/day_list.h"
#include "viewer_harness.h"

using kelvra::test::FakeViewerPlatform;
using kelvra::test::ViewerHarness;

namespace {

// What the core alone makes of a file: the rows, their days in order first met, the records.
class CoreLoad : public kelvra::LoadListener {
  public:
    void OnRowRead(std::int64_t, std::string_view, std::string_view day) override {
        ++Rows;
        if (seen_.insert(std::string(day)).second) Days << QString::fromLatin1(day);
    }
    int Rows = 0;
    QStringList Days;

  private:
    std::set<std::string> seen_;
};

QString SamplePath(const QString& name) {
    return QStringLiteral(KELVRA_SAMPLES_DIR) + '/' + name;
}

// Writes `source` to `target` as it is, or compressed by the tool `packer` (gzip, xz, zstd).
bool CopyPacked(const QString& source, const QString& target, const QString& packer) {
    if (packer.isEmpty()) return QFile::copy(source, target);
    QProcess tool;
    tool.setStandardOutputFile(target);
    tool.start(packer, {QStringLiteral("-c"), source});
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

}  // namespace

class SampleDumpsTest : public QObject {
    Q_OBJECT

  private slots:
    void openedAsAUserDoes_data();
    void openedAsAUserDoes();
};

void SampleDumpsTest::openedAsAUserDoes_data() {
    QTest::addColumn<QString>("profileName");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("packer");
    QTest::addColumn<QString>("copyName");
    QTest::newRow("HighFreq") << "highfreq"
                              << "highfreq_2017-08-30.sql"
                              << ""
                              << ""
                              << "highfreq_2017-08-30.sql";
    QTest::newRow("ADCS") << "adcs"
                          << "adcs_2017-08-30.sql"
                          << ""
                          << ""
                          << "adcs_2017-08-30.sql";
    QTest::newRow("EPS") << "eps"
                         << "eps_2017-08-30.sql"
                         << "Sun Current (mA)"
                         << ""
                         << "eps_2017-08-30.sql";
    QTest::newRow("HighFreq, xz") << "highfreq"
                                  << "highfreq_2017-08-30.sql"
                                  << ""
                                  << "xz"
                                  << "highfreq.2017-08-30.sql.xz";
    QTest::newRow("ADCS, zstd") << "adcs"
                                << "adcs_2017-08-30.sql"
                                << ""
                                << "zstd"
                                << "adcs.2017-08-30.sql.zst";
    QTest::newRow("EPS, gzip") << "eps"
                               << "eps_2017-08-30.sql"
                               << "Sun Current (mA)"
                               << "gzip"
                               << "eps.2017-08-30.sql.gz";
}

void SampleDumpsTest::openedAsAUserDoes() {
    QFETCH(QString, profileName);
    QFETCH(QString, sample);
    QFETCH(QString, caption);
    QFETCH(QString, packer);
    QFETCH(QString, copyName);
    const kelvra::TelemetryProfile& profile = *kelvra::FindProfile(profileName.toStdString());

    // A copy, so that the exports are written beside it and not into the source tree.
    QTemporaryDir folder;
    const QString path = folder.filePath(copyName);
    QVERIFY2(CopyPacked(SamplePath(sample), path, packer), qPrintable(SamplePath(sample)));

    kelvra::RecordStore expected(profile);
    CoreLoad core;
    const kelvra::LoadSummary summary = kelvra::LoadSqlDump(
        profile, expected, QFile::encodeName(path).toStdString(), kelvra::kAllDays, core);
    QVERIFY(summary.RowsStored > 0);
    QVERIFY(core.Days.size() > 1);
    QVERIFY(!summary.CompressedDataDamaged);
    // A compressed copy loads what the plain sample loads.
    kelvra::RecordStore plainStore(profile);
    CoreLoad plain;
    const kelvra::LoadSummary plainSummary = kelvra::LoadSqlDump(
        profile, plainStore, QFile::encodeName(SamplePath(sample)).toStdString(), kelvra::kAllDays,
        plain);
    QCOMPARE(summary.RowsStored, plainSummary.RowsStored);
    QCOMPARE(core.Rows, plain.Rows);
    QCOMPARE(core.Days, plain.Days);
    for (int slot = 1; slot <= plainSummary.RowsStored; ++slot) {
        QCOMPARE(expected.Timestamp(slot), plainStore.Timestamp(slot));
        for (int index = 0; index < profile.RecordWidth; ++index) {
            QCOMPARE(expected.Value(slot, index), plainStore.Value(slot, index));
        }
    }

    ViewerHarness viewer(profile);
    QVERIFY(viewer.Show());
    viewer.OpenThroughDialog(QStringList{path});

    kelvra::MainWindow& window = viewer.Window();
    const int count = summary.RowsStored;
    QCOMPARE(viewer.Store().RecordCount(), count);
    QCOMPARE(window.DumpLines().rowCount(), core.Rows);
    auto* selector = viewer.Find<QComboBox>(QStringLiteral("Combo1"));
    QStringList entries;
    for (int i = 0; i < selector->count(); ++i) entries << selector->itemText(i);
    QCOMPARE(entries, core.Days);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(), path);
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text2"))->text(),
             QStringLiteral("#1 / %1").arg(count));

    // The default field, charted over every record, record 1 in the grid.
    const int field = profile.DefaultField;
    QCOMPARE(window.SelectedField(), field);
    QVERIFY(window.Grid().IsOptionChecked(field));
    QCOMPARE(window.Chart().PointCount(), count);
    const QString name = window.Grid().OptionCaption(field);
    QCOMPARE(viewer.Find<QGroupBox>(QStringLiteral("Frame1"))->title(),
             caption.isEmpty() ? name : caption);
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(),
             QString::fromLatin1(expected.Timestamp(1)));
    for (int index = 0; index < profile.FieldCount; ++index) {
        if (!window.Grid().HasCell(index)) continue;
        QCOMPARE(window.Grid().ValueText(index),
                 QString::fromStdString(
                     kelvra::ValueText(profile, index, expected.Value(1, index), ".")));
    }

    // A day picked from the selector reloads the file with that day's records.
    const QString day = core.Days.last();
    QVERIFY(viewer.PickDay(day));
    kelvra::RecordStore oneDay(profile);
    CoreLoad dayCore;
    const kelvra::LoadSummary daySummary = kelvra::LoadSqlDump(
        profile, oneDay, QFile::encodeName(path).toStdString(), day.toStdString(), dayCore);
    QVERIFY(daySummary.RowsStored > 0);
    QCOMPARE(viewer.Store().RecordCount(), daySummary.RowsStored);
    QCOMPARE(window.DumpLines().rowCount(), 2 * core.Rows);
    QCOMPARE(viewer.Find<QLabel>(QStringLiteral("Label3"))->text(),
             QString::fromLatin1(oneDay.Timestamp(1)));

    // Both exports beside the copy.
    viewer.Find<QAction>(QStringLiteral("WriteCSVFile"))->trigger();
    const QString stem = path.left(path.indexOf(u'.'));
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(),
             stem + QStringLiteral(".csv has been written"));
    viewer.Find<QAction>(QStringLiteral("WriteTLMFile"))->trigger();
    QCOMPARE(viewer.Find<QLineEdit>(QStringLiteral("Text4"))->text(),
             stem + QStringLiteral(".tlm has been written"));
    QFile csv(stem + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll().count('\n'), daySummary.RowsStored + 1);
}

QTEST_MAIN(SampleDumpsTest)
#include "test_sample_dumps.moc"
