// The marks of a chart's values that are not finite, which have no bar or line point: +inf a
// filled triangle pointing up at the plot's top edge, -inf one pointing down at its bottom
// edge, a value that is not a number a ring at the bottom edge (its line has a gap there).
// They stay at the edges whatever the value axis shows, in a colour of their own.
#pragma once

#include <QColor>
#include <QVector>
#include <optional>
#include <span>

class QCPGraph;
class QCustomPlot;

namespace kelvra {

class NonFiniteMarks {
  public:
    static inline const QColor kColour{200, 30, 30};

    // Adds the marks' graphs to `plot`, which must outlive them.
    explicit NonFiniteMarks(QCustomPlot& plot);

    // Marks the values of `values` (point r at r - 1) that are not finite, and no others.
    void Mark(std::span<const double> values);
    // Puts the marks at the edges of the value axis' range; for after the range changed.
    void Place();

    // The vertical pixel at which the mark of `value` stands, or nullopt for a finite value.
    std::optional<double> MarkPixel(double value) const;

    // The graphs of +inf, -inf and not-a-number marks.
    QCPGraph* Above() const { return above_; }
    QCPGraph* Below() const { return below_; }
    QCPGraph* NotANumber() const { return notANumber_; }

  private:
    QCustomPlot& plot_;
    QCPGraph* above_;
    QCPGraph* below_;
    QCPGraph* notANumber_;
    QVector<double> aboveKeys_;
    QVector<double> belowKeys_;
    QVector<double> notANumberKeys_;
};

}  // namespace kelvra
