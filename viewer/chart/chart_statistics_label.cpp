#include "chart/chart_statistics_label.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "look/window_fonts.h"

namespace kelvra {
namespace {

// As the frame's caption: its indent at the left, its padding around the text.
constexpr int kEdge = 8;
constexpr int kPadding = 3;
constexpr int kGapAfterCaption = 16;
constexpr double kPoints = 8.25;

}  // namespace

ChartStatisticsLabel::ChartStatisticsLabel(QGroupBox& frame, int captionBand)
    : frame_(frame), label_(new QLabel(&frame)), captionBand_(captionBand) {
    label_->setObjectName(QStringLiteral("ChartStatistics"));
    label_->setFont(WindowFont(kPoints));
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::PlainText);
    label_->setAutoFillBackground(true);  // breaks the border line like the caption does
    label_->hide();
}

void ChartStatisticsLabel::Show(const QString& text) {
    text_ = text;
    if (text.isEmpty()) {
        label_->clear();
        label_->hide();
        return;
    }
    const QFontMetrics captionMetrics(frame_.font());
    const int captionEnd =
        frame_.title().isEmpty()
            ? 0
            : kEdge + captionMetrics.horizontalAdvance(frame_.title()) + 2 * kPadding;
    const int room = frame_.width() - kEdge - captionEnd - kGapAfterCaption - 2 * kPadding;
    // The narrow face before any shortening: a cut number reads as a wrong one.
    label_->setFont(WindowFont(kPoints));
    if (QFontMetrics(label_->font()).horizontalAdvance(text) > room) {
        label_->setFont(NarrowFont(kPoints));
    }
    const QFontMetrics metrics(label_->font());
    const QString shown = metrics.elidedText(text, Qt::ElideMiddle, std::max(room, 0));
    const int width = metrics.horizontalAdvance(shown) + 2 * kPadding;
    label_->setText(shown);
    label_->setToolTip(shown == text ? QString() : text);
    label_->setGeometry(frame_.width() - kEdge - width, 0, width, captionBand_);
    label_->setVisible(!shown.isEmpty());
}

}  // namespace kelvra
