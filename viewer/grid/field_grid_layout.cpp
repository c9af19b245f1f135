/*
 * Holds the window positions of three telemetry tables in twips and turns them into pixel
 * rectangles. Find builds one layout per table from a set of measures and lists of field numbers,
 * and the constructor inverts those lists into places_, which gives each field its page, row and
 * column. Place hands out such a cell, and OptionRect, ValueRect and UnitRect compute its
 * rectangles on request through CellOrigin. Sums are done in twips, and PixelsFromTwips is applied
 * last.
 */
#include "grid/field_grid_layout.h"

#include <algorithm>

namespace kelvra {
namespace {

// Grid of a page: columns at x = 120, 3480, 6840 twips; rows every 240 twips from y = 480.
constexpr int kColumnX[] = {120, 3480, 6840};
constexpr int kFirstRowY = 480;
constexpr int kRowPitch = 240;
// Cells that lie on no page sit on the window, below its client area, where nobody sees them.
constexpr int kOffTabColumnX[] = {240, 3600, 6960};
// 10920 twips are pixel 728, below the tallest client area, which is 10515 twips or 701 pixels
// high. A taller window needs a larger value here.
constexpr int kOffTabY = 10920;
// A cell's three controls, relative to the cell's origin.
constexpr int kValueOffset = 1920;
// The offsets leave room for the widths used below: the option ends at 1815, before the value box
// at 1920; that ends at 2655, before the unit at 2760; and the unit ends at 3135, within the
// column step of 3360.
constexpr int kUnitOffset = 2760;

// Each number is divided on its own and the remainder dropped. The measures in use are multiples
// of 15, so nothing is lost; 100 twips would become 6 pixels.
QRect TwipsRect(int x, int y, int width, int height) {
    return {PixelsFromTwips(x), PixelsFromTwips(y), PixelsFromTwips(width),
            PixelsFromTwips(height)};
}

// The parts of the window that differ between the tables, in twips, named after their controls
// as in WindowGeometry.
struct TwipsGeometry {
    int ClientWidth, ClientHeight;
    // Has to hold the table's last grid row. HighFreq has 20 rows, so its last value box ends at
    // 480 + 19 * 240 + 285 = 5325 twips, inside 5415. One more row needs 240 more here and in the
    // Y values of everything below the tab control.
    int TabHeight;
    int Label3X, Label3Y;
    int Frame1Y;
    int BottomRowY;
    int Text4Width;
    int Combo1X;
    // Text2 has to end before HScroll1, which starts at 8880 for every table: 7560 + 1215 and 7920
    // + 855 both give 8775.
    int Text2X, Text2Width;
    int List1Y, List1Height;
};

WindowGeometry ToPixels(const TwipsGeometry& t) {
    WindowGeometry g;
    g.Client = {PixelsFromTwips(t.ClientWidth), PixelsFromTwips(t.ClientHeight)};
    g.TabControl = TwipsRect(120, 120, 10095, t.TabHeight);
    g.Label3 = TwipsRect(t.Label3X, t.Label3Y, 3255, 255);
    g.Frame1 = TwipsRect(120, t.Frame1Y, 10095, 4095);
    g.Chart = TwipsRect(120, 240, 9855, 3735);
    // Shares the chart's right and bottom edges, 9975 and 3975 twips, and so lies over its lower
    // right corner.
    g.Check1 = TwipsRect(9600, 3720, 375, 255);
    g.Command1 = TwipsRect(120, t.BottomRowY, 495, 315);
    g.Text4 = TwipsRect(720, t.BottomRowY, t.Text4Width, 285);
    g.Combo1 = TwipsRect(t.Combo1X, t.BottomRowY, 1215, 315);
    g.Text2 = TwipsRect(t.Text2X, t.BottomRowY, t.Text2Width, 285);
    g.HScroll1 = TwipsRect(8880, t.BottomRowY, 1335, 375);
    g.List1 = TwipsRect(120, t.List1Y, 9855, t.List1Height);
    return g;
}

// Keeps a column empty: in the last row of kHighFreqPage2 it moves 106 and 105 to columns 2 and 3.
constexpr int kNone = -1;

const FieldGridLayout::PageRows kHighFreqPage1 = {
    {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {12, 13, 14},
    {27, 28, 29}, {26, 25, 24}, {23, 22, 21}, {20, 19, 18}, {17, 16, 15},
    {42, 43, 44}, {41, 40, 39}, {38, 37, 36}, {35, 34, 33}, {32, 31, 30},
    {57, 58, 59}, {56, 55, 54}, {53, 52, 51}, {50, 49, 48}, {47, 46, 45},
};

const FieldGridLayout::PageRows kHighFreqPage2 = {
    {72, 73, 74},    {71, 70, 69},    {68, 67, 66},    {65, 64, 63},      {62, 61, 60},
    {87, 88, 89},    {86, 85, 84},    {83, 82, 81},    {80, 79, 78},      {77, 76, 75},
    {102, 103, 104}, {101, 100, 99},  {98, 97, 96},    {95, 94, 93},      {92, 91, 90},
    {113, 115, 114}, {110, 112, 111}, {107, 109, 108}, {kNone, 106, 105},
};

// ADCS uses all 18 rows; EPS the first 11 (fields 3 to 35).
const FieldGridLayout::PageRows kAdcsPage = {
    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {12, 13, 14}, {27, 28, 29}, {26, 25, 24},
    {23, 22, 21}, {20, 19, 18}, {17, 16, 15}, {35, 34, 33}, {32, 31, 30}, {36, 37, 38},
    {39, 40, 41}, {42, 43, 44}, {45, 46, 47}, {48, 49, 50}, {51, 52, 53}, {54, 55, 56},
};

// Copies rows of kAdcsPage, which must therefore be defined above. A change to its first 11 rows
// changes the EPS page too.
const FieldGridLayout::PageRows kEpsPage(kAdcsPage.begin(), kAdcsPage.begin() + 11);

const std::vector<int> kIdentifierFields = {0, 1, 2};

}  // namespace

FieldGridLayout::FieldGridLayout(WindowGeometry geometry, std::vector<PageRows> pages,
                                 std::vector<int> offTabFields)
    : geometry_(geometry), pages_(std::move(pages)), offTabFields_(std::move(offTabFields)) {
    // Grows places_ up to the highest field seen and leaves gaps as nullopt. A field listed twice
    // keeps its last place, and the fields off the tabs come last. Field 25, in the seventh row of
    // kHighFreqPage1, becomes page 0, row 7, column 2.
    auto placeAt = [this](int field, CellPlace place) {
        if (field < 0) return;
        if (static_cast<int>(places_.size()) <= field) places_.resize(field + 1);
        places_[field] = place;
    };
    for (int page = 0; page < PageCount(); ++page) {
        const PageRows& rows = pages_[page];
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            for (int column = 0; column < static_cast<int>(rows[row].size()); ++column) {
                placeAt(rows[row][column], {page, row + 1, column + 1});
            }
        }
    }
    for (int column = 0; column < static_cast<int>(offTabFields_.size()); ++column) {
        placeAt(offTabFields_[column], {CellPlace::kOffTabs, 0, column + 1});
    }
}

// All three layouts are built on the first call and live until the program ends, so callers keep
// the pointer without owning it. They copy the page tables above, so no static initializer in
// another source file may call this.
const FieldGridLayout* FieldGridLayout::Find(std::string_view tableName) {
    static const FieldGridLayout highFreq(ToPixels({.ClientWidth = 10320,
                                                    .ClientHeight = 10515,
                                                    .TabHeight = 5415,
                                                    .Label3X = 6960,
                                                    .Label3Y = 5640,
                                                    .Frame1Y = 5880,
                                                    .BottomRowY = 10080,
                                                    .Text4Width = 5295,
                                                    .Combo1X = 6240,
                                                    .Text2X = 7560,
                                                    .Text2Width = 1215,
                                                    .List1Y = 480,
                                                    .List1Height = 4740}),
                                          {kHighFreqPage1, kHighFreqPage2}, {});
    static const FieldGridLayout adcs(ToPixels({.ClientWidth = 10305,
                                                .ClientHeight = 10005,
                                                .TabHeight = 4935,
                                                .Label3X = 6840,
                                                .Label3Y = 5160,
                                                .Frame1Y = 5400,
                                                .BottomRowY = 9600,
                                                .Text4Width = 5775,
                                                .Combo1X = 6600,
                                                .Text2X = 7920,
                                                .Text2Width = 855,
                                                .List1Y = 360,
                                                .List1Height = 4545}),
                                      {kAdcsPage}, kIdentifierFields);
    static const FieldGridLayout eps(ToPixels({.ClientWidth = 10335,
                                               .ClientHeight = 8355,
                                               .TabHeight = 3255,
                                               .Label3X = 6960,
                                               .Label3Y = 3480,
                                               .Frame1Y = 3720,
                                               .BottomRowY = 7920,
                                               .Text4Width = 5775,
                                               .Combo1X = 6600,
                                               .Text2X = 7920,
                                               .Text2Width = 855,
                                               .List1Y = 360,
                                               .List1Height = 2790}),
                                     {kEpsPage}, kIdentifierFields);
    // Names must match exactly, including case.
    if (tableName == "HighFreq") return &highFreq;
    if (tableName == "ADCS") return &adcs;
    if (tableName == "EPS") return &eps;
    return nullptr;
}

int FieldGridLayout::TallestPageRows() const {
    std::size_t rows = 0;
    for (const PageRows& page : pages_) rows = std::max(rows, page.size());
    return static_cast<int>(rows);
}

std::optional<CellPlace> FieldGridLayout::Place(int field) const {
    if (field < 0 || field >= static_cast<int>(places_.size())) return std::nullopt;
    // Still nullopt for a number inside the range that no row lists.
    return places_[field];
}

std::vector<int> FieldGridLayout::FieldsWithCells() const {
    std::vector<int> fields;
    for (int field = 0; field < static_cast<int>(places_.size()); ++field) {
        if (places_[field]) fields.push_back(field);
    }
    return fields;
}

QPoint FieldGridLayout::CellOrigin(const CellPlace& place) {
    // There are only three columns to index, so a fourth field off the tabs would land on the
    // third one's place.
    const int column = std::clamp(place.Column, 1, 3) - 1;
    if (place.Page == CellPlace::kOffTabs) {
        return {kOffTabColumnX[column], kOffTabY};
    }
    // The point is in twips, not pixels. Row 7, column 2 gives (3480, 1920), and ValueRect makes
    // of it x = (3480 + 1920) / 15 = 360 and y = 128.
    return {kColumnX[column], kFirstRowY + kRowPitch * (place.Row - 1)};
}

QRect FieldGridLayout::OptionRect(const CellPlace& place) {
    const QPoint origin = CellOrigin(place);
    return TwipsRect(origin.x(), origin.y(), 1815, 255);
}

QRect FieldGridLayout::ValueRect(const CellPlace& place) {
    const QPoint origin = CellOrigin(place);
    return TwipsRect(origin.x() + kValueOffset, origin.y(), 735, 285);
}

QRect FieldGridLayout::UnitRect(const CellPlace& place) {
    const QPoint origin = CellOrigin(place);
    return TwipsRect(origin.x() + kUnitOffset, origin.y(), 375, 255);
}

}  // namespace kelvra
