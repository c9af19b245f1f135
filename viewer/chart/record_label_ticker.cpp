#include "chart/record_label_ticker.h"

#include <algorithm>
#include <cmath>

namespace kelvra {

namespace {
constexpr int kPointsPerLabel = 40;
// How many ticks the library aims at when it spaces them itself.
constexpr int kAutomaticTickCount = 8;
}  // namespace

int LabelStepForPoints(long long pointCount) {
    if (pointCount <= kPointsPerLabel) return 0;
    const long long quotient = pointCount / kPointsPerLabel;
    const long long remainder = pointCount % kPointsPerLabel;
    const long long twice = 2 * remainder;
    long long step = quotient;
    if (twice > kPointsPerLabel || (twice == kPointsPerLabel && quotient % 2 == 1)) ++step;
    return static_cast<int>(step);
}

RecordLabelTicker::RecordLabelTicker() {
    setTickOrigin(1.0);  // ticks at points 1, 1 + step, 1 + 2 step ...
    setTickCount(kAutomaticTickCount);
}

void RecordLabelTicker::SetRecords(int count, LabelSource labels) {
    count_ = std::max(count, 0);
    labels_ = std::move(labels);
}

void RecordLabelTicker::SetFixedStep(int step) {
    fixedStep_ = std::max(step, 0);
}

double RecordLabelTicker::StepFor(const QCPRange& range) {
    return getTickStep(range);
}

double RecordLabelTicker::getTickStep(const QCPRange& range) {
    if (fixedStep_ > 0) return fixedStep_;
    // Points are whole numbers: a step below one point would label nothing new.
    return std::max(1.0, std::ceil(QCPAxisTicker::getTickStep(range)));
}

int RecordLabelTicker::getSubTickCount(double) {
    return 0;
}

QString RecordLabelTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    const double rounded = std::round(tick);
    if (std::abs(tick - rounded) > 1e-6 || rounded < 1 || rounded > count_ || !labels_) {
        return QString();
    }
    return labels_(static_cast<int>(rounded));
}

}  // namespace kelvra
