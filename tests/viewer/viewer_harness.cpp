/*
 * Sets up one viewer window over temporary folders and drives it the way a user would. The
 * constructor builds the record store first and then the window over it, with the fake platform
 * standing in for the desktop. Loads start either straight through the window's open command or
 * through its File menu, where the fake platform holds the dialog's answer. Picking a day needs a
 * window that can show its popup list.
 */
#include "viewer_harness.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTest>

#include "kelvra/value_text.h"
#include "window_parts.h"

namespace kelvra::test {

ViewerHarness::ViewerHarness(const TelemetryProfile& profile, const QString& decimalSeparator,
                             const std::optional<QByteArray>& settings)
    : profile_(profile), decimalSeparator_(decimalSeparator), store_(profile) {
    // Written before the window is built, so the settings are already in the folder when the
    // window receives its path.
    if (settings) {
        QFile file(programFolder_.filePath(QStringLiteral("conf.ini")));
        if (file.open(QIODevice::WriteOnly)) file.write(*settings);
    }
    window_ = std::make_unique<MainWindow>(profile_, store_, platform_, programFolder_.path(),
                                           decimalSeparator_);
}

bool ViewerHarness::Show() {
    window_->show();
    return QTest::qWaitForWindowExposed(window_.get());
}

QString ViewerHarness::WriteFile(const QString& fileName, const QByteArray& text) {
    const QString path = dataFolder_.filePath(fileName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
    return path;
}

void ViewerHarness::LoadRecords(int count, const QString& fileName, int valuesPerRow) {
    DumpBuilder dump(profile_);
    dump.AddRecords(count, valuesPerRow);
    OpenFile(*window_, WriteFile(fileName, dump.Text()));
}

void ViewerHarness::OpenThroughDialog(const std::optional<QStringList>& paths) {
    // The answer is queued before the action is triggered, because the dialog is asked during the
    // trigger. With nullopt the first field is true, meaning Cancel, and the path list is empty.
    platform_.FileChoices.push_back(
        FakeViewerPlatform::FileChoice{!paths.has_value(), paths.value_or(QStringList())});
    if (QAction* open = Find<QAction>(QStringLiteral("MenuFileOpen"))) open->trigger();
}

bool ViewerHarness::PickDay(const QString& day) {
    auto* selector = Find<QComboBox>(QStringLiteral("Combo1"));
    if (selector == nullptr) return false;
    // Case counts here: "2017-Aug-3" and "2017-AUG-3" can both be entries of one list.
    const int index = selector->findText(day, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) return false;
    selector->showPopup();
    QAbstractItemView* list = selector->view();
    // The entry's rectangle is only usable once the popup is laid out on screen. It is in viewport
    // coordinates, so the click goes to the viewport.
    if (!QTest::qWaitForWindowExposed(list->window())) return false;
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QTest::qWait(1);
    // A click that missed the entry would leave the list open or another text in the selector.
    return !list->window()->isVisible() && selector->currentText() == day;
}

QString ViewerHarness::ExpectedValueText(int record, int index) const {
    return QString::fromStdString(ValueText(profile_, index,
                                            DumpBuilder::FixtureValue(profile_, record, index),
                                            decimalSeparator_.toStdString()));
}

}  // namespace kelvra::test
