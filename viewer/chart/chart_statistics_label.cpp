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
    Show(QStringList{text});
}

void ChartStatisticsLabel::Show(const QStringList& versions) {
    text_ = versions.isEmpty() ? QString() : versions.front();
    if (text_.isEmpty()) {
        label_->clear();
        label_->hide();
        return;
    }
    const QFontMetrics captionMetrics(frame_.font());
    const int captionEnd =
        frame_.title().isEmpty()
            ? 0
            : kEdge + captionMetrics.horizontalAdvance(frame_.title()) + 2 * kPadding;
    const int room =
        std::max(frame_.width() - kEdge - captionEnd - kGapAfterCaption - 2 * kPadding, 0);
    // The fullest version that fits, in the regular face or else the narrow one; the last
    // version, narrow, shortened in the middle when none fits: a cut number reads as a wrong one.
    const QFont regular = WindowFont(kPoints);
    const QFont narrow = NarrowFont(kPoints);
    QString shown;
    for (const QString& version : versions) {
        for (const QFont& font : {regular, narrow}) {
            if (QFontMetrics(font).horizontalAdvance(version) <= room) {
                label_->setFont(font);
                shown = version;
                break;
            }
        }
        if (!shown.isEmpty()) break;
    }
    if (shown.isEmpty()) {
        label_->setFont(narrow);
        shown = QFontMetrics(narrow).elidedText(versions.back(), Qt::ElideMiddle, room);
    }
    const QFontMetrics metrics(label_->font());
    const int width = metrics.horizontalAdvance(shown) + 2 * kPadding;
    label_->setText(shown);
    label_->setToolTip(shown == text_ ? QString() : text_);
    label_->setGeometry(frame_.width() - kEdge - width, 0, width, captionBand_);
    label_->setVisible(!shown.isEmpty());
}

}  // namespace kelvra
