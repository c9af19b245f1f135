/*
 * Turns events from the scroll bar, the plot, the chart's span, the loader and the Dump list into
 * updates of the cursor, the statistics line and the navigator. A chart click and a Dump line both
 * end in the scroll bar's value, and its change signal then moves the cursor, so neither has to
 * mark it. ChartDrawn stores the field index that later refreshes of the statistics reuse.
 */
#include "navigator/record_links.h"

#include <qcustomplot.h>
#include <QListView>
#include <QScrollBar>

#include "chart/chart_click_handler.h"
#include "chart/chart_cursor.h"
#include "chart/chart_statistics_label.h"
#include "chart/field_chart.h"
#include "chart/field_statistics.h"
#include "chart/span_selector.h"
#include "dump_list/dump_row_locator.h"
#include "load/window_loader.h"
#include "navigator/record_navigator.h"
#include "widgets/status_line.h"

namespace kelvra {

RecordLinks::RecordLinks(const TelemetryProfile& profile, const RecordStore& store,
                         FieldChart& chart, RecordNavigator& navigator, QListView& dumpList,
                         const DumpListModel& dumpLines, const WindowLoader& loader,
                         StatusLine& statusLine, const std::string& decimalSeparator,
                         QObject* parent)
    : QObject(parent),
      profile_(profile),
      store_(store),
      chart_(chart),
      navigator_(navigator),
      loader_(loader),
      statusLine_(statusLine),
      decimalSeparator_(decimalSeparator),
      cursor_(std::make_unique<ChartCursor>(*chart.Plot())),
      statistics_(std::make_unique<ChartStatisticsLabel>(*chart.Frame(), chart.Plot()->y())),
      rowLocator_(std::make_unique<DumpRowLocator>(profile, store, dumpLines)),
      clicks_(new ChartClickHandler(
          *chart.Plot(), [&chart](const QPoint& pos) { return chart.RecordNearest(pos); })) {
    // The navigator connected RefreshNavigator to this signal in its own constructor. Qt calls
    // slots in the order of connection, so the range and the value boxes are up to date before the
    // cursor is marked.
    connect(navigator_.ScrollBar(), &QScrollBar::valueChanged, this, &RecordLinks::MarkShownRecord);
    connect(clicks_, &ChartClickHandler::RecordClicked, this, &RecordLinks::MoveNavigatorTo);
    connect(&chart_.Span(), &SpanSelector::SpanChanged, this, &RecordLinks::ShowStatistics);
    // A span of the records of an earlier load means nothing in the new one.
    connect(&loader_, &WindowLoader::LoadFinished, this, [this] { chart_.Span().Clear(); });
    // Enter on a line, and a double click, activate it.
    connect(&dumpList, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { ShowDumpLine(index.row()); });
}

// Defined here because the header only declares the types behind the unique_ptr members, and
// deleting them needs the full types.
RecordLinks::~RecordLinks() = default;

void RecordLinks::ChartDrawn(int field) {
    // Stored first, since ShowStatistics reads it.
    field_ = field;
    ShowStatistics();
    MarkShownRecord();
}

void RecordLinks::ShowStatistics() {
    const SpanSelector& span = chart_.Span();
    if (!span.HasSpan()) {
        const FieldStatistics stats = FieldStatistics::Of(chart_.Values());
        statistics_->Show(StatisticsText(profile_, field_, stats, decimalSeparator_));
        return;
    }
    const FieldStatistics stats =
        FieldStatistics::OfRecords(chart_.Values(), span.First(), span.Last());
    // The span's ends are slot numbers too, so they also fetch the two timestamps from the store.
    const RecordSpan records = MakeRecordSpan(
        span.First(), span.Last(), store_.Timestamp(span.First()), store_.Timestamp(span.Last()));
    statistics_->Show(SpanStatisticsTexts(profile_, field_, records, stats, decimalSeparator_));
}

void RecordLinks::MarkShownRecord() {
    cursor_->Mark(navigator_.Position(), chart_.PointCount());
}

void RecordLinks::MoveNavigatorTo(int record) {
    // Without this test the scroll bar would clamp the number: with a range up to 10, record 12
    // would silently show record 10.
    if (record < 1 || record > store_.RecordCount()) return;
    // A change of the scroll bar's value refreshes the navigator and moves the cursor.
    navigator_.ScrollBar()->setValue(record);
}

void RecordLinks::ShowDumpLine(int line) {
    const DumpRowTarget target = rowLocator_->Locate(line, loader_.LastDayFilter());
    // A slot of 0 leaves the navigator where it is; the status text is shown independently of the
    // move.
    if (target.Slot > 0) MoveNavigatorTo(target.Slot);
    if (!target.Status.isEmpty()) statusLine_.Show(target.Status);
}

}  // namespace kelvra
