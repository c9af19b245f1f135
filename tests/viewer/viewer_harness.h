// One viewer window under test: its profile's record store, a fake desktop, a program folder
// (with an optional conf.ini) and a data folder for dumps, all temporary.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "dump_builder.h"
#include "fake_viewer_platform.h"
#include "kelvra/record_store.h"

namespace kelvra::test {

class ViewerHarness {
  public:
    // `settings`: the text of conf.ini in the program folder, or none for no such file.
    explicit ViewerHarness(const TelemetryProfile& profile,
                           const QString& decimalSeparator = QStringLiteral("."),
                           const std::optional<QByteArray>& settings = std::nullopt);

    const TelemetryProfile& Profile() const { return profile_; }
    RecordStore& Store() { return store_; }
    FakeViewerPlatform& Platform() { return platform_; }
    MainWindow& Window() { return *window_; }
    QString ProgramFolder() const { return programFolder_.path(); }
    QString DataFolder() const { return dataFolder_.path(); }

    // Shows the window and waits until it is exposed; false when it never was.
    bool Show();

    // Writes `text` as `fileName` in the data folder and returns its path.
    QString WriteFile(const QString& fileName, const QByteArray& text);
    // Writes a dump of `count` fixture records as `fileName` and opens it as a drop of that
    // one file does.
    void LoadRecords(int count, const QString& fileName = QStringLiteral("dump.sql"),
                     int valuesPerRow = 0);

    // File, "Open SQL File", with the dialog answering `paths` (Cancel for nullopt).
    void OpenThroughDialog(const std::optional<QStringList>& paths);
    // Picks `day` from the day selector's list as a user does: opens the list and clicks the
    // entry. False when the entry or its list couldn't be reached.
    bool PickDay(const QString& day);

    // The window's child named `name`, or nullptr.
    template <typename Widget>
    Widget* Find(const QString& name) const {
        return window_->findChild<Widget*>(name);
    }

    // The value text that `record`'s value `index` shows in this window.
    QString ExpectedValueText(int record, int index) const;

  private:
    const TelemetryProfile& profile_;
    QString decimalSeparator_;
    QTemporaryDir programFolder_;
    QTemporaryDir dataFolder_;
    RecordStore store_;
    FakeViewerPlatform platform_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace kelvra::test
