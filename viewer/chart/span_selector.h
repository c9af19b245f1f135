// A span of records chosen on the chart: Shift and a drag across the plot select the records
// between the press and the release, shaded behind the series. A double click on the plot or
// Escape while it has the focus lets the span go. Without Shift a drag pans as ever.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QCPItemRect;
class QCustomPlot;
class QMouseEvent;

namespace kelvra {

class SpanSelector : public QObject {
    Q_OBJECT
  public:
    // How many points the chart has (point r at key r).
    using PointCount = std::function<int()>;

    // Watches `plot`'s mouse and keys; `pointCount` tells the chart's points at any time.
    SpanSelector(QCustomPlot& plot, PointCount pointCount);

    bool HasSpan() const { return first_ > 0; }
    // The span's first and last record; 0 without a span.
    int First() const { return first_; }
    int Last() const { return last_; }

    // Selects records `first` .. `last` (either order), clipped to the points; no span when
    // nothing is left. Shades it, replots and tells SpanChanged when it changed.
    void Select(int first, int last);
    // No span (replots and tells SpanChanged when there was one).
    void Clear();

  signals:
    void SpanChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnPress(QMouseEvent* event);
    void OnMove(QMouseEvent* event);
    void OnRelease(QMouseEvent* event);
    int RecordAt(const QPoint& pos) const;
    void Shade();

    QCustomPlot& plot_;
    PointCount pointCount_;
    QCPItemRect* shade_;
    bool dragging_ = false;
    QPoint pressedAt_;
    int first_ = 0;
    int last_ = 0;
};

}  // namespace kelvra
