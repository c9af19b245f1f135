// Where every control of the main window stands, per telemetry table. Pure data: positions are
// laid out in twips and converted here at 15 twips a pixel (96 dpi).
#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <string_view>
#include <vector>

#include "kelvra/telemetry_profile.h"

namespace kelvra {

// 15 twips make one pixel at 96 dots per inch.
constexpr int PixelsFromTwips(int twips) {
    return twips / 15;
}

// The cell of one field: a page of the tab control with a row and column on it, or the row
// below the window's client area that holds the cells that lie on no page.
struct CellPlace {
    static constexpr int kOffTabs = -1;

    int Page;    // index among the field pages, or kOffTabs
    int Row;     // 1-based grid row (unused for kOffTabs)
    int Column;  // 1..3 from the left
};

// Controls of the main window, in pixels. Rectangles are relative to the client area, except
// those inside the chart frame and the Dump list's, which is relative to the tab control like
// the grid cells.
struct WindowGeometry {
    QSize Client;
    QRect TabControl;  // SSTab1, the tab control of the field grid and the Dump list
    QRect Label3;      // the timestamp label
    QRect Frame1;      // the chart frame
    QRect Chart;       // MSChart1, the chart, inside Frame1
    QRect Check1;      // the bar/line check box "B", inside Frame1
    QRect Command1;    // the screenshot button "S"
    QRect Text4;       // the status line
    QRect Combo1;      // the day selector
    QRect Text2;       // the record box
    QRect HScroll1;    // the record navigator
    QRect List1;       // the Dump list, on the page "Dump"
};

class FieldGridLayout {
  public:
    // Grid rows of a page: up to three field numbers per row, -1 where a row has no cell.
    using PageRows = std::vector<std::vector<int>>;

    FieldGridLayout(WindowGeometry geometry, std::vector<PageRows> pages,
                    std::vector<int> offTabFields);

    // The layout of the profile's table (looked up by TableName), or nullptr for a table
    // without one.
    static const FieldGridLayout* Find(std::string_view tableName);

    const WindowGeometry& Geometry() const { return geometry_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Grid rows on the tallest page of field cells.
    int TallestPageRows() const;

    // The cell of `field`, or nullopt for a field without a cell.
    std::optional<CellPlace> Place(int field) const;
    // Every field that has a cell, in ascending order.
    std::vector<int> FieldsWithCells() const;

    // Rectangles of a cell's option button, value box and unit label: relative to the tab
    // control for a cell on a page, to the client area for a cell off the tabs.
    static QRect OptionRect(const CellPlace& place);
    static QRect ValueRect(const CellPlace& place);
    static QRect UnitRect(const CellPlace& place);

  private:
    static QPoint CellOrigin(const CellPlace& place);

    WindowGeometry geometry_;
    std::vector<PageRows> pages_;
    std::vector<int> offTabFields_;
    std::vector<std::optional<CellPlace>> places_;  // indexed by field
};

}  // namespace kelvra
