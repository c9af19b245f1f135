// The PNG copy's palette picture: the window's grey exact and the only transparent colour, few
// colours kept exactly, many reduced to 256 entries without large errors.
#include <QTest>
#include <algorithm>

#include "screenshot/palette_picture.h"

using kelvra::PalettePicture;

namespace {

// The grey given to PalettePicture as its key colour. qRgb sets alpha to 255, so the copy's
// transparent palette entry has the same three channels but is a different QRgb value.
constexpr QRgb kGrey = qRgb(240, 240, 240);

// Returns the largest difference in one channel over the pixels the copy still shows, and counts
// its fully transparent pixels separately. Those are left out of the maximum, so a coloured pixel
// that wrongly became transparent shows up in the count alone; check both results.
int LargestError(const QImage& original, const QImage& copy, int* transparentPixels) {
    int largest = 0;
    *transparentPixels = 0;
    for (int y = 0; y < original.height(); ++y) {
        for (int x = 0; x < original.width(); ++x) {
            const QRgb a = original.pixel(x, y);
            const QRgb b = copy.pixel(x, y);
            if (qAlpha(b) == 0) {
                ++*transparentPixels;
                continue;
            }
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)),
                                std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return largest;
}

}  // namespace

class PalettePictureTest : public QObject {
    Q_OBJECT

  private slots:
    void fewColoursStayExactAndOnlyGreyIsTransparent() {
        // A grey field with a near-grey line, black text pixels and white boxes.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(kGrey);
        for (int x = 0; x < 40; ++x) picture.setPixel(x, 10, qRgb(239, 240, 240));
        for (int x = 0; x < 20; ++x) picture.setPixel(x, 20, qRgb(0, 0, 0));
        for (int y = 0; y < 5; ++y) picture.setPixel(30, y, qRgb(255, 255, 255));
        picture.setPixel(0, 0, qRgb(240, 240, 241));

        const QImage copy = PalettePicture(picture, kGrey);
        QCOMPARE(copy.format(), QImage::Format_Indexed8);
        QCOMPARE(copy.size(), picture.size());
        QCOMPARE(copy.colorTable().first(), qRgba(240, 240, 240, 0));
        int transparent = 0;
        QCOMPARE(LargestError(picture, copy, &transparent), 0);
        // The line, the text, the box column and the corner pixel do not overlap, so 1200 - 66 =
        // 1134 pixels are plain grey.
        QCOMPARE(transparent, 40 * 30 - 40 - 20 - 5 - 1);
        // One step in one channel is enough to make another colour. Comparing with qRgb also
        // demands alpha 255, so a near-grey pixel must stay opaque.
        QCOMPARE(copy.pixel(0, 10), qRgb(239, 240, 240));
        QCOMPARE(copy.pixel(0, 0), qRgb(240, 240, 241));
    }

    void manyColoursReduceToPaletteWithSmallErrors() {
        // 64 x 64 colours of a smooth ramp (4096 of them) beside a grey band.
        QImage picture(64, 80, QImage::Format_RGB32);
        picture.fill(kGrey);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 4, 128));
        }
        const QImage copy = PalettePicture(picture, kGrey);
        QCOMPARE(copy.colorCount(), 256);
        int transparent = 0;
        const int largest = LargestError(picture, copy, &transparent);
        // The ramp's blue is 128 throughout, so none of it equals the grey. Rows 64 to 79 remain:
        // 1024 pixels.
        QCOMPARE(transparent, 64 * 16);
        // About 16 ramp colours share one entry. A 4 by 4 block of them spans 12 per channel,
        // which leaves a little room below the limit.
        QVERIFY2(largest <= 16, qPrintable(QString::number(largest)));
    }

    void alphaOfThePictureIsIgnored() {
        QImage picture(2, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, qRgba(240, 240, 240, 10));
        picture.setPixel(1, 0, qRgba(10, 20, 30, 0));
        const QImage copy = PalettePicture(picture, kGrey);
        // Alpha 10 does not stop the grey from matching, and alpha 0 does not make the other pixel
        // transparent.
        QCOMPARE(qAlpha(copy.pixel(0, 0)), 0);
        QCOMPARE(copy.pixel(1, 0), qRgb(10, 20, 30));
    }

    void nullPictureGivesNullImage() { QVERIFY(PalettePicture(QImage(), kGrey).isNull()); }
};

QTEST_GUILESS_MAIN(PalettePictureTest)
#include "test_palette_picture.moc"
