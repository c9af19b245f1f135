/*
 * Charts one field of the record store as bars or as a line, together with compared fields, limits
 * and marks for non-finite values, and answers what lies under the mouse. DrawFieldChart copies
 * the field's values out of the store; later scaling, hit testing and bar building work on that
 * copy, so new records show up only after another call. Zoom and pan arrive through
 * OnRangeChanged, which keeps the view inside the points and then refits labels and bars. Bars are
 * rebuilt for the visible range and pixel width, while the line holds all points at once.
 */
#include "chart/field_chart.h"

#include <qcustomplot.h>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLocale>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/bar_decimation.h"
#include "chart/compare_plots.h"
#include "chart/level_overlay.h"
#include "chart/limit_lines.h"
#include "chart/non_finite_marks.h"
#include "chart/record_label_ticker.h"
#include "chart/span_selector.h"
#include "chart/value_range.h"
#include "kelvra/csv_export.h"
#include "look/window_fonts.h"
#include "look/window_style.h"
#include "widgets/caption_frame.h"

namespace kelvra {
namespace {

const QColor kSeriesColour(0, 70, 150);
const QColor kBarFill(90, 140, 210);
constexpr int kLineWidth = 3;  // much thicker than the bars' outline
constexpr double kPlainBarWidth = 0.8;
constexpr int kHoverReach = 6;  // pixels around a point that still count as "on" it
// Bars narrower than this many pixels get no outline: their edges would stripe the chart.
constexpr double kOutlineMinPixels = 3;

// Numbers on the value axis: the user's decimal separator and no digit grouping, which next
// to a comma separator would read as decimals.
QLocale AxisLocale(const QString& decimalSeparator) {
    QLocale locale = QLocale::system();
    if (locale.decimalPoint() != decimalSeparator) {
        // German supplies the comma; for any other separator the C locale supplies a point.
        locale = decimalSeparator == QStringLiteral(",") ? QLocale(QLocale::German) : QLocale::c();
    }
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

}  // namespace

FieldChart::FieldChart(const RecordStore& store, const QString& decimalSeparator, QWidget* client)
    : QObject(client),
      store_(store),
      decimalSeparator_(decimalSeparator.toStdString()),
      frame_(new CaptionFrame(client)),
      plot_(new QCustomPlot(frame_)),
      barsCheck_(new QCheckBox(QStringLiteral("B"), frame_)),
      ticker_(QSharedPointer<RecordLabelTicker>::create()) {
    frame_->setObjectName(QStringLiteral("Frame1"));
    frame_->setFont(WindowFont(9.75, true));

    plot_->setObjectName(QStringLiteral("MSChart1"));
    plot_->setFont(WindowFont(8.25));
    plot_->setToolTip(QStringLiteral("graphical value"));
    plot_->setLocale(AxisLocale(decimalSeparator));
    plot_->setPlottingHint(QCP::phFastPolylines, true);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
        axis->setTickLabelFont(WindowFont(8.25));
        axis->setLabelFont(WindowFont(8.25));
    }
    plot_->xAxis->setTicker(ticker_);
    plot_->xAxis->grid()->setVisible(false);
    // The legend names the series that a chart of compared fields shows, and no others.
    plot_->setAutoAddPlottableToLegend(false);

    line_ = plot_->addGraph();
    line_->setPen(QPen(kSeriesColour, kLineWidth));
    line_->setAdaptiveSampling(true);
    bars_ = new QCPBars(plot_->xAxis, plot_->yAxis);
    bars_->setPen(QPen(kSeriesColour, 1));
    bars_->setBrush(kBarFill);
    bars_->setAntialiased(false);
    bars_->setAntialiasedFill(false);
    bars_->setWidthType(QCPBars::wtPlotCoords);
    levels_ = std::make_unique<LevelOverlay>(*plot_);
    marks_ = std::make_unique<NonFiniteMarks>(*plot_);
    limitLines_ = std::make_unique<LimitLines>(*plot_);
    compare_ = std::make_unique<ComparePlots>(*plot_);
    span_ = new SpanSelector(*plot_, [this] { return count_; });

