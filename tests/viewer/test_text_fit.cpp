// Every text the window shows is shown whole: the widest values that real dumps give in the
// value boxes, the largest record numbers in the record box, long paths in the status line. A
// text too wide even so is never cut silently. Measured with the program's own fonts, so the
// results hold whatever other fonts the machine has.
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <limits>

#include "chart/field_chart.h"
#include "grid/field_grid.h"
#include "look/window_fonts.h"
#include "navigator/record_navigator.h"
#include "viewer_harness.h"
#include "widgets/fit_text_box.h"
#include "widgets/status_line.h"
#include "window_parts.h"

using kelvra::test::StatusLineOf;
using kelvra::test::ViewerHarness;

namespace {

const QString kEllipsis(QChar(0x2026));

// Ink pixels per pixel column of `image` within `inner`, from the first column with ink to the
// last: a pixel is ink when its grey differs from `background`'s more than a faint edge would.
QList<int> InkColumns(const QImage& image, const QRect& inner, const QColor& background) {
    QList<int> columns;
    for (int x = inner.left(); x <= inner.right(); ++x) {
        int ink = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 40) ++ink;
        }
        columns << ink;
    }
    while (!columns.isEmpty() && columns.last() == 0) columns.removeLast();
    qsizetype first = 0;
    while (first < columns.size() && columns[first] == 0) ++first;
    return columns.mid(first);
}

// The ink of `text` drawn freely in `font` and `colour`, column by column, starting `offset`
// pixels (a fraction) to the right of a pixel's edge.
QList<int> FreeInk(const QString& text, const QFont& font, const QColor& colour,
                   const QColor& background, qreal offset) {
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 10, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(10 + offset, 5 + metrics.ascent()), text);
    }
    return InkColumns(image, image.rect(), background);
}

// How far apart two inks are: the ink pixels in which they differ, lined up at their best.
int InkDifference(const QList<int>& drawn, const QList<int>& expected) {
    int best = std::numeric_limits<int>::max();
    for (int shift = -1; shift <= 1; ++shift) {
        int difference = 0;
        for (qsizetype x = 0; x < std::max(expected.size(), drawn.size()); ++x) {
            const qsizetype at = x + shift;
            const int want = x < expected.size() ? expected[x] : 0;
            difference += std::abs((at >= 0 && at < drawn.size() ? drawn[at] : 0) - want);
        }
        best = std::min(best, difference);
    }
    return best;
}

// True when `box`, as drawn on screen without the focus, shows the ink of `shown` (its whole
// text or the shortened form it stands for), column by column: nothing clipped at either side,
// nothing scrolled away, no "…" standing in for the end. Checked on the box's pixels, not on
// its own idea of what fits.
bool InksWhole(QLineEdit& box, const QString& shown) {
    const QImage image = box.grab().toImage();
    const QColor background = box.palette().color(QPalette::Base);
    const QColor ink = box.palette().color(QPalette::Text);
    // Leave out the frame's line (and the shadow below its top).
    const QRect inner = box.hasFrame() ? box.rect().adjusted(1, 2, -1, -2) : box.rect();
    const QList<int> drawn = InkColumns(image, inner, background);
    // A right-aligned text may start between two pixels; anti-aliasing then differs by a pixel
    // here and there, a different glyph (a "…" for ".90") by many.
    int best = std::numeric_limits<int>::max();
    int total = 0;
    for (const qreal offset : {0.0, 0.25, 0.5, 0.75}) {
        const QList<int> expected = FreeInk(shown, box.font(), ink, background, offset);
        if (std::abs(drawn.size() - expected.size()) > 1) continue;
        total = 0;
        for (const int column : expected) total += column;
        best = std::min(best, InkDifference(drawn, expected));
    }
    return total > 0 && best * 10 <= total;
}

QString Failure(const QLineEdit& box, const QString& text) {
    return QStringLiteral("%1 '%2' at %3 px, box %4 px")
        .arg(box.objectName(), text)
        .arg(box.font().pixelSize())
        .arg(box.width());
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT

  private slots:
    void programFontsStandWhateverIsInstalled();
    void namesAndLabelsFitTheirControls_data();
    void namesAndLabelsFitTheirControls();
    void widestTextsShowWhole_data();
    void widestTextsShowWhole();
    void tooWideValueShrinksToTheFloorAndSaysItIsCut();
    void textAsWideAsTheBoxIsNotCut();
    void statusLineShortensOnlyThePath_data();
    void statusLineShortensOnlyThePath();
    void statusLineCutsNoNumber();
};

