#include "window_fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace kelvra {
namespace {

int PixelsFromPoints(double points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

}  // namespace

QFont WindowFont(double points, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The first family installed wins; the ones after "MS Sans Serif" share its widths closely,
    // which the fixed cell widths of the grid were made for.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), font.family()});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelsFromPoints(points));
    font.setBold(bold);
    return font;
}

QFont MonospaceFont(double points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("Consolas"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(PixelsFromPoints(points));
    return font;
}

}  // namespace kelvra
