#include "look/window_fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <QtGlobal>
#include <cmath>

// Q_INIT_RESOURCE names a function in the global namespace, so it can't be used inside one.
static void RegisterWindowFontsQrc() {
    Q_INIT_RESOURCE(window_fonts);
}

namespace kelvra {
namespace {

// The font files built in from fonts-liberation (window_fonts.qrc, made by the build).
struct BuiltInFonts {
    QString Sans;
    QString Narrow;
    QString Mono;
};

QString AddFont(const char* file, const char* family) {
    const int id =
        QFontDatabase::addApplicationFont(QStringLiteral(":/kelvra/fonts/") + QLatin1String(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QLatin1String(family) : families.first();
}

// Registers the fonts once, at the first use (the application must exist by then).
const BuiltInFonts& Fonts() {
    static const BuiltInFonts fonts = [] {
        RegisterWindowFontsQrc();
        BuiltInFonts loaded;
        loaded.Sans = AddFont("LiberationSans-Regular.ttf", "Liberation Sans");
        AddFont("LiberationSans-Bold.ttf", "Liberation Sans");
        loaded.Narrow = AddFont("LiberationSansNarrow-Regular.ttf", "Liberation Sans Narrow");
        loaded.Mono = AddFont("LiberationMono-Regular.ttf", "Liberation Mono");
        return loaded;
    }();
    return fonts;
}

int PixelsFromPoints(double points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QFont FontOf(const QString& family, double points, QFont::StyleHint hint) {
    QFont font(family);
    font.setFamilies({family});
    font.setStyleHint(hint, QFont::PreferMatch);
    font.setPixelSize(PixelsFromPoints(points));
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

}  // namespace

QFont WindowFont(double points, bool bold) {
    QFont font = FontOf(Fonts().Sans, points, QFont::SansSerif);
    font.setBold(bold);
    return font;
}

QFont NarrowFont(double points) {
    return FontOf(Fonts().Narrow, points, QFont::SansSerif);
}

QFont MonospaceFont(double points) {
    QFont font = FontOf(Fonts().Mono, points, QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

}  // namespace kelvra