void TextFitTest::programFontsStandWhateverIsInstalled() {
    // QFontInfo names the face that is really used, after any substitution by the system.
    QCOMPARE(QFontInfo(kelvra::WindowFont(8.25)).family(), QStringLiteral("Liberation Sans"));
    QVERIFY(QFontInfo(kelvra::WindowFont(8.25, true)).bold());
    QCOMPARE(QFontInfo(kelvra::NarrowFont(8.25)).family(),
             QStringLiteral("Liberation Sans Narrow"));
    QCOMPARE(QFontInfo(kelvra::MonospaceFont(8.25)).family(), QStringLiteral("Liberation Mono"));
    QVERIFY(QFontInfo(kelvra::MonospaceFont(8.25)).fixedPitch());
    QCOMPARE(kelvra::WindowFont(8.25).pixelSize(), 11);
    QCOMPARE(kelvra::WindowFont(9.75).pixelSize(), 13);
    QCOMPARE(kelvra::WindowFont(13.5).pixelSize(), 18);
}

void TextFitTest::namesAndLabelsFitTheirControls_data() {
    QTest::addColumn<QString>("profile");
    QTest::newRow("HighFreq") << "highfreq";
    QTest::newRow("ADCS") << "adcs";
    QTest::newRow("EPS") << "eps";
}

// Field names (the option buttons' captions, "panel_temp_Yminus" once cut among them), units,
// the longest timestamp and the longest frame caption all fit their controls whole.
void TextFitTest::namesAndLabelsFitTheirControls() {
    QFETCH(QString, profile);
    ViewerHarness viewer(*kelvra::FindProfile(profile.toStdString()));
    QVERIFY(viewer.Show());
    kelvra::MainWindow& window = viewer.Window();
    QString longestCaption;
    for (int field = 0; field < viewer.Profile().FieldCount; ++field) {
        auto* option = viewer.Find<QRadioButton>(QStringLiteral("Option1_%1").arg(field));
        auto* unit = viewer.Find<QLabel>(QStringLiteral("Label2_%1").arg(field));
        if (!option) continue;
        // Where the style draws the caption, beside the round indicator.
        QStyleOptionButton look;
        look.initFrom(option);
        look.rect = option->rect();
        look.text = option->text();
        const QRect captionRoom =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &look, option);
        QVERIFY2(
            QFontMetrics(option->font()).horizontalAdvance(option->text()) <= captionRoom.width(),
            qPrintable(option->text()));
        QVERIFY2(unit->sizeHint().width() <= unit->width(), qPrintable(unit->text()));
        window.SelectField(field);
        const QString caption = window.Chart().Frame()->title();
        if (caption.size() > longestCaption.size()) longestCaption = caption;
    }
    auto* frame = window.Chart().Frame();
    frame->setTitle(longestCaption);
    QVERIFY2(frame->minimumSizeHint().width() <= frame->width(), qPrintable(longestCaption));

    auto* timestamp = viewer.Find<QLabel>(QStringLiteral("Label3"));
    timestamp->setText(QStringLiteral("2017-08-30 23:59:59 UTC"));
    QVERIFY(timestamp->sizeHint().width() <= timestamp->width());
    QVERIFY(timestamp->sizeHint().height() <= timestamp->height() + 2);
}

void TextFitTest::widestTextsShowWhole_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Value texts that real dumps give (a sign, up to eight digits and two decimals; whole
    // numbers up to ten digits), the values once seen cut, and the largest record numbers.
    const QStringList values{"-12345678.90", "-88888888.88", "-37736.02",   "3899999.00",
                             "100041.00",    "2451558.00",   "-2147483648", "9999999999"};
    for (const char* profile : {"highfreq", "adcs", "eps"}) {
        for (const QString& value : values) {
            QTest::addRow("%s value %s", profile, qPrintable(value)) << profile << "Text1" << value;
        }
    }
    QTest::newRow("highfreq record") << "highfreq"
                                     << "Text2"
                                     << "#100000 / 100000";
    QTest::newRow("adcs record") << "adcs"
                                 << "Text2"
                                 << "#1000 / 1000";
    QTest::newRow("eps record") << "eps"
                                << "Text2"
                                << "#1000 / 1000";
}

