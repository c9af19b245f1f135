// The desktop entries in packaging/ and the names the viewers give themselves: each entry
// starts its own program and names that program's window class, so that a dock tells the
// three viewers apart and ties each window to its entry.
#include <QFile>
#include <QMap>
#include <QTest>

#include "app/program_identity.h"
#include "kelvra/telemetry_profile.h"

namespace {

QMap<QString, QString> DesktopEntryKeys(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0) keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

}  // namespace

Q_DECLARE_METATYPE(const kelvra::TelemetryProfile*)

class DesktopEntriesTest : public QObject {
    Q_OBJECT

  private slots:
    void entryMatchesProgram_data() {
        QTest::addColumn<const kelvra::TelemetryProfile*>("profile");
        QTest::addColumn<QString>("program");
        QTest::newRow("HighFreq") << &kelvra::HighFreqProfile() << "kelvra_highfreq";
        QTest::newRow("ADCS") << &kelvra::AdcsProfile() << "kelvra_adcs";
        QTest::newRow("EPS") << &kelvra::EpsProfile() << "kelvra_eps";
    }
    void entryMatchesProgram() {
        QFETCH(const kelvra::TelemetryProfile*, profile);
        QFETCH(QString, program);
        QCOMPARE(kelvra::ProgramName(*profile), program);
        const QString entry = QStringLiteral(KELVRA_PACKAGING_DIR "/") +
                              kelvra::DesktopEntryName(*profile) + QStringLiteral(".desktop");
        const QMap<QString, QString> keys = DesktopEntryKeys(entry);
        QVERIFY2(!keys.isEmpty(), qPrintable(entry));
        QCOMPARE(keys.value(QStringLiteral("Exec")), program + QStringLiteral(" %F"));
        QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), program);
    }
};

QTEST_GUILESS_MAIN(DesktopEntriesTest)
#include "test_desktop_entries.moc"
