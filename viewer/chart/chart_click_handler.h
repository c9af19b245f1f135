// Clicks on the chart: a press and release of the left button inside the plot that stays within
// a few pixels (the desktop's drag distance) names the record the finder gives for it. A press
// that moves further is a drag, which pans the chart and names nothing; the wheel and hovering
// are left to the chart.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QCustomPlot;
class QMouseEvent;

namespace kelvra {

class ChartClickHandler : public QObject {
    Q_OBJECT
  public:
    // The record at a position of the plot, or 0 for none.
    using PointFinder = std::function<int(const QPoint& pos)>;

    // Watches `plot`'s presses and releases; `pointAt` finds the record under a click.
    ChartClickHandler(QCustomPlot& plot, PointFinder pointAt);

  signals:
    // The user clicked where `record` is found.
    void RecordClicked(int record);

  private:
    void OnPress(QMouseEvent* event);
    void OnRelease(QMouseEvent* event);

    QCustomPlot& plot_;
    PointFinder pointAt_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

}  // namespace kelvra
