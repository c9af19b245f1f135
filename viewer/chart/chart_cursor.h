// The chart's cursor: a thin vertical line through the point of the record that the navigator
// shows. It lies on a layer of its own that the chart keeps in a buffer of its own, so moving it
// redraws the line alone, not the hundred thousand points under it.
#pragma once

#include <QColor>

class QCPItemStraightLine;
class QCPLayer;
class QCustomPlot;

namespace kelvra {

class ChartCursor {
  public:
    static const QColor kColour;

    // Adds the cursor's layer and line to `plot`, hidden; the plot must outlive the cursor.
    explicit ChartCursor(QCustomPlot& plot);
    ChartCursor(const ChartCursor&) = delete;
    ChartCursor& operator=(const ChartCursor&) = delete;

    // Marks point `record` of a chart of `pointCount` points and redraws the cursor's layer;
    // hides the mark when `record` is not one of the points (no records: no mark).
    void Mark(int record, int pointCount);

    bool IsShown() const;
    // The marked record; 0 while hidden.
    int Record() const { return record_; }

  private:
    QCustomPlot& plot_;
    QCPLayer* layer_;
    QCPItemStraightLine* line_;
    int record_ = 0;
};

}  // namespace kelvra
