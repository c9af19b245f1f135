#include "run_viewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include "app/main_window.h"
#include "app/program_identity.h"
#include "app/record_store_maker.h"
#include "open/open_command.h"
#include "platform/native_path.h"
#include "platform/qt_viewer_platform.h"

namespace kelvra {
namespace {

// The files to open at start, as full paths. Taken from the arguments as the system handed
// them (QApplication has taken its own out by now): QCoreApplication::arguments() would turn
// bytes that are not UTF-8 into U+FFFD and name another file.
QStringList FilesToOpenAtStart(int argc, char** argv) {
    QStringList names;
    for (int i = 1; i < argc; ++i) names << PathFromNative(argv[i]);
    const QByteArray fromEnvironment = qgetenv("KELVRA_LOAD_AT_START");
    if (!fromEnvironment.isEmpty()) names << PathFromNative(fromEnvironment);
    QStringList paths;
    for (const QString& name : names) paths << QFileInfo(name).absoluteFilePath();
    return paths;
}

}  // namespace

int RunViewer(int argc, char** argv, const TelemetryProfile& profile) {
    QApplication application(argc, argv);
    // Each viewer a window class of its own, the one its desktop entry names: a dock then
    // keeps the three apart. (Message boxes name their titles themselves.)
    QApplication::setApplicationName(ProgramName(profile));
    QGuiApplication::setDesktopFileName(DesktopEntryName(profile));

    QtViewerPlatform platform;
    const std::unique_ptr<RecordStore> store = MakeRecordStore(profile, platform, nullptr);
    if (!store) return 1;
    MainWindow window(profile, *store, platform, QCoreApplication::applicationDirPath(),
                      QLocale::system().decimalPoint());
    window.show();

    const QStringList atStart = FilesToOpenAtStart(argc, argv);
    if (!atStart.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, atStart] { window.Opener().OpenFiles(atStart); });
    }
    return QApplication::exec();
}

}  // namespace kelvra
