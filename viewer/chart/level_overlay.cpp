/*
 * Splits a series by limit level and draws the part outside the limits with four plottables of its
 * own, bars and dots for caution and for alarm. SetBars and SetPoints each replace the whole
 * overlay, filling one kind and emptying the other, so nothing of the previous chart style stays
 * behind. None of the methods replots, so a change shows at the plot's next replot.
 */
#include "chart/level_overlay.h"

#include <qcustomplot.h>

#include <cmath>

#include "look/window_style.h"

namespace kelvra {
namespace {

constexpr double kDotSize = 6;

QCPBars* MakeBars(QCustomPlot& plot, const QColor& colour) {
    auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
    bars->setBrush(colour);
    bars->setPen(QPen(colour.darker(130), 1));
    bars->setAntialiased(false);
    bars->setAntialiasedFill(false);
    // The width counts in units of the record axis, so the bars widen and narrow with the zoom.
    bars->setWidthType(QCPBars::wtPlotCoords);
    return bars;
}

QCPGraph* MakeDots(QCustomPlot& plot, const QColor& colour) {
    QCPGraph* dots = plot.addGraph(plot.xAxis, plot.yAxis);
    dots->setLineStyle(QCPGraph::lsNone);
    dots->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDisc, colour.darker(130), colour, kDotSize));
    dots->setAdaptiveSampling(true);
    return dots;
}

}  // namespace

LevelOverlay::LevelOverlay(QCustomPlot& plot)
    : cautionBars_(MakeBars(plot, kCautionColour)),
      alarmBars_(MakeBars(plot, kAlarmColour)),
      cautionPoints_(MakeDots(plot, kCautionColour)),
      alarmPoints_(MakeDots(plot, kAlarmColour)) {}

void LevelOverlay::SetBars(const BarSeries& series, QCPBars& inside, bool outline) {
    QVector<QCPBarsData> plain;
    QVector<QCPBarsData> caution;
    QVector<QCPBarsData> alarm;
    // Levels is either empty or must hold an entry for every bar, at the same index as the bar.
    if (series.Levels.empty()) {
        plain = series.Bars;
    } else {
        plain.reserve(series.Bars.size());
        for (qsizetype i = 0; i < series.Bars.size(); ++i) {
            const LimitLevel level = series.Levels[static_cast<std::size_t>(i)];
            (level == LimitLevel::Alarm     ? alarm
             : level == LimitLevel::Caution ? caution
                                            : plain)
                .append(series.Bars[i]);
        }
    }
    // The true says the data is sorted already and skips the container's own sort. The split keeps
    // the order of series.Bars, so those must come by ascending key.
    inside.data()->set(plain, true);
    cautionBars_->data()->set(caution, true);
    alarmBars_->data()->set(alarm, true);
    for (QCPBars* bars : {&inside, cautionBars_, alarmBars_}) {
        bars->setWidth(series.Width);
        // Only the style of the existing pen changes, so each kind keeps its own edge colour and
        // width for when the outline returns.
        QPen pen = bars->pen();
        pen.setStyle(outline ? Qt::SolidLine : Qt::NoPen);
        bars->setPen(pen);
    }
    cautionPoints_->data()->clear();
    alarmPoints_->data()->clear();
}

void LevelOverlay::SetPoints(std::span<const double> values, const LevelOfValue& levelOf) {
    cautionBars_->data()->clear();
    alarmBars_->data()->clear();
    QVector<QCPGraphData> caution;
    QVector<QCPGraphData> alarm;
    // Without a level function both lists stay empty, and the set calls below then remove any
    // earlier dots.
    if (levelOf) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double value = values[i];
            if (!std::isfinite(value)) continue;  // marked at the plot's edge instead
            const LimitLevel level = levelOf(value);
            if (level == LimitLevel::Inside) continue;
            (level == LimitLevel::Alarm ? alarm : caution)
                .append(QCPGraphData(static_cast<double>(i + 1), value));
        }
    }
    cautionPoints_->data()->set(caution, true);
    alarmPoints_->data()->set(alarm, true);
}

void LevelOverlay::Clear() {
    cautionBars_->data()->clear();
    alarmBars_->data()->clear();
    cautionPoints_->data()->clear();
    alarmPoints_->data()->clear();
}

}  // namespace kelvra