    barsCheck_->setObjectName(QStringLiteral("Check1"));
    barsCheck_->setFont(WindowFont(8.25));
    barsCheck_->setChecked(true);
    // Box and "B" have to fit the check box's 25 pixels; it covers the chart's corner with the
    // window's colour (a style sheet paints the background, not the palette).
    barsCheck_->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 2px; background-color: rgb(%1, %2, %3); }")
            .arg(kWindowColour.red())
            .arg(kWindowColour.green())
            .arg(kWindowColour.blue()));
    barsCheck_->raise();  // sits over the chart's lower right corner

    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            &FieldChart::OnRangeChanged);
    connect(plot_->yAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this] { marks_->Place(); });
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this] { ShowAllPoints(); });
    // The axis rect's width is known for sure only once the plot has laid itself out.
    connect(plot_, &QCustomPlot::afterLayout, this, [this] {
        // A replot lays the plot out too, so the width check keeps the bars from being rebuilt
        // each time.
        if (ShowsBars() && PlotPixelWidth() != barsPixelWidth_) UpdateBars();
    });
    connect(barsCheck_, &QCheckBox::toggled, this, &FieldChart::StyleToggled);
    plot_->installEventFilter(this);

    ticker_->SetRecords(0, {});
    // This already runs OnRangeChanged and, with the box checked, UpdateBars, so the ticker, the
    // bars and the overlays have to exist by now.
    plot_->xAxis->setRange(0.5, 1.5);
    plot_->yAxis->setRange(0, 1);
}

FieldChart::~FieldChart() = default;

void FieldChart::SetGeometry(const QRect& frame, const QRect& chartInFrame,
                             const QRect& checkInFrame) {
    frame_->setGeometry(frame);
    frame_->SetCaptionBand(chartInFrame.top());
    plot_->setGeometry(chartInFrame);
    barsCheck_->setGeometry(checkInFrame);
}

void FieldChart::SetCaption(const QString& caption) {
    frame_->setTitle(caption);
}

bool FieldChart::ShowsBars() const {
    return barsCheck_->isChecked();
}

QString FieldChart::LabelOf(int record) const {
    if (!store_.HasSlot(record)) return QString();
    const std::string_view timestamp = store_.Timestamp(record);
    // Characters 12 to 19: the time of day in "YYYY-MM-DD HH:MM:SS UTC".
    constexpr std::size_t kTimeStart = 11;
    constexpr std::size_t kTimeLength = 8;
    // Up to 11 characters there is no time part, so the label is empty; a timestamp cut off after
    // the minutes gives just hours and minutes.
    if (timestamp.size() <= kTimeStart) return QString();
    const std::string_view time = timestamp.substr(kTimeStart, kTimeLength);
    return QString::fromUtf8(time.data(), static_cast<qsizetype>(time.size()));
}

void FieldChart::SetFieldTitles(FieldTitleSource titles) {
    titles_ = std::move(titles);
}

FieldChart::FieldTitle FieldChart::TitleOf(int field) const {
    if (titles_) return titles_(field);
    return {QStringLiteral("field %1").arg(field), QString()};
}

void FieldChart::SetLimits(const Limits* limits) {
    // Kept as a pointer: the limits must stay alive until they are replaced or set to nullptr.
    limits_ = limits;
    ShowLimits();
    plot_->replot();
}

LevelOfValue FieldChart::LevelFunction() const {
    if (!limits_ || !hasValues_ || !limits_->Of(field_)) return {};
    // The field is captured by value, so the function keeps judging the field it was made for
    // after field_ changes; the limits are still reached through the pointer.
    return
        [limits = limits_, field = field_](double value) { return limits->LevelOf(field, value); };
}

// Limits affect both the colouring of values and the axis range, so both are redone; the caller
// replots.
void FieldChart::ShowLimits() {
    limitLines_->Show(limits_ && hasValues_ ? limits_->Of(field_) : nullptr);
    if (ShowsBars()) {
        UpdateBars();
    } else {
        levels_->SetPoints(values_, LevelFunction());
    }
    ScaleValueAxis();
}

CompareFields::Change FieldChart::ToggleAddedField(int field) {
    // A field outside the records is answered as Selected, the result that means nothing has
    // changed.
    if (field < 0 || field >= store_.RecordWidth()) return CompareFields::Change::Selected;
    const CompareFields::Change change = compareFields_.Toggle(field, field_);
    if (change == CompareFields::Change::Added || change == CompareFields::Change::Removed) {
        // false: the fields already drawn reuse their values, and only a new one is read from the
        // store.
        DrawAddedFields(false);
        ScaleValueAxis();
        plot_->replot();
    }
    return change;
}

void FieldChart::ClearAddedFields() {
    if (compareFields_.Fields().empty()) return;
    compareFields_.Clear();
    DrawAddedFields(false);
    ScaleValueAxis();
    plot_->replot();
}

