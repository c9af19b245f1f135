// The statistics line of the chart frame Frame1: a small label at the right end of the frame's
// caption band, where it interrupts the frame's border as the caption does at the left end, and
// never covers the chart below the band. A line too long for the room beside the caption takes
// the narrow face of the window's font, then a shorter version of itself, and is shortened in
// the middle only when even that is too long; its tool tip then holds the whole line.
#pragma once

#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;

namespace kelvra {

class ChartStatisticsLabel {
  public:
    // Creates the label (object name "ChartStatistics") as a child of `frame`, in the band of
    // `captionBand` pixels at the frame's top. The frame must outlive the label.
    ChartStatisticsLabel(QGroupBox& frame, int captionBand);

    // Shows `text` (empty: nothing) beside the frame's current caption.
    void Show(const QString& text);
    // Shows the fullest of `versions` (fullest first; the first empty: nothing) that fits.
    void Show(const QStringList& versions);
    QLabel* Label() const { return label_; }
    // The full text last shown (the fullest version), before any shortening.
    const QString& Text() const { return text_; }

  private:
    QGroupBox& frame_;
    QLabel* label_;
    int captionBand_;
    QString text_;
};

}  // namespace kelvra