void TextFitTest::widestTextsShowWhole() {
    QFETCH(QString, profile);
    QFETCH(QString, box);
    QFETCH(QString, text);
    ViewerHarness viewer(*kelvra::FindProfile(profile.toStdString()));
    QVERIFY(viewer.Show());
    kelvra::MainWindow& window = viewer.Window();

    QList<QLineEdit*> boxes;
    if (box == "Text2") {
        // The record box's widest text comes from a full store at its last record.
        viewer.Store().SetRecordCount(viewer.Store().Capacity());
        window.Navigator().RefreshNavigator();
        window.Navigator().ScrollBar()->setValue(viewer.Store().Capacity());
        boxes << window.Navigator().RecordBox();
        QCOMPARE(boxes.first()->text(), text);
    } else {
        // Every value box on the first page, plain and highlighted.
        window.SelectField(viewer.Profile().DefaultField);
        for (int field = 0; field < viewer.Profile().FieldCount; ++field) {
            auto* value = viewer.Find<QLineEdit>(QStringLiteral("Text1_%1").arg(field));
            if (!value || !value->isVisible()) continue;
            window.Grid().SetValueText(field, text);
            boxes << value;
        }
        QVERIFY(boxes.size() >= 30);
    }
    for (QLineEdit* shown : boxes) {
        QCOMPARE(shown->text(), text);
        QVERIFY2(InksWhole(*shown, text), qPrintable(Failure(*shown, text)));
        // Shrunk if need be, but legible; and then the tool tip says the text.
        QVERIFY(shown->font().pixelSize() >= kelvra::kSmallestTextPixels);
        if (shown->font().pixelSize() < 11) QCOMPARE(shown->toolTip(), text);
    }
}

void TextFitTest::tooWideValueShrinksToTheFloorAndSaysItIsCut() {
    ViewerHarness viewer(kelvra::EpsProfile());
    QVERIFY(viewer.Show());
    kelvra::FieldGrid& grid = viewer.Window().Grid();
    auto* box = viewer.Find<kelvra::FitTextBox>(QStringLiteral("Text1_12"));
    QVERIFY(box);

    const QString huge = QStringLiteral("-9223372036854775808");
    grid.SetValueText(12, huge);
    QCOMPARE(box->font().pixelSize(), kelvra::kSmallestTextPixels);
    QVERIFY(!box->ShowsTextWhole());
    QCOMPARE(box->toolTip(), huge);
    QVERIFY(box->ShownText().endsWith(kEllipsis));
    QVERIFY(InksWhole(*box, box->ShownText()));
    // The text itself stays whole for copying and for the TLM report.
    QCOMPARE(box->text(), huge);
    QCOMPARE(QString::fromStdString(grid.ValueTexts()[12]), huge);

    // A short text after it takes the full size again and needs no tool tip.
    grid.SetValueText(12, QStringLiteral("4.20"));
    QCOMPARE(box->font().pixelSize(), 11);
    QCOMPARE(box->toolTip(), QString());
    QCOMPARE(box->ShownText(), QStringLiteral("4.20"));
    QVERIFY(InksWhole(*box, QStringLiteral("4.20")));
}

// A text exactly as wide as the box was once drawn cut with "…" though it had been found to fit.
// Every length of digits, from fitting at full size to cut at the floor: the box either shows
// the text whole or says it is cut, never both or neither.
void TextFitTest::textAsWideAsTheBoxIsNotCut() {
    ViewerHarness viewer(kelvra::AdcsProfile());
    QVERIFY(viewer.Show());
    auto* box = viewer.Find<kelvra::FitTextBox>(QStringLiteral("Text1_9"));
    QVERIFY(box);
    QString text = QStringLiteral("-");
    for (const QChar digit : QStringLiteral("14768068360123456789")) {
        text += digit;
        for (const QString& shown : {text, text + QStringLiteral(".36")}) {
            viewer.Window().Grid().SetValueText(9, shown);
            const QString what = Failure(*box, shown);
            if (box->ShowsTextWhole()) {
                QCOMPARE(box->ShownText(), shown);
                QVERIFY2(InksWhole(*box, shown), qPrintable(what));
            } else {
                QCOMPARE(box->font().pixelSize(), kelvra::kSmallestTextPixels);
                QVERIFY2(box->ShownText().endsWith(kEllipsis), qPrintable(what));
                QCOMPARE(box->toolTip(), shown);
            }
        }
    }
}

