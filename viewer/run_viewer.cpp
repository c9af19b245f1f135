#include "run_viewer.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include "kelvra/record_store.h"
#include "main_window.h"
#include "qt_viewer_platform.h"

namespace kelvra {

int RunViewer(int argc, char** argv, const TelemetryProfile& profile) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvra Telemetry Decoder"));

    RecordStore store(profile);
    QtViewerPlatform platform;
    MainWindow window(profile, store, platform, QCoreApplication::applicationDirPath(),
                      QLocale::system().decimalPoint());
    window.show();

    const QString loadAtStart = qEnvironmentVariable("KELVRA_LOAD_AT_START");
    if (!loadAtStart.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, loadAtStart] { window.LoadFile(loadAtStart); });
    }
    return QApplication::exec();
}

}  // namespace kelvra
