/*
 * Reduces a picture to an 8-bit palette image in which one colour is transparent. PalettePicture
 * counts the pixels of each other colour, then groups the colours into boxes, which are index
 * ranges over one shared list. With too many colours it starts from a single box and keeps cutting
 * the one with the widest spread, Split sorting only that box's range so that the others stay
 * valid. Each box then becomes one palette entry, and a hash from colour to entry number
 * translates the pixels.
 */
#include "screenshot/palette_picture.h"

#include <QHash>
#include <QVector>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace kelvra {
namespace {

constexpr int kPaletteSize = 256;
constexpr int kOpaqueEntries = kPaletteSize - 1;  // entry 0 is the transparent colour

struct ColourCount {
    QRgb Colour;
    std::uint64_t Count;
};

int Channel(QRgb colour, int channel) {
    return channel == 0 ? qRed(colour) : channel == 1 ? qGreen(colour) : qBlue(colour);
}

// A run [Begin, End) of the colour list that one palette entry will stand for.
struct Box {
    std::size_t Begin;
    std::size_t End;
    int WidestChannel = 0;
    int Width = 0;  // the widest channel's range of values
};

// Finds the channel in which the box's colours differ most. Split relies on it, so a box must be
// measured again whenever its range changes.
void Measure(const std::vector<ColourCount>& colours, Box& box) {
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    for (std::size_t i = box.Begin; i < box.End; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            low[channel] = std::min(low[channel], Channel(colours[i].Colour, channel));
            high[channel] = std::max(high[channel], Channel(colours[i].Colour, channel));
        }
    }
    // Starting below zero lets even a box without any spread pick a channel. On a tie the earlier
    // channel wins, red before green before blue.
    box.Width = -1;
    for (int channel = 0; channel < 3; ++channel) {
        if (high[channel] - low[channel] > box.Width) {
            box.Width = high[channel] - low[channel];
            box.WidestChannel = channel;
        }
    }
}

// Cuts `box` along its widest channel where half of its pixels lie on each side; both halves
// keep at least one colour. Returns the second half.
Box Split(std::vector<ColourCount>& colours, Box& box) {
    const int channel = box.WidestChannel;
    std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.Begin),
              colours.begin() + static_cast<std::ptrdiff_t>(box.End),
              [channel](const ColourCount& a, const ColourCount& b) {
                  return Channel(a.Colour, channel) < Channel(b.Colour, channel);
              });
    std::uint64_t total = 0;
    for (std::size_t i = box.Begin; i < box.End; ++i) total += colours[i].Count;
    std::uint64_t below = 0;
    std::size_t cut = box.Begin + 1;
    // The loop stops short of the last colour, so the upper half is never empty; the box must hold
    // at least two. With counts 1, 1, 6 half of the total 8 is never reached, and the cut falls
    // before the third colour.
    for (std::size_t i = box.Begin; i + 1 < box.End; ++i) {
        below += colours[i].Count;
        cut = i + 1;
        if (2 * below >= total) break;
    }
    Box upper{cut, box.End};
    box.End = cut;
    // Both ranges are new, and the next choice of a box compares their widths.
    Measure(colours, box);
    Measure(colours, upper);
    return upper;
}

QRgb MeanColour(const std::vector<ColourCount>& colours, const Box& box) {
    std::array<std::uint64_t, 3> sums{0, 0, 0};
    std::uint64_t total = 0;
    for (std::size_t i = box.Begin; i < box.End; ++i) {
        for (int channel = 0; channel < 3; ++channel) {
            sums[channel] +=
                colours[i].Count * static_cast<std::uint64_t>(Channel(colours[i].Colour, channel));
        }
        total += colours[i].Count;
    }
    const auto mean = [&](int channel) {
        // Adding half the total rounds to nearest instead of down: one pixel of 10 and one of 11
        // give (21 + 1) / 2 = 11. The total is never 0, as a box holds at least one counted
        // colour.
        return static_cast<int>((sums[channel] + total / 2) / total);
    };
    return qRgb(mean(0), mean(1), mean(2));
}

}  // namespace

QImage PalettePicture(const QImage& picture, QRgb transparentColour) {
    if (picture.isNull()) return {};
    // Brings pixels of whatever format to 32 bits, so that the scan lines can be read as QRgb
    // below.
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    // Alpha is forced to opaque here and on each pixel read, so that equal colours compare equal
    // as hash keys.
    const QRgb transparent = transparentColour | 0xFF000000u;

    QHash<QRgb, std::uint64_t> counts;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb colour = line[x] | 0xFF000000u;
            if (colour != transparent) ++counts[colour];
        }
    }
    std::vector<ColourCount> colours;
    colours.reserve(static_cast<std::size_t>(counts.size()));
    // QHash has no fixed order, so the numbering of the entries may differ between runs; the
    // pixels refer to them by index.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        colours.push_back({it.key(), it.value()});

    // One box per colour when they fit, else median cut until the palette is full.
    std::vector<Box> boxes;
    // These boxes stay unmeasured, because they are never cut.
    if (colours.size() <= static_cast<std::size_t>(kOpaqueEntries)) {
        for (std::size_t i = 0; i < colours.size(); ++i) boxes.push_back({i, i + 1});
    } else {
        boxes.push_back({0, colours.size()});
        Measure(colours, boxes.front());
        while (boxes.size() < static_cast<std::size_t>(kOpaqueEntries)) {
            // The box of the widest spread of colours among those that still can be cut.
            auto widest = boxes.end();
            for (auto it = boxes.begin(); it != boxes.end(); ++it) {
                // A single colour can't be cut, and Split needs two.
                if (it->End - it->Begin < 2) continue;
                if (widest == boxes.end() || it->Width > widest->Width) widest = it;
            }
            if (widest == boxes.end()) break;
            // Split shortens the chosen box in place. The push_back after it may move the vector's
            // storage and leave `widest` dangling, so each round searches afresh.
            Box upper = Split(colours, *widest);
            boxes.push_back(upper);
        }
    }

    QVector<QRgb> palette{transparentColour & 0x00FFFFFFu};  // alpha 0
    QHash<QRgb, uchar> entryOf;
    entryOf.insert(transparent, 0);
    for (const Box& box : boxes) {
        // Taken before the push, the size is the index of the new entry. It runs from 1 to at most
        // 255 and so fits a uchar.
        const auto entry = static_cast<uchar>(palette.size());
        palette.push_back(MeanColour(colours, box));
        for (std::size_t i = box.Begin; i < box.End; ++i) entryOf.insert(colours[i].Colour, entry);
    }

    QImage result(source.size(), QImage::Format_Indexed8);
    result.setColorTable(palette);
    // A new image starts at a ratio of 1; without this it would lose the scale of the grabbed
    // picture.
    result.setDevicePixelRatio(picture.devicePixelRatio());
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) out[x] = entryOf.value(in[x] | 0xFF000000u);
    }
    return result;
}

}  // namespace kelvra
