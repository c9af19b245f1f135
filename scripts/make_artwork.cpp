// Draws the viewers' two pictures: the faded satellite of the About window (300 x 203) and the
// program icon (256 x 256). Run through make-artwork.sh; the PNGs it writes are kept in the
// source tree, so a build never needs this program.
//
// Usage: make_artwork <output folder>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Paints a satellite scene and a program icon with QPainter and saves both as PNG files, the icon
// also in seven scaled sizes. In the scene, flat quads in model space pass through a fixed camera
// to image points and are coloured by their angle to one sun direction. Nothing tests depth, so
// later drawing covers earlier drawing: sky, globe, far wing, body, antennas, near wing, then the
// white veil. The drawing helpers leave their pen and brush on the shared painter, so each step
// sets what it needs first.
struct Vec3 {
    double x, y, z;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 Cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    // Needs a vector of non-zero length, as a zero vector would divide 0 by 0 and give NaN
    // components.
    Vec3 Unit() const {
        const double length = std::sqrt(Dot(*this));
        return {x / length, y / length, z / length};
    }
};

// A fixed orthographic camera: turns the model, then drops the depth axis.
class Camera {
  public:
    // `scale` is pixels per model unit: at 17, an edge of length 2 that lies parallel to the
    // picture is 34 pixels long.
    Camera(double yawDegrees, double pitchDegrees, QPointF centre, double scale)
        : centre_(centre), scale_(scale) {
        const double yaw = yawDegrees * M_PI / 180.0;
        const double pitch = pitchDegrees * M_PI / 180.0;
        cy_ = std::cos(yaw), sy_ = std::sin(yaw), cp_ = std::cos(pitch), sp_ = std::sin(pitch);
    }
    // Model axes: x to the right, y away from the viewer, z up.
    Vec3 View(const Vec3& p) const {
        // Yaw turns the model around its upright z axis and must come before the tilt, which works
        // on the turned y. In the result x points right, y up and z away from the viewer, unlike
        // the model's own axes.
        const double x = cy_ * p.x - sy_ * p.y;
        const double y = sy_ * p.x + cy_ * p.y;
        // Tilt so that the top is seen from above; depth grows away from the viewer.
        return {x, cp_ * p.z + sp_ * y, cp_ * y - sp_ * p.z};
    }
    // The y term is subtracted because image rows grow downward while the view's y grows upward.
    QPointF Project(const Vec3& p) const {
        const Vec3 v = View(p);
        return {centre_.x() + v.x * scale_, centre_.y() - v.y * scale_};
    }
    double Depth(const Vec3& p) const { return View(p).z; }
    // True when a face with outward normal `n` turns toward the viewer.
    bool Faces(const Vec3& n) const { return View(n).z < 0; }

  private:
    QPointF centre_;
    double scale_;
    double cy_, sy_, cp_, sp_;
};

// Points from the model toward the sun: left, toward the viewer and up. It is in model axes, so
// changing the camera does not change which faces are lit.
const Vec3 kSun = Vec3{-0.6, -0.8, 0.7}.Unit();

// Light runs from `ambient`, for faces turned away from the sun, up to 1 for a face square to it.
// For an upward normal the dot product is 0.7 / 1.22 = 0.57, so the default ambient gives 0.35 +
// 0.65 * 0.57 = 0.72 of the base colour. The alpha of `base` is not carried over.
QColor Shade(const QColor& base, const Vec3& normal, double ambient = 0.35) {
    const double light = ambient + (1.0 - ambient) * std::max(0.0, normal.Unit().Dot(kSun));
    return QColor::fromRgbF(std::min(1.0, base.redF() * light),
                            std::min(1.0, base.greenF() * light),
                            std::min(1.0, base.blueF() * light));
}