std::vector<int> FieldChart::AddedFields() const {
    std::vector<int> fields;
    for (const CompareFields::Added& added : compareFields_.Fields()) fields.push_back(added.Field);
    return fields;
}

void FieldChart::DrawAddedFields(bool reread) {
    std::vector<ComparePlots::Series> added;
    for (const CompareFields::Added& field : compareFields_.Fields()) {
        // A field that stays keeps the values it has, unless the records changed.
        const auto drawn = std::find_if(
            compare_->Added().begin(), compare_->Added().end(),
            [&](const ComparePlots::Series& series) { return series.Field == field.Field; });
        if (!reread && drawn != compare_->Added().end()) {
            // Copied, since the series belongs to compare_, which replaces its list in Draw. Its
            // slot is still right, because a field keeps its slot while it stays added.
            added.push_back(*drawn);
            continue;
        }
        ComparePlots::Series series;
        series.Field = field.Field;
        series.Slot = field.Slot;
        const FieldTitle title = TitleOf(field.Field);
        series.Name = title.Name;
        series.Unit = title.Unit;
        series.Values.resize(static_cast<std::size_t>(count_));
        for (int r = 1; r <= count_; ++r) {
            series.Values[static_cast<std::size_t>(r - 1)] = store_.Value(r, field.Field);
        }
        added.push_back(std::move(series));
    }
    const FieldTitle selected = TitleOf(field_);
    QCPAbstractPlottable& shown = ShowsBars() ? static_cast<QCPAbstractPlottable&>(*bars_)
                                              : static_cast<QCPAbstractPlottable&>(*line_);
    compare_->Draw(shown,
                   selected.Unit.isEmpty()
                       ? selected.Name
                       : selected.Name + QStringLiteral(" (") + selected.Unit + QLatin1Char(')'),
                   selected.Unit, std::move(added));
}

// Reads the field anew and redraws the whole chart; needed after a change of field, records or bar
// style. An unknown field leaves values_ empty, yet count_ still holds, so compared fields are
// charted over all records.
void FieldChart::DrawFieldChart(int field) {
    field_ = field;
    count_ = std::clamp(store_.RecordCount(), 0, store_.Capacity());
    hasValues_ = field >= 0 && field < store_.RecordWidth();
    values_.resize(hasValues_ ? static_cast<std::size_t>(count_) : 0);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        values_[i] = store_.Value(static_cast<int>(i) + 1, field);
    }
    ticker_->SetRecords(count_, [this](int record) { return LabelOf(record); });
    labelStep_ = LabelStepForPoints(count_);

    const bool bars = ShowsBars();
    line_->setVisible(!bars);
    bars_->setVisible(bars);
    // The hidden series is emptied. The bars get their data at the end, through ShowAllPoints and
    // UpdateView, as it depends on the visible range.
    if (bars) {
        line_->data()->clear();
    } else {
        bars_->data()->clear();
        QVector<QCPGraphData> points(static_cast<qsizetype>(values_.size()));
        // Not a number leaves a gap in the line; so must the infinities.
        const double gap = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const double value = std::isfinite(values_[i]) ? values_[i] : gap;
            points[static_cast<qsizetype>(i)] = QCPGraphData(static_cast<double>(i + 1), value);
        }
        line_->data()->set(points, true);
    }
    // First drop the new selected field from the added ones, then reread the rest. Both come
    // before ScaleValueAxis, which asks compare_ for the values that share the left axis.
    compareFields_.KeepFor(field, store_.RecordWidth());
    DrawAddedFields(true);
    // Records no longer charted leave the span.
    if (span_->HasSpan()) span_->Select(span_->First(), span_->Last());
    marks_->Mark(values_);
    limitLines_->Show(limits_ && hasValues_ ? limits_->Of(field_) : nullptr);
    if (bars) {
        levels_->Clear();
    } else {
        levels_->SetPoints(values_, LevelFunction());
    }
    ScaleValueAxis();
    ShowAllPoints();
}

void FieldChart::ShowAllPoints() {
    // With the flag set, OnRangeChanged does nothing and UpdateView is called once, directly. That
    // also covers a range that did not change, for which the axis sends no signal though the
    // values may be new. The range leaves half a point of room at each end: 10 points give 0.5 to
    // 10.5, and an empty chart is ranged like one point.
    adjustingRange_ = true;
    plot_->xAxis->setRange(0.5, std::max(count_, 1) + 0.5);
    adjustingRange_ = false;
    UpdateView();
    plot_->replot();
}

