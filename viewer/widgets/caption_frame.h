// A frame drawn as an etched line, with no fill of its own, whose caption sits in its top border
// within a band of fixed height at the top of the frame, so that a control placed right below
// the band (the chart) leaves the caption whole, underscores and descenders included, whatever
// the font's ascent. The border stays in the middle of the band with or without a caption.
#pragma once

#include <QGroupBox>

namespace kelvra {

class CaptionFrame : public QGroupBox {
    Q_OBJECT
  public:
    explicit CaptionFrame(QWidget* parent = nullptr);

    // The pixels at the top that belong to the caption (the top of the first control below it).
    void SetCaptionBand(int pixels);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int captionBand_ = 16;
};

}  // namespace kelvra