// A quad given by a corner and two edges, split into a grid of cells when wanted.
struct Quad {
    // `across` and `up` are whole edges, not unit directions, so u and v from 0 to 1 span the quad
    // and At(0.5, 0.5) is its middle.
    Vec3 origin, across, up;
    Vec3 At(double u, double v) const { return origin + across * u + up * v; }
    // The order of the two edges decides which side is outward; swapping them flips the normal.
    // The length is the quad's area, not 1, which is enough for Faces (sign only) and Shade
    // (normalises it).
    Vec3 Normal() const { return across.Cross(up); }
};

// `inset` is a fraction of each edge, so 0.12 on an edge of length 2 leaves a border of 0.24. The
// corners go round the rim in order, otherwise the polygon would cross itself.
QPolygonF Outline(const Camera& camera, const Quad& quad, double inset = 0) {
    return QPolygonF{
        {camera.Project(quad.At(inset, inset)), camera.Project(quad.At(1 - inset, inset)),
         camera.Project(quad.At(1 - inset, 1 - inset)), camera.Project(quad.At(inset, 1 - inset))}};
}

void DrawCells(QPainter& painter, const Camera& camera, const Quad& quad, int columns, int rows,
               double inset, const QColor& line) {
    painter.setPen(QPen(line, 0.6));
    for (int c = 1; c < columns; ++c) {
        const double u = inset + (1 - 2 * inset) * c / columns;
        painter.drawLine(camera.Project(quad.At(u, inset)), camera.Project(quad.At(u, 1 - inset)));
    }
    for (int r = 1; r < rows; ++r) {
        const double v = inset + (1 - 2 * inset) * r / rows;
        painter.drawLine(camera.Project(quad.At(inset, v)), camera.Project(quad.At(1 - inset, v)));
    }
}

// A small linear congruential generator: the same stars on every run.
class Dice {
  public:
    double Next() {
        // Unsigned overflow wraps modulo 2^64, which is the generator's modulus.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits are as many as a double holds exactly, so the result is at least 0 and
        // always below 1.
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53);
    }

  private:
    // Each new Dice starts from this same state. An extra Next call in a drawing loop shifts every
    // later value and so changes the picture.
    std::uint64_t state_ = 20170830;
};

void DrawSpace(QPainter& painter, const QSize& size) {
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(4, 7, 22));
    sky.setColorAt(1.0, QColor(10, 20, 48));
    painter.fillRect(QRect(QPoint(0, 0), size), sky);

    Dice dice;
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 70; ++i) {
        const QPointF at(dice.Next() * size.width(), dice.Next() * size.height() * 0.8);
        // The product of two values below 1 averages a quarter, so faint, small stars outnumber
        // bright, large ones.
        const double brightness = 0.35 + 0.65 * dice.Next() * dice.Next();
        const double radius = 0.4 + 0.9 * dice.Next() * dice.Next();
        // Blue is raised by a tenth for a cold tint and capped, since fromRgbF takes components up
        // to 1.
        painter.setBrush(QColor::fromRgbF(brightness, brightness, std::min(1.0, brightness * 1.1)));
        painter.drawEllipse(at, radius, radius);
    }
    // A few bright stars with a soft glow.
    for (const QPointF at : {QPointF(34, 28), QPointF(262, 22), QPointF(236, 120)}) {
        // The gradient ends fully transparent at the same radius as the circle painted with it, so
        // no rim shows.
        QRadialGradient glow(at, 4);
        glow.setColorAt(0, QColor(255, 255, 255, 230));
        glow.setColorAt(1, QColor(200, 220, 255, 0));
        painter.setBrush(glow);
        painter.drawEllipse(at, 4, 4);
    }
}

