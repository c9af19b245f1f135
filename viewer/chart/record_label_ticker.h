// Ticks of the chart's record axis: point r stands at key r and is labelled with its record's
// time of day. With a fixed step there is a tick and a label every `step` points from point 1;
// without one the step follows the library's own choice, rounded up to whole points.
#pragma once

#include <qcustomplot.h>

#include <functional>

namespace kelvra {

// The label step for `pointCount` points: 0 (the library's own spacing) up to 40 points, else
// pointCount / 40 rounded to the nearest whole number, halves to the even neighbour.
int LabelStepForPoints(long long pointCount);

class RecordLabelTicker : public QCPAxisTicker {
  public:
    using LabelSource = std::function<QString(int record)>;

    RecordLabelTicker();

    // The points 1 .. count and the label of each.
    void SetRecords(int count, LabelSource labels);
    // 0 for the library's own spacing.
    void SetFixedStep(int step);
    // The step, in points, that ticks over `range` will have.
    double StepFor(const QCPRange& range);

  protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

  private:
    int count_ = 0;
    int fixedStep_ = 0;
    LabelSource labels_;
};

}  // namespace kelvra