void FieldChart::OnRangeChanged(const QCPRange& range) {
    if (adjustingRange_) return;
    // Keep zoom and pan inside the points, and never narrower than one point.
    const double fullLower = 0.5;
    const double fullUpper = std::max(count_, 1) + 0.5;
    // The size is settled first, so a drag past the edge shifts the view without shrinking it:
    // with 10 points, -1.5 to 3.5 becomes 0.5 to 5.5. A zoom out to a width of 30 is cut to 10 and
    // shows 0.5 to 10.5.
    const double size = std::clamp(range.size(), 1.0, fullUpper - fullLower);
    const double lower = std::clamp(range.lower, fullLower, fullUpper - size);
    const QCPRange clamped(lower, lower + size);
    if (clamped != range) {
        adjustingRange_ = true;
        plot_->xAxis->setRange(clamped);
        adjustingRange_ = false;
    }
    UpdateView();
}

void FieldChart::UpdateView() {
    UpdateLabelSpacing();
    if (ShowsBars()) UpdateBars();
}

int FieldChart::PlotPixelWidth() const {
    const int width = plot_->axisRect()->width();
    // Before its first layout the axis rect has no size yet; the widget's is close enough.
    constexpr int kAxisMarginGuess = 60;
    // At least 1 pixel, so the bar and label arithmetic never works with a zero or negative width.
    return width > 0 ? width : std::max(plot_->width() - kAxisMarginGuess, 1);
}

void FieldChart::UpdateBars() {
    const QCPRange range = plot_->xAxis->range();
    const int pixels = PlotPixelWidth();
    // Bars too thin for an outline touch each other instead of leaving irregular gaps.
    const double pixelsPerPoint = pixels / std::max(range.size(), 1e-9);
    // 600 pixels for 100 points are 6 per point: a bar is 4.8 pixels wide and gets an outline. For
    // 300 points it would be 1.6, below the minimum, so the outline goes and the bar takes the
    // full width of 1.0.
    const bool outline = kPlainBarWidth * pixelsPerPoint >= kOutlineMinPixels;
    const BarSeries series = BarsForView(values_, range.lower, range.upper, pixels,
                                         outline ? kPlainBarWidth : 1.0, LevelFunction());
    levels_->SetBars(series, *bars_, outline);
    barsPixelWidth_ = pixels;
}

void FieldChart::UpdateLabelSpacing() {
    const QCPRange range = plot_->xAxis->range();
    // Over all points this is LabelStepForPoints of all points; zoomed in, the same rule for the
    // points shown.
    int step = 0;
    if (labelStep_ > 0) {
        step = std::max(1, LabelStepForPoints(std::llround(range.size())));
    }
    ticker_->SetFixedStep(step);

    // Labels that would overlap stand upright instead.
    const double pixelsPerTick = ticker_->StepFor(range) * PlotPixelWidth() / range.size();
    const QFontMetrics metrics(plot_->xAxis->tickLabelFont());
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 8;
    plot_->xAxis->setTickLabelRotation(pixelsPerTick < labelWidth ? -90 : 0);
}

// Fits the left axis to the selected field's finite values and those of added fields in the same
// unit, then to 0 for bars and to limits close by. Values from 40 to 60 thus count as 0 to 60 in
// bar style. Does not replot.
void FieldChart::ScaleValueAxis() {
    std::optional<ValueSpan> span = FiniteSpan(values_);
    if (const std::optional<ValueSpan> shared = compare_->SpanOnSelectedAxis()) {
        span = span ? Union(*span, *shared) : *shared;
    }
    if (!span) {
        plot_->yAxis->setRange(0, 1);
        return;
    }
    // Bars stand on 0: a bound is near when it is near on the scale the bars are drawn to.
    if (ShowsBars()) span = Union(*span, ValueSpan{0, 0});
    const FieldLimits* limits = limits_ && hasValues_ ? limits_->Of(field_) : nullptr;
    plot_->yAxis->setRange(AxisRangeFor(WithNearBounds(*span, limits), ShowsBars()));
}

