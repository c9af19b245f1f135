// The chart frame Frame1 with the chart MSChart1 and the check box Check1 ("B"): one series of
// the selected field over records 1 .. RecordCount, as bars (checked) or as a thick line, with
// the bounds of its limits and its values beyond them in their level's colour; beside it up to
// three added fields to compare, each a line on a value axis of its own colour.
// The wheel zooms the record axis, dragging pans it, Shift and a drag select a span of records,
// a double click shows all points again (and lets the span go), and hovering near a point names
// its record, time and value (every field's, while comparing).
#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/bar_decimation.h"
#include "chart/compare_fields.h"
#include "kelvra/limits.h"
#include "kelvra/record_store.h"
#include "widgets/caption_frame.h"

class QCheckBox;
class QCPBars;
class QCPGraph;
class QCPRange;
class QCustomPlot;
class QGroupBox;

namespace kelvra {

class ComparePlots;
class LevelOverlay;
class LimitLines;
class NonFiniteMarks;
class RecordLabelTicker;
class SpanSelector;

class FieldChart : public QObject {
    Q_OBJECT
  public:
    // A field's name and unit (empty for none), as the legend shows them.
    struct FieldTitle {
        QString Name;
        QString Unit;
    };
    using FieldTitleSource = std::function<FieldTitle(int field)>;

    // Creates Frame1 (placed by the caller), its chart and Check1 as children of `client`.
    // `decimalSeparator` is the user's, for the values in tool tips.
    FieldChart(const RecordStore& store, const QString& decimalSeparator, QWidget* client);
    ~FieldChart() override;

    QGroupBox* Frame() const { return frame_; }
    QCustomPlot* Plot() const { return plot_; }
    QCheckBox* BarsCheck() const { return barsCheck_; }
    const NonFiniteMarks& Marks() const { return *marks_; }
    const LimitLines& BoundLines() const { return *limitLines_; }
    const LevelOverlay& Levels() const { return *levels_; }
    const ComparePlots& Compared() const { return *compare_; }
    SpanSelector& Span() const { return *span_; }

    // Where the legend finds the names and units of the fields; none: the field's number.
    void SetFieldTitles(FieldTitleSource titles);
    // The limits of the fields (nullptr: none; must outlive the chart or be replaced first).
    // The selected field's bounds become lines, its values beyond them take their level's
    // colour, and the value axis takes in the bounds near the values. Redraws.
    void SetLimits(const Limits* limits);

    // Adds `field` to the fields compared with the selected one, or removes it when it is
    // there already; at most CompareFields::kMaxFields fields in all. Redraws when it changed.
    CompareFields::Change ToggleAddedField(int field);
    // Back to the selected field alone; redraws when fields were added.
    void ClearAddedFields();
    // The added fields, in the order they were added.
    std::vector<int> AddedFields() const;

    // Places Frame1 in the client area, the chart and Check1 inside the frame.
    void SetGeometry(const QRect& frame, const QRect& chartInFrame, const QRect& checkInFrame);
    void SetCaption(const QString& caption);

    // Rebuilds the chart for `field`: RecordCount points, point r at record r's value of the
    // field and labelled with characters 12 to 19 of its timestamp; bars when Check1 is checked,
    // else a line; a label every LabelStepForPoints(n) points for n above 40, the library's own
    // spacing up to 40; all points in view; value axis scaled to the finite values. Values that
    // are not finite get no bar or line point (the line has a gap) but a mark at the plot's
    // edge (NonFiniteMarks). A field outside the records charts no values. The added fields
    // that are still fields stay (the selected field itself leaves them), redrawn with it.
    // Bars narrower than a few pixels have no outline and touch, so that a dense chart is an
    // even area.
    void DrawFieldChart(int field);

    int PointCount() const { return count_; }
    bool ShowsBars() const;
    // The label step of the whole chart: 0 for the library's own spacing.
    int LabelStep() const { return labelStep_; }

    // Shows every point again (as a double click does) and redraws.
    void ShowAllPoints();

    // The record of the point, bar or mark at chart position `pos` (as the tool tip finds it),
    // or 0 when none is near.
    int PointAt(const QPoint& pos) const;
    // The record nearest in time (along the record axis) to chart position `pos` inside the
    // plot, wherever its height; 0 outside the plot or without points.
    int RecordNearest(const QPoint& pos) const;
    // The charted values: point r's value at r - 1; empty when the field has no values.
    const std::vector<double>& Values() const { return values_; }

    // The tool tip for the chart position `pos`: record number, time and value of the point
    // there, or the empty text when no point is near. While fields are compared: the record
    // nearest in time, with a line "name: value" for every field.
    QString PointTipAt(const QPoint& pos) const;

  signals:
    // Check1 changed: the window redraws its selected field.
    void StyleToggled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString LabelOf(int record) const;
    void OnRangeChanged(const QCPRange& range);
    void UpdateView();
    void UpdateBars();
    void UpdateLabelSpacing();
    void ScaleValueAxis();
    // Draws the added fields; `reread` takes their values from the store anew.
    void DrawAddedFields(bool reread);
    void ShowLimits();
    LevelOfValue LevelFunction() const;
    FieldTitle TitleOf(int field) const;
    int PlotPixelWidth() const;

    const RecordStore& store_;
    std::string decimalSeparator_;
    CaptionFrame* frame_;
    QCustomPlot* plot_;
    QCheckBox* barsCheck_;
    QCPGraph* line_;
    QCPBars* bars_;
    std::unique_ptr<NonFiniteMarks> marks_;
    std::unique_ptr<LevelOverlay> levels_;
    std::unique_ptr<LimitLines> limitLines_;
    std::unique_ptr<ComparePlots> compare_;
    SpanSelector* span_;
    CompareFields compareFields_;
    FieldTitleSource titles_;
    const Limits* limits_ = nullptr;
    QSharedPointer<RecordLabelTicker> ticker_;

    int field_ = -1;
    int count_ = 0;
    bool hasValues_ = false;
    std::vector<double> values_;  // point r's value at r - 1
    int labelStep_ = 0;
    int barsPixelWidth_ = 0;  // pixel columns the bars were last decimated to
    bool adjustingRange_ = false;
};

}  // namespace kelvra
