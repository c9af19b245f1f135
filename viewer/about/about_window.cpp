/*
 * Builds a fixed-size information window with program details, a picture and a disclaimer. The
 * constructor does all the work: it places each child at a fixed position given in twips, and the
 * helpers above it give the labels their common settings, colours and address look. No layout
 * manager is involved, so a longer text or a larger font does not move its neighbours. The
 * disclaimer is the one text set as rich text, because its line pitch has to be squeezed to fit
 * its box.
 */
#include "about/about_window.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QShortcut>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "look/viewer_resources.h"
#include "look/window_fonts.h"
#include "look/window_icon.h"
#include "look/window_style.h"
#include "widgets/caption_frame.h"

namespace kelvra {
namespace {

// Places and sizes are laid out in twips, 15 to a pixel.
constexpr int kTwipsPerPixel = 15;

// Integer division drops any remainder, so use multiples of 15 to keep edges exact: 8865 by 4575
// twips gives 591 by 305 pixels.
QRect TwipsRect(int x, int y, int width, int height) {
    return QRect(x / kTwipsPerPixel, y / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

constexpr double kDefaultPointSize = 8.25;
// In pixels. Six lines at this pitch take 78 of the 81 pixels the disclaimer box is high.
constexpr int kDisclaimerLinePitch = 13;

const QColor kLinkBlue(0, 0, 255);

// The parent owns the label, and `place` is relative to that parent, not necessarily to the
// window.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);  // keeps the version line's run of blanks
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setGeometry(place);
    return label;
}

void SetTextColour(QLabel* label, const QColor& colour) {
    // Works on a copy of the label's palette, so its other colours stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A web or mail address: blue and underlined, yet plain text that opens nothing.
void LookLikeAddress(QLabel* label) {
    QFont font = WindowFont(kDefaultPointSize);
    font.setUnderline(true);
    label->setFont(font);
    SetTextColour(label, kLinkBlue);
}

}  // namespace

QString AboutWindow::VersionLine() {
    // The four blanks before the bracket survive only in a plain-text label; rich text would
    // collapse them into one.
    return QStringLiteral("Version ") + QStringLiteral("0.4") + QStringLiteral("    (") +
           QStringLiteral("30 August 2017") + QStringLiteral(")");
}

QString AboutWindow::Disclaimer() {
    // One unbroken paragraph without markup; the constructor escapes it and lets the label wrap
    // it.
    return QStringLiteral(
        "THE KELVRA TELEMETRY DECODER IS OFFERED AS IT STANDS, WITH ALL ITS FAULTS AND WITHOUT "
        "WARRANTY OF ANY SORT, EXPRESS OR IMPLIED, AMONG THEM ANY PROMISE THAT IT SUITS A GIVEN "
        "TASK, DECODES EVERY FRAME CORRECTLY OR RUNS WITHOUT FAILURES. YOU USE IT ENTIRELY AT "
        "YOUR OWN RISK. ITS AUTHOR IS NOT LIABLE FOR ANY LOSS OR DAMAGE OF ANY KIND, DIRECT OR "
        "INDIRECT, INCLUDING LOST DATA, LOST HOURS, MISSED PASSES OR HARM TO ANY SPACECRAFT OR "
        "GROUND EQUIPMENT, ARISING FROM THE USE OF THIS PROGRAM.");
}

AboutWindow::AboutWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // Comes first because the picture further down is loaded from a resource path.
    LoadViewerResources();
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(WindowIcon());
    setFixedSize(TwipsRect(0, 0, 8865, 4575).size());
    setFont(WindowFont(kDefaultPointSize));
    // Child labels inherit this palette, so those without a colour of their own show black text
    // whatever the desktop theme.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    QLabel* title = AddLabel(this, "Title", QStringLiteral("Kelvra Telemetry Decoder"),
                             TwipsRect(120, 120, 3975, 375));
    title->setFont(WindowFont(13.5));
    AddLabel(this, "NoticeLine", QStringLiteral("\u00A9 2016-2017 Halvek, by J. Marek"),
             TwipsRect(120, 600, 3255, 255));
    AddLabel(this, "RightsLine", QStringLiteral("All rights reserved."),
             TwipsRect(120, 840, 3255, 255));
    QLabel* maker =
        AddLabel(this, "MakerTag", QStringLiteral("Halvek"), TwipsRect(120, 1080, 735, 255));
    maker->setFont(WindowFont(kDefaultPointSize, /*bold=*/true));

    auto* versionFrame = new CaptionFrame(this);  // a plain line, white inside
    versionFrame->setObjectName(QStringLiteral("VersionFrame"));
    versionFrame->setGeometry(TwipsRect(120, 1440, 3375, 615));
    // A child of the frame, so its place counts from the frame's corner: 8 pixels in from the left
    // and, at 209 of 225 pixels wide, 8 from the right.
    QLabel* version =
        AddLabel(versionFrame, "VersionLine", VersionLine(), TwipsRect(120, 240, 3135, 255));
    version->setAlignment(Qt::AlignCenter);

    AddLabel(this, "HomepageCaption", QStringLiteral("Homepage:"), TwipsRect(120, 2280, 855, 255));
    LookLikeAddress(AddLabel(this, "HomepageValue", QStringLiteral("www.halvek.example"),
                             TwipsRect(1080, 2280, 1815, 255)));
    AddLabel(this, "EmailCaption", QStringLiteral("e-mail:"), TwipsRect(120, 2520, 615, 255));
    LookLikeAddress(AddLabel(this, "EmailValue", QStringLiteral("info@halvek.example"),
                             TwipsRect(1080, 2520, 1815, 255)));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setGeometry(TwipsRect(4320, 120, 4500, 3045));
    // The label does not scale its pixmap; an image larger than the 300 by 203 pixel box would be
    // cut off.
    picture->setPixmap(QPixmap(QLatin1String(kSatellitePictureResource)));

    // Created empty, since its text can only be composed once the font is set and measured.
    QLabel* disclaimer = AddLabel(this, "Disclaimer", QString(), TwipsRect(120, 3240, 8655, 1215));
    disclaimer->setFont(WindowFont(kDefaultPointSize));  // Arial's metric twin
    // Arial 8.25 pt advances 13 pixels a line, and the paragraph's six lines fit the box only
    // so; the fallback fonts' taller ascent and descent would push the last line out of it.
    disclaimer->setTextFormat(Qt::RichText);
    // Must follow setFont, as it measures the label's own font. A line spacing of 16 gives 1300 /
    // 16 = 81 percent, about 13 pixels; a spacing of 12 would give 108, which the cap holds at 100
    // so that lines are never spread apart.
    const int pitchPercent =
        std::min(100, 100 * kDisclaimerLinePitch / QFontMetrics(disclaimer->font()).lineSpacing());
    // The percent sign after %1 is followed by a quote, not a digit, so arg() leaves it in place
    // as the CSS unit.
    disclaimer->setText(QStringLiteral("<div style=\"line-height:%1%\">%2</div>")
                            .arg(pitchPercent)
                            .arg(Disclaimer().toHtmlEscaped()));
    // Without wrapping, the paragraph would run on as a single line past the box's right edge.
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(disclaimer, kGreyText);

    // Escape closes the window, as it does a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // No delete-on-close attribute is set here, so closing by itself hides the window and the
    // object lives on with its owner.
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

}  // namespace kelvra