// Returns the record whose drawn point or bar is under the pixel, 0 for none. Candidates are
// picked by horizontal reach, then compared by distance; for bars that is horizontal, for a line
// vertical.
int FieldChart::PointAt(const QPoint& pos) const {
    if (!hasValues_ || count_ == 0) return 0;
    const QCPAxis* keyAxis = plot_->xAxis;
    const QCPAxis* valueAxis = plot_->yAxis;
    const double pixelsPerPoint = std::abs(keyAxis->coordToPixel(1) - keyAxis->coordToPixel(0));
    // Written as a negation so that NaN ends here too, before the division below.
    if (!(pixelsPerPoint > 0)) return 0;
    // At 2 pixels per point the reach is 6 pixels, 3 records to each side; at 50 it is 25, half
    // the way to the next point, so no gap is left between neighbours.
    const double reach = std::max<double>(kHoverReach, pixelsPerPoint / 2);
    const double key = keyAxis->pixelToCoord(pos.x());
    const double reachInPoints = reach / pixelsPerPoint;
    // Cutting the range to 1 .. count_ keeps the index into values_ valid; far outside the points
    // first exceeds last and the loop does not run.
    const long long first =
        std::max<long long>(1, static_cast<long long>(std::ceil(key - reachInPoints)));
    const long long last =
        std::min<long long>(count_, static_cast<long long>(std::floor(key + reachInPoints)));

    const bool bars = ShowsBars();
    const double base = valueAxis->coordToPixel(0);
    long long best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (long long r = first; r <= last; ++r) {
        const double value = values_[static_cast<std::size_t>(r - 1)];
        double distance;
        // A value with a mark is hit at the height of the mark, not at the height of the value.
        if (const std::optional<double> mark = marks_->MarkPixel(value)) {
            if (std::abs(*mark - pos.y()) > kHoverReach + 2) continue;
            distance = bars ? std::abs(keyAxis->coordToPixel(static_cast<double>(r)) - pos.x())
                            : std::abs(*mark - pos.y());
        } else if (bars) {
            const double y = valueAxis->coordToPixel(value);
            // The 3 pixels of slack let even a bar of height 0 be hit.
            const bool inside =
                pos.y() >= std::min(base, y) - 3 && pos.y() <= std::max(base, y) + 3;
            if (!inside) continue;
            distance = std::abs(keyAxis->coordToPixel(static_cast<double>(r)) - pos.x());
        } else {
            distance = std::abs(valueAxis->coordToPixel(value) - pos.y());
            if (distance > kHoverReach + 2) continue;
        }
        // Strictly less: of two equally near records the lower one stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = r;
        }
    }
    return static_cast<int>(best);
}

// Goes by horizontal position alone, at any height within the axis rect. With 10 points the right
// edge, 10.5, rounds to 11 and is clamped back to 10.
int FieldChart::RecordNearest(const QPoint& pos) const {
    if (count_ <= 0 || !plot_->axisRect()->rect().contains(pos)) return 0;
    const double key = plot_->xAxis->pixelToCoord(pos.x());
    if (!std::isfinite(key)) return 0;
    return static_cast<int>(std::clamp<double>(std::round(key), 1, count_));
}

QString FieldChart::PointTipAt(const QPoint& pos) const {
    const bool comparing = !compare_->Added().empty();
    int record = PointAt(pos);
    // The tip of a comparison lists the values of all its fields for one record, so the mouse need
    // not be on the selected field's point.
    if (record == 0 && comparing) record = RecordNearest(pos);
    if (record == 0) return QString();
    auto number = [this](double value) {
        return QString::fromStdString(CsvNumberText(value, decimalSeparator_));
    };
    const QString head = QStringLiteral("Record %1, %2").arg(record).arg(LabelOf(record));
    const std::size_t at = static_cast<std::size_t>(record - 1);
    if (!comparing) return head + QLatin1Char('\n') + number(values_[at]);
    QString tip = head;
    // PointAt needs values, but RecordNearest does not, so the record can be valid while values_
    // is empty.
    if (hasValues_)
        tip +=
            QLatin1Char('\n') + TitleOf(field_).Name + QStringLiteral(": ") + number(values_[at]);
    for (const ComparePlots::Series& series : compare_->Added()) {
        if (at < series.Values.size()) {
            tip +=
                QLatin1Char('\n') + series.Name + QStringLiteral(": ") + number(series.Values[at]);
        }
    }
    return tip;
}

bool FieldChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QString tip = PointTipAt(help->pos());
        if (tip.isEmpty()) tip = plot_->toolTip();
        // The tip closes when the mouse leaves this square of 12 pixels around it, so the next
        // point gets a tip of its own.
        const QRect area(help->pos() - QPoint(kHoverReach, kHoverReach),
                         QSize(2 * kHoverReach, 2 * kHoverReach));
        QToolTip::showText(help->globalPos(), tip, plot_, area);
        // Stops the plot from handling the event itself and showing its own tool tip.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kelvra
