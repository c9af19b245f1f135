// Ties the chart, the navigator and the Dump list together: the chart's cursor marks the
// record the navigator shows, a click in the plot moves the navigator to the record nearest in
// time, a double click (or Enter) on a Dump line moves it to the record stored from that line's row
// or says in the status line why there is none, and the statistics line of the chart frame sums up
// the charted field, over the span chosen on the chart when there is one.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "kelvra/record_store.h"
#include "kelvra/telemetry_profile.h"

class QListView;
class QModelIndex;

namespace kelvra {

class ChartClickHandler;
class ChartCursor;
class ChartStatisticsLabel;
class DumpListModel;
class DumpRowLocator;
class FieldChart;
class RecordNavigator;
class StatusLine;
class WindowLoader;

class RecordLinks : public QObject {
    Q_OBJECT
  public:
    // Everything passed in must outlive the links. `decimalSeparator` is the user's.
    RecordLinks(const TelemetryProfile& profile, const RecordStore& store, FieldChart& chart,
                RecordNavigator& navigator, QListView& dumpList, const DumpListModel& dumpLines,
                const WindowLoader& loader, StatusLine& statusLine,
                const std::string& decimalSeparator, QObject* parent = nullptr);
    ~RecordLinks() override;

    // After the chart was drawn for `field`: the statistics line and the cursor anew.
    void ChartDrawn(int field);
    // The statistics line of the charted field: over the chart's span, or all its points.
    void ShowStatistics();
    // Moves the cursor to the navigator's record (hidden when there is none to chart).
    void MarkShownRecord();
    // What a double click on Dump line `line` does: moves the navigator to the row's record
    // and says which it is, or says why the row has none.
    void ShowDumpLine(int line);

    ChartCursor& Cursor() const { return *cursor_; }
    ChartStatisticsLabel& Statistics() const { return *statistics_; }

  private:
    void MoveNavigatorTo(int record);

    const TelemetryProfile& profile_;
    const RecordStore& store_;
    FieldChart& chart_;
    RecordNavigator& navigator_;
    const WindowLoader& loader_;
    StatusLine& statusLine_;
    std::string decimalSeparator_;
    std::unique_ptr<ChartCursor> cursor_;
    std::unique_ptr<ChartStatisticsLabel> statistics_;
    std::unique_ptr<DumpRowLocator> rowLocator_;
    ChartClickHandler* clicks_;
    int field_ = -1;
};

}  // namespace kelvra
