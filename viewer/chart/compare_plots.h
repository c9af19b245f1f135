// The fields a chart compares with its selected field: a line for each in its own colour, on
// a value axis of its colour at the right (one axis for the fields of one unit; a field of the
// selected field's unit uses the selected field's axis at the left), and a legend above the
// plot that names every field with its unit.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "chart/value_range.h"

class QCPAbstractPlottable;
class QCPAxis;
class QCPGraph;
class QCustomPlot;

namespace kelvra {

class ComparePlots {
  public:
    struct Series {
        int Field = 0;
        int Slot = 0;  // its colour: CompareFields::ColourOf(Slot)
        QString Name;
        QString Unit;                // empty for a field without one
        std::vector<double> Values;  // point r's value at r - 1
    };

    // `plot` must outlive the plots.
    explicit ComparePlots(QCustomPlot& plot);
    ~ComparePlots();
    ComparePlots(const ComparePlots&) = delete;
    ComparePlots& operator=(const ComparePlots&) = delete;

    // Draws `added` beside the selected field's `selected` series, named `selectedTitle` in
    // the legend; no legend and no added axis when `added` is empty. Sets the range of every
    // added axis; the selected field's axis is the caller's (see SpanOnSelectedAxis). Does not
    // replot.
    void Draw(QCPAbstractPlottable& selected, const QString& selectedTitle,
              const QString& selectedUnit, std::vector<Series> added);

    const std::vector<Series>& Added() const { return added_; }
    // The line of added field `field`, the axis it is drawn on; nullptr when it is not added.
    QCPGraph* GraphOf(int field) const;
    QCPAxis* AxisOf(int field) const;
    // The finite values of the added fields drawn on the selected field's axis.
    std::optional<ValueSpan> SpanOnSelectedAxis() const;

  private:
    void RemoveDrawn();
    void ShowLegend(bool shown);

    QCustomPlot& plot_;
    std::vector<Series> added_;
    std::vector<QCPGraph*> graphs_;  // parallel to added_
    std::vector<QCPAxis*> axes_;     // the added axes at the right
    bool legendAbove_ = false;
};

}  // namespace kelvra