void TextFitTest::statusLineShortensOnlyThePath_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("after");
    const QString note = QStringLiteral(": 1000 of 1453 rows kept; the store holds 1000");
    for (const char* profile : {"highfreq", "adcs", "eps"}) {
        QTest::addRow("%s capacity note", profile) << profile << ""
                                                   << "adcs_over.sql" << note;
        QTest::addRow("%s text before the path", profile) << profile << "Loading "
                                                          << "eps_2017-08-30.sql"
                                                          << " holds no rows of the EPS table";
        QTest::addRow("%s bare path", profile) << profile << ""
                                               << "highfreq_2017-08-30.sql"
                                               << "";
    }
}

void TextFitTest::statusLineShortensOnlyThePath() {
    QFETCH(QString, profile);
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, after);
    ViewerHarness viewer(*kelvra::FindProfile(profile.toStdString()));
    QVERIFY(viewer.Show());
    kelvra::StatusLine* status = StatusLineOf(viewer.Window());

    const QString folders = QStringLiteral("/home/ground-station/passes/2017/august/thirtieth/") +
                            QStringLiteral("second-antenna/raw-dumps/after-the-fix");
    const QString path = folders + '/' + name;
    const QString message = before + path + after;
    status->Show(message, path);

    const QString shown = status->ShownText();
    QVERIFY2(shown.size() < message.size(), qPrintable(shown));
    QVERIFY2(shown.startsWith(before + QStringLiteral("/ho")), qPrintable(shown));
    QVERIFY2(shown.endsWith('/' + name + after), qPrintable(shown));
    QVERIFY(shown.contains(kEllipsis));
    QVERIFY2(InksWhole(*status, shown), qPrintable(shown));
    QCOMPARE(status->text(), message);
    QCOMPARE(status->toolTip(), message);

    // A message that fits is shown as it is, without a tool tip.
    const QString shortMessage = QStringLiteral("/tmp/") + name + after;
    status->Show(shortMessage, QStringLiteral("/tmp/") + name);
    QCOMPARE(status->ShownText(), shortMessage);
    QCOMPARE(status->toolTip(), QString());
    QVERIFY(InksWhole(*status, shortMessage));

    // A plain text too long for the line loses its middle, not its start or end.
    const QString plain = QStringLiteral("plain ") + message;
    status->Show(plain);
    QVERIFY(status->ShownText().contains(kEllipsis));
    QVERIFY(status->ShownText().startsWith(QStringLiteral("plain ") + before + '/'));
    QVERIFY(status->ShownText().endsWith(plain.right(8)));
    QVERIFY(InksWhole(*status, status->ShownText()));
    QCOMPARE(status->toolTip(), plain);
}

// A long message with a short path is never cut in the middle of a number: "100000 of 40000…"
// would read as a count the file does not hold. A number the cut falls in is left out whole.
void TextFitTest::statusLineCutsNoNumber() {
    ViewerHarness viewer(kelvra::HighFreqProfile());
    QVERIFY(viewer.Show());
    kelvra::StatusLine* status = StatusLineOf(viewer.Window());
    const QString path = QStringLiteral("/tmp/huge.sql");
    const QRegularExpression number(QStringLiteral("\\d+"));
    // Messages of counts side by side, shifted a character at a time, so that the cut falls
    // into numbers at both ends.
    QString counts;
    for (int count = 1000001; count <= 1000040; ++count) counts += QString::number(count) + ' ';
    for (int shift = 0; shift < 8; ++shift) {
        const QString message = path + QStringLiteral(": ") + QString(shift, u'x') + u' ' + counts +
                                QStringLiteral("rows");
        status->Show(message, path);
        const QString shown = status->ShownText();
        QVERIFY2(shown.contains(kEllipsis), qPrintable(shown));
        QVERIFY2(shown.startsWith(path + QStringLiteral(": ")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(" rows")), qPrintable(shown));
        QStringList numbers;
        for (const QRegularExpressionMatch& match : number.globalMatch(message)) {
            numbers.append(match.captured());
        }
        for (const QRegularExpressionMatch& match : number.globalMatch(shown)) {
            QVERIFY2(numbers.contains(match.captured()), qPrintable(shown));
        }
        QVERIFY2(InksWhole(*status, shown), qPrintable(shown));
        QCOMPARE(status->toolTip(), message);
    }
}

QTEST_MAIN(TextFitTest)
#include "test_text_fit.moc"