void DrawEarth(QPainter& painter, const QSize& size) {
    // Only the top of a huge circle is visible. At a height of 203 the centre is at y = 763, so
    // the globe peaks at y = 153 and its edge leaves the bottom of the picture near x = 296.
    const QPointF centre(size.width() * 0.18, size.height() + 560);
    const double radius = 610;

    // The thin blue atmosphere above the limb.
    QRadialGradient air(centre, radius + 22);
    // Stops are fractions of the gradient's full radius, 632: the first is 606 / 632 = 0.96. It
    // starts 4 pixels inside the globe, which is painted over it afterwards, so no gap opens at
    // the edge.
    air.setColorAt((radius - 4) / (radius + 22), QColor(120, 190, 255, 230));
    air.setColorAt((radius + 6) / (radius + 22), QColor(70, 140, 255, 110));
    air.setColorAt(1.0, QColor(40, 90, 220, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(air);
    painter.drawEllipse(centre, radius + 22, radius + 22);

    QPainterPath globe;
    globe.addEllipse(centre, radius, radius);
    QRadialGradient ocean(centre + QPointF(-120, -260), radius * 1.25);
    ocean.setColorAt(0.0, QColor(40, 110, 190));
    ocean.setColorAt(0.8, QColor(22, 72, 150));
    ocean.setColorAt(1.0, QColor(14, 48, 110));
    painter.setBrush(ocean);
    painter.drawPath(globe);

    // The clip keeps land, clouds and night on the globe. Without the matching restore it would
    // also cut off the satellite drawn later.
    painter.save();
    painter.setClipPath(globe);
    Dice dice;
    // Land, then clouds drifting over it.
    for (int i = 0; i < 7; ++i) {
        const QPointF at(dice.Next() * size.width(), size.height() - 22 + dice.Next() * 34);
        painter.setBrush(QColor(96, 112, 70, 120 + static_cast<int>(80 * dice.Next())));
        painter.drawEllipse(at, 12 + 26 * dice.Next(), 2 + 5 * dice.Next());
    }
    for (int i = 0; i < 26; ++i) {
        const QPointF at(dice.Next() * size.width(), size.height() - 40 + dice.Next() * 45);
        painter.setBrush(QColor(255, 255, 255, 50 + static_cast<int>(100 * dice.Next())));
        painter.drawEllipse(at, 6 + 22 * dice.Next(), 1 + 2.5 * dice.Next());
    }
    // Night falls toward the right.
    QLinearGradient night(size.width() * 0.45, 0, size.width(), 0);
    night.setColorAt(0, QColor(0, 0, 20, 0));
    night.setColorAt(1, QColor(0, 0, 20, 170));
    painter.setBrush(night);
    // Covers the whole picture, but the clip lets it darken the globe alone and leaves the sky
    // untouched.
    painter.drawRect(QRect(QPoint(0, 0), size));
    painter.restore();
}

void DrawSatellite(QPainter& painter, const Camera& camera) {
    const QColor frame(196, 198, 204);
    const QColor cell(28, 44, 110);
    const QColor cellLine(110, 140, 210);

    // The 1U body, -1..1 on every axis: outward normal, corner and two edges of each face.
    const std::array<Quad, 6> faces{{
        {{1, -1, -1}, {0, 2, 0}, {0, 0, 2}},   // +x
        {{-1, 1, -1}, {0, -2, 0}, {0, 0, 2}},  // -x
        {{1, 1, -1}, {-2, 0, 0}, {0, 0, 2}},   // +y
        {{-1, -1, -1}, {2, 0, 0}, {0, 0, 2}},  // -y
        {{-1, -1, 1}, {2, 0, 0}, {0, 2, 0}},   // top
        {{-1, 1, -1}, {2, 0, 0}, {0, -2, 0}},  // bottom
    }};

    // The two deployed wings lie in the plane y = 0, hinged on the +x and -x faces.
    const Quad rightWing{{1.25, 0, -0.95}, {3.2, 0, 0}, {0, 0, 1.9}};
    // Mirrors the right wing: its inner edge is at -4.45 + 3.2 = -1.25. Both wings stop 0.25 short
    // of the body, and the strut from hinge to end bridges that gap.
    const Quad leftWing{{-4.45, 0, -0.95}, {3.2, 0, 0}, {0, 0, 1.9}};

    auto drawWing = [&](const Quad& wing, const Vec3& hinge, const Vec3& end) {
        painter.setPen(QPen(QColor(150, 150, 156), 1.4));
        painter.drawLine(camera.Project(hinge), camera.Project(end));
        // A wing is a plate seen from either side, so the normal is flipped toward the viewer when
        // needed; otherwise the visible side could get the light of the hidden one.
        const Vec3 normal = camera.Faces(wing.Normal()) ? wing.Normal() : wing.Normal() * -1;
        painter.setPen(QPen(QColor(60, 60, 70), 0.8));
        painter.setBrush(Shade(QColor(170, 172, 180), normal, 0.55));
        painter.drawPolygon(Outline(camera, wing));
        painter.setPen(Qt::NoPen);
        QLinearGradient sheen(camera.Project(wing.At(0, 1)), camera.Project(wing.At(1, 0)));
        sheen.setColorAt(0, Shade(cell, normal, 0.6).lighter(135));
        sheen.setColorAt(1, Shade(cell, normal, 0.6));
        painter.setBrush(sheen);
        painter.drawPolygon(Outline(camera, wing, 0.03));
        DrawCells(painter, camera, wing, 6, 3, 0.03, cellLine);
    };
    auto drawBody = [&] {
        for (const Quad& face : faces) {
            const Vec3 normal = face.Normal();
            // On a convex box the faces turned to the viewer never overlap, so skipping the others
            // makes the order of `faces` irrelevant.
            if (!camera.Faces(normal)) continue;
            painter.setPen(QPen(QColor(70, 70, 78), 0.8));
            painter.setBrush(Shade(frame, normal));
            painter.drawPolygon(Outline(camera, face));
            // The normals here have length 4, so z is 4 for the top, 0 for the sides and -4 for
            // the bottom.
            const bool top = normal.z > 0.5;
            painter.setPen(Qt::NoPen);
            painter.setBrush(top ? Shade(QColor(210, 160, 60), normal) : Shade(cell, normal, 0.6));
            painter.drawPolygon(Outline(camera, face, top ? 0.3 : 0.12));
            if (!top) DrawCells(painter, camera, face, 2, 2, 0.12, cellLine);
        }
    };
    auto drawAntennas = [&] {
        painter.setPen(QPen(QColor(225, 225, 230), 1.1));
        const Vec3 root{0.55, -0.55, 1};
        const std::array<Vec3, 2> tips{{{1.3, -0.9, 3.1}, {-0.4, -0.2, 3.0}}};
        for (const Vec3& tip : tips) {
            painter.drawLine(camera.Project(root), camera.Project(tip));
            painter.setBrush(QColor(235, 235, 240));
            painter.drawEllipse(camera.Project(tip), 1.3, 1.3);
        }
    };

    // Far parts first, so nearer ones cover them.
    const bool rightIsFar = camera.Depth({2.8, 0, 0}) > camera.Depth({-2.8, 0, 0});
    // With a yaw of -36 degrees the right wing's depth is negative, meaning nearer, so the left
    // wing is `far` and `farSide` is -1.
    const Quad& far = rightIsFar ? rightWing : leftWing;
    const Quad& near = rightIsFar ? leftWing : rightWing;
    const double farSide = rightIsFar ? 1 : -1;
    drawWing(far, {farSide, 0, 0}, {farSide * 1.25, 0, 0});
    drawBody();
    drawAntennas();
    drawWing(near, {-farSide, 0, 0}, {-farSide * 1.25, 0, 0});
}

// Blends every pixel toward white: the washed-out look of the About window's photograph.
void Fade(QImage& image, double amount) {
    QPainter painter(&image);
    // Painting white with alpha `amount` moves each channel that share of the way to 255: at 0.4,
    // black becomes 102.
    painter.fillRect(image.rect(), QColor::fromRgbF(1, 1, 1, amount));
}

QImage SatellitePicture() {
    const QSize size(300, 203);
    // A new QImage holds undefined pixels; DrawSpace has to come first because it fills them all.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawSpace(painter, size);
    DrawEarth(painter, size);
    DrawSatellite(painter, Camera(-36, 22, QPointF(156, 80), 17));
    // Fade opens its own painter on this image, and Qt allows one active painter per image at a
    // time.
    painter.end();
    Fade(image, 0.4);
    return image;
}

QImage ProgramIcon() {
    const int side = 256;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // Clears the undefined pixels, so the area outside the rounded tile stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient tile(0, 0, 0, side);
    tile.setColorAt(0, QColor(22, 44, 92));
    tile.setColorAt(1, QColor(8, 16, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(8, 8, side - 16, side - 16), 44, 44);

    // A satellite turned 45 degrees: body, two wings, and waves going out from its dish.
    painter.translate(116, 140);
    painter.rotate(45);
    const QColor wing(90, 160, 255);
    painter.setBrush(QColor(150, 160, 180));
    painter.drawRect(QRectF(-96, -6, 192, 12));  // the boom carrying the wings
    // Left edges of the two wings: with a width of 58 they span -100 to -42 and 42 to 100, equally
    // far from the body.
    for (const double x : {-100.0, 42.0}) {
        painter.setBrush(wing);
        painter.drawRoundedRect(QRectF(x, -30, 58, 60), 5, 5);
        painter.setPen(QPen(QColor(20, 50, 120), 4));
        painter.drawLine(QPointF(x + 29, -30), QPointF(x + 29, 30));
        painter.drawLine(QPointF(x, 0), QPointF(x + 58, 0));
        painter.setPen(Qt::NoPen);
    }
    painter.setBrush(QColor(235, 238, 245));
    painter.drawRoundedRect(QRectF(-26, -26, 52, 52), 6, 6);
    painter.setBrush(QColor(245, 175, 40));
    painter.drawRoundedRect(QRectF(-12, -12, 24, 24), 3, 3);
    // The dish on the body's upper side, facing the waves.
    painter.setBrush(QColor(235, 238, 245));
    painter.drawRect(QRectF(-4, -44, 8, 20));
    // Angles are in sixteenths of a degree, counterclockwise from the right. Half a turn from 180
    // degrees gives the lower half of the ellipse, a bowl whose flat side faces away from the
    // body.
    painter.drawChord(QRectF(-24, -62, 48, 32), 180 * 16, 180 * 16);
    painter.resetTransform();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(245, 175, 40), 12, Qt::SolidLine, Qt::RoundCap));
    for (int ring = 0; ring < 3; ++ring) {
        const double radius = 30 + 30 * ring;
        // Back in plain image pixels. The turned dish's flat side has its middle near (148, 108),
        // so this point sits just in front of it and must move along if the satellite does.
        const QPointF origin(151, 105);
        // The arcs run from 10 to 80 degrees, centred on the 45 degrees the dish faces. The
        // largest reaches at most x = 151 + 90 plus half the pen, 247, just inside the tile's edge
        // at 248.
        painter.drawArc(QRectF(origin.x() - radius, origin.y() - radius, 2 * radius, 2 * radius),
                        10 * 16, 70 * 16);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make_artwork <output folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // QImage::save creates no folders, so the output folder must already exist.
    bool written = SatellitePicture().save(folder + "/satellite.png");
    const QImage icon = ProgramIcon();
    // Saving stands left of `&&` so that it runs even after an earlier failure; the other way
    // round, one failure would skip the remaining files.
    written = icon.save(folder + "/kelvra.png") && written;
    // The desktop's icon theme wants the icon at several sizes, each drawn from the large one.
    QDir(folder).mkpath("icons");
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage scaled = icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A failed mkpath is not checked by itself; it shows up here as a failed save.
        written = scaled.save(QString("%1/icons/kelvra-%2.png").arg(folder).arg(size)) && written;
    }
    if (!written) {
        err << "could not write the pictures into " << folder << "\n";
        return 1;
    }
    return 0;
}
