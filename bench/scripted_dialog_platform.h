// What the window benchmarks share: the desktop as Qt gives it but with a file dialog that
// answers at once, and a Qt timer's reading in milliseconds.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/qt_viewer_platform.h"

namespace bench {

// The desktop as Qt gives it, but a file dialog that answers with `Path` at once (and Cancel
// once `Path` is cleared, which reloads the previous choice).
class ScriptedDialogPlatform : public kelvra::QtViewerPlatform {
  public:
    std::optional<QStringList> ChooseFilesToOpen(QWidget*, const QStringList&) override {
        if (Path.isEmpty()) return std::nullopt;
        return QStringList{Path};
    }
    QString Path;
};

inline double MillisecondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace bench
