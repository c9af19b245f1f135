// The About window "Info": its texts, places and looks, and that only one is open at a time.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextDocumentFragment>

#include "about/about_window.h"
#include "about/about_window_holder.h"

using kelvra::AboutWindow;
using kelvra::AboutWindowHolder;

namespace {

// Converts at 15 twips a pixel (1440 an inch, 96 pixels an inch): Twips(120, 120, 3975, 375) is a
// 265 x 25 box at (8, 8). The division drops remainders, so use multiples of 15.
QRect Twips(int x, int y, int width, int height) {
    return QRect(x / 15, y / 15, width / 15, height / 15);
}

// Searches nested children too, so it finds the label inside the version frame; null when no label
// has that name.
QLabel* Label(const QWidget& window, const QString& name) {
    return window.findChild<QLabel*>(name);
}

QList<QWidget*> OpenInfoWindows() {
    QList<QWidget*> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A closed window awaiting its deletion is still a top-level widget, but hidden, so it
        // isn't counted.
        if (widget->objectName() == "Info" && widget->isVisible()) open << widget;
    }
    return open;
}

// The text a label shows, whether given as plain text or as rich text.
QString ShownText(const QLabel& label) {
    if (label.textFormat() == Qt::PlainText) return label.text();
    // Parsing as HTML folds runs of blanks into one, so a text that depends on them has to be in a
    // plain text label.
    return QTextDocumentFragment::fromHtml(label.text()).toPlainText();
}

void DeleteClosedWindows() {
    // Deferred deletions normally wait for the event loop, which these tests don't return to in
    // the middle of a function. Naming the event type carries them out here, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// Each test makes its own window or holder on the stack, so nothing stays open to upset the window
// counts of the last tests. A function ending in _data supplies rows for the test of the same
// name, which runs once for each row.
class AboutWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void isAFixedWhiteWindowWithoutMinimizeOrMaximize() {
        AboutWindow window;
        QCOMPARE(window.objectName(), QString("Info"));
        QCOMPARE(window.windowTitle(), QString("Info"));
        QVERIFY(window.isWindow());
        QVERIFY(window.parentWidget() == nullptr);
        QCOMPARE(window.size(), QSize(591, 305));
        // Equal limits are what keep the user from resizing the window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        // This hint turns off the default title bar set, leaving just the buttons that are asked
        // for by name.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(window.windowModality(), Qt::NonModal);
        QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(window.autoFillBackground());
        QVERIFY(!window.windowIcon().isNull());
    }

    void partsStandAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");

        QTest::newRow("title") << "Title" << Twips(120, 120, 3975, 375)
                               << "Kelvra Telemetry Decoder";
        QTest::newRow("notice") << "NoticeLine" << Twips(120, 600, 3255, 255)
                                << "\u00A9 2016-2017 Halvek, by J. Marek";
        QTest::newRow("rights") << "RightsLine" << Twips(120, 840, 3255, 255)
                                << "All rights reserved.";
        QTest::newRow("maker") << "MakerTag" << Twips(120, 1080, 735, 255) << "Halvek";
        // Geometry is relative to the parent: (8, 16) within the frame, which itself stands at (8,
        // 96), puts this line at (16, 112) in the window.
        QTest::newRow("version, inside its frame")
            << "VersionLine" << Twips(120, 240, 3135, 255) << "Version 0.4    (30 August 2017)";
        QTest::newRow("homepage caption")
            << "HomepageCaption" << Twips(120, 2280, 855, 255) << "Homepage:";
        QTest::newRow("homepage") << "HomepageValue" << Twips(1080, 2280, 1815, 255)
                                  << "www.halvek.example";
        QTest::newRow("e-mail caption")
            << "EmailCaption" << Twips(120, 2520, 615, 255) << "e-mail:";
        QTest::newRow("e-mail") << "EmailValue" << Twips(1080, 2520, 1815, 255)
                                << "info@halvek.example";
        // The expected text comes from the window class itself, so this row proves that the label
        // shows it, not how it is worded.
        QTest::newRow("disclaimer")
            << "Disclaimer" << Twips(120, 3240, 8655, 1215) << AboutWindow::Disclaimer();
    }
    void partsStandAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        // The window isn't shown, so the places must already be set when the constructor returns.
        AboutWindow window;
        const QLabel* label = Label(window, name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->geometry(), place);
        QCOMPARE(ShownText(*label), text);
    }

    void textsFitTheirBoxes() {
        AboutWindow window;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (ShownText(*label).isEmpty()) continue;  // the picture
            const QFontMetrics metrics(label->font());
            const QString what = label->objectName();
            if (label->wordWrap()) {
                // A wrapped text is measured by the height it needs at the label's width; one line
                // is measured by its width instead.
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(what));
            } else {
                QVERIFY2(metrics.horizontalAdvance(ShownText(*label)) <= label->width(),
                         qPrintable(what));
                // Allows two pixels of line height beyond the box: a label 17 high takes a font up
                // to 19 high.
                QVERIFY2(metrics.height() <= label->height() + 2, qPrintable(what));
            }
        }
    }

    void versionLineStandsCentredInAFrame() {
        QCOMPARE(AboutWindow::VersionLine(), QString("Version 0.4    (30 August 2017)"));
        AboutWindow window;
        const auto* frame = window.findChild<QGroupBox*>("VersionFrame");
        QVERIFY(frame != nullptr);
        QCOMPARE(frame->geometry(), Twips(120, 1440, 3375, 615));
        QVERIFY(frame->title().isEmpty());
        const QLabel* version = Label(window, "VersionLine");
        QCOMPARE(version->parentWidget(), frame);
        QCOMPARE(version->alignment(), Qt::AlignCenter);
        QCOMPARE(version->textFormat(), Qt::PlainText);  // keeps the four blanks
        // White inside its line, like the window.
        const QImage image = const_cast<QGroupBox*>(frame)->grab().toImage();
        // Both samples lie inside the border but clear of the version label, which starts 8 pixels
        // from the left and 16 from the top, so they show the frame's own background.
        QCOMPARE(QColor(image.pixel(4, image.height() / 2)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(image.width() - 5, 4)), QColor(Qt::white));
    }

    void disclaimerIsOneCapitalParagraphOf485Characters() {
        const QString disclaimer = AboutWindow::Disclaimer();
        QCOMPARE(disclaimer.size(), 485);
        // Holds only if no lower-case letter is left, since toUpper would change it.
        QCOMPARE(disclaimer, disclaimer.toUpper());
        QVERIFY(!disclaimer.contains(u'\n'));
        QVERIFY(disclaimer.contains("WARRANTY"));
        QVERIFY(disclaimer.contains("LIABLE"));

        AboutWindow window;
        const QLabel* label = Label(window, "Disclaimer");
        QVERIFY(label->wordWrap());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(128, 128, 128));
        QCOMPARE(label->font().pixelSize(), 11);  // 8.25 pt
    }

    void titleAndMakerTagFonts() {
        AboutWindow window;
        // Pixel sizes are points times 96 / 72, so 13.5 becomes 18 and 8.25 becomes 11.
        QCOMPARE(Label(window, "Title")->font().pixelSize(), 18);  // 13.5 pt
        QVERIFY(Label(window, "MakerTag")->font().bold());
        QCOMPARE(Label(window, "MakerTag")->palette().color(QPalette::WindowText),
                 QColor(Qt::black));
        QCOMPARE(Label(window, "RightsLine")->font().pixelSize(), 11);
    }

    void addressesLookLikeLinksButOpenNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("homepage") << "HomepageValue";
        QTest::newRow("e-mail") << "EmailValue";
    }
    void addressesLookLikeLinksButOpenNothing() {
        QFETCH(QString, name);
        AboutWindow window;
        const QLabel* label = Label(window, name);
        // The link look has to come from palette and font alone, as a plain text label holds no
        // anchor that could be clicked.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(label->font().underline());
        QCOMPARE(label->font().pixelSize(), 11);
        QVERIFY(!label->openExternalLinks());
        QVERIFY(!label->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
        QVERIFY(label->text().endsWith(".example"));
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void pictureShowsAtItsOwnSize() {
        AboutWindow window;
        const QLabel* picture = Label(window, "Picture");
        QVERIFY(picture != nullptr);
        // The box comes to 300 x 203 pixels, the same as the pixmap, so the picture is neither
        // cropped nor scaled.
        QCOMPARE(picture->geometry(), Twips(4320, 120, 4500, 3045));
        const QPixmap pixmap = picture->pixmap();
        QCOMPARE(pixmap.size(), QSize(300, 203));
        QVERIFY(!picture->hasScaledContents());
        // Faded toward white: no pixel of the picture is darker than a washed-out grey.
        const QImage image = pixmap.toImage();
        // Starts at white, the highest grey value, so the first darker sample replaces it.
        int darkest = 255;
        // Every third pixel each way is enough for a fade over the whole picture: 100 columns by
        // 68 rows, 6800 samples.
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
            }
        }
        // The message gives the darkest grey found, which tells how far off a failing picture is.
        QVERIFY2(darkest >= 80, qPrintable(QString::number(darkest)));
    }

    void infoShowsOneWindowAndBringsItToTheFront() {
        AboutWindowHolder holder;
        QCOMPARE(holder.Window(), nullptr);
        AboutWindow* first = holder.Show();
        QVERIFY(first != nullptr);
        QVERIFY(first->isVisible());
        QVERIFY(first->parentWidget() == nullptr);
        QVERIFY(!first->isModal());
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        // The second call must return the same pointer; the count below also rules out a stray
        // window that the holder has lost track of.
        QCOMPARE(holder.Show(), first);
        QCOMPARE(holder.Window(), first);
        QCOMPARE(OpenInfoWindows().size(), 1);
    }

    void closingDestroysAndTheNextInfoMakesANewOne() {
        AboutWindowHolder holder;
        // A QPointer turns null when its object is destroyed, so it can be checked after the
        // deletion where a raw pointer would dangle.
        QPointer<AboutWindow> first = holder.Show();
        QVERIFY(first->close());
        // close() with WA_DeleteOnClose only schedules the deletion; without this step the window
        // would still exist at the next check.
        DeleteClosedWindows();
        QVERIFY(first.isNull());
        QCOMPARE(holder.Window(), nullptr);
        AboutWindow* second = holder.Show();
        QVERIFY(second != nullptr);
        QVERIFY(second->isVisible());
        QCOMPARE(OpenInfoWindows().size(), 1);
    }

    void anOpenWindowGoesWithItsHolder() {
        // Declared outside the block so that it outlasts the holder and can tell what became of
        // the window.
        QPointer<AboutWindow> window;
        {
            AboutWindowHolder holder;
            window = holder.Show();
        }
        // No deferred deletions are run first, so the holder's destructor has to delete the window
        // at once.
        QVERIFY(window.isNull());
        QCOMPARE(OpenInfoWindows().size(), 0);
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(AboutWindowTest)
#include "test_about_window.moc"
