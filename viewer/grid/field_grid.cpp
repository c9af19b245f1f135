/*
 * Builds the tab control, the Dump list and the field cells in the constructor; the other methods
 * read or change what these widgets show. A field's number is its index in the vectors and its
 * button's id in the group, so a click comes back as the field to report. A plain click only
 * raises FieldClicked: colours, texts and the current page change through separate calls. Lookups
 * by field go through CellOf or a range check, so a field without a cell gives an empty result or
 * no action.
 */
#include "grid/field_grid.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <tuple>

#include "look/window_fonts.h"
#include "look/window_style.h"
#include "widgets/fit_text_box.h"
#include "widgets/tab_page.h"

namespace kelvra {

const QColor FieldGrid::kPlainBoxColour(255, 255, 255);
const QColor FieldGrid::kHighlightColour(255, 255, 192);

namespace {

// Pixels of the value box's frame padding that its text may use on either side.
constexpr int kValueTextMarginGain = 1;

// A string_view need not end in a zero byte, so the length is passed along.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FieldGrid::FieldGrid(const TelemetryProfile& profile, const FieldGridLayout& layout,
                     QWidget* client)
    : QObject(client) {
    const WindowGeometry& geometry = layout.Geometry();
    tabControl_ = new QTabWidget(client);
    tabControl_->setObjectName(QStringLiteral("SSTab1"));
    tabControl_->setGeometry(geometry.TabControl);
    tabControl_->setUsesScrollButtons(false);
    tabControl_->setElideMode(Qt::ElideNone);

    // Field pages are added before the Dump page, so an index into `pages` is also the tab's
    // index. ShowPageOf relies on this when it hands the page number to setCurrentIndex.
    std::vector<TabPage*> pages;
    for (const FieldTab& tab : profile.FieldTabs) {
        auto* page = new TabPage(tabControl_);
        tabControl_->addTab(page, FromUtf8(tab.Caption));
        pages.push_back(page);
    }
    auto* dumpPage = new TabPage(tabControl_);
    tabControl_->addTab(dumpPage, QStringLiteral("Dump"));
    dumpList_ = new QListView;
    dumpList_->setObjectName(QStringLiteral("List1"));
    dumpList_->setFont(MonospaceFont(8.25));
    dumpList_->setUniformItemSizes(true);  // hundreds of thousands of lines stay fast
    dumpList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dumpPage->Place(dumpList_, geometry.List1);

    options_ = new QButtonGroup(this);
    options_->setExclusive(true);
    // The press comes before the button changes state, so this is the last moment to learn which
    // field was chosen. With 5 chosen and Ctrl+click on 8, it stores 5; the click then checks 8
    // and clears 5, and the handler below puts both back.
    connect(options_, &QButtonGroup::idPressed, this,
            [this] { checkedBeforeClick_ = options_->checkedId(); });
    connect(options_, &QButtonGroup::idClicked, this, [this](int field) {
        if (!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier)) {
            emit FieldClicked(field);
            return;
        }
        // Ctrl+click adds the field to the chart; the chosen field stays chosen.
        options_->setExclusive(false);
        options_->button(field)->setChecked(false);
        // Nothing may have been chosen before: checkedId() was then -1, no button has that id, and
        // the group is left with none checked. On a Ctrl+click of the chosen field itself, this
        // line checks it again.
        if (QAbstractButton* before = options_->button(checkedBeforeClick_))
            before->setChecked(true);
        options_->setExclusive(true);
        emit FieldCtrlClicked(field);
    });

    std::vector<std::tuple<int, int, int, QWidget*>> optionPlaces;
    const int fieldCount = profile.FieldCount;
    cells_.resize(static_cast<std::size_t>(std::max(fieldCount, 0)));
    // Records the window's colour before any box has it. The first SetBoxColour still takes effect
    // because it compares the box's palette as well as this record.
    boxColours_.assign(cells_.size(), kWindowColour);
    pageOfField_.assign(cells_.size(), -1);
    for (int field = 0; field < fieldCount; ++field) {
        const std::optional<CellPlace> place = layout.Place(field);
        if (!place) continue;
        const bool onPage = place->Page >= 0 && place->Page < static_cast<int>(pages.size());
        // A page number beyond the profile's tabs gets no cell at all: with one tab, a field
        // placed on page 1 is skipped and its Cell keeps three null pointers.
        if (!onPage && place->Page != CellPlace::kOffTabs) continue;

        Cell& cell = cells_[field];
        const QString index = QString::number(field);
        cell.Option = new QRadioButton;
        cell.Option->setObjectName(QStringLiteral("Option1_") + index);
        // Read-only: selectable and copyable, never changed by hand. Its text comes nearer the
        // frame than Qt's default, so that a sign, eight digits and two decimals need less
        // shrinking.
        cell.Value = new FitTextBox(NarrowFont(8.25));
        cell.Value->setObjectName(QStringLiteral("Text1_") + index);
        cell.Value->setReadOnly(true);  // selectable and copyable, never changed by hand
        cell.Value->setFocusPolicy(Qt::ClickFocus);  // Tab passes the read-only boxes by
        cell.Value->setTextMargins(-kValueTextMarginGain, 0, -kValueTextMarginGain, 0);
        cell.Unit = new QLabel;
        cell.Unit->setObjectName(QStringLiteral("Label2_") + index);
        options_->addButton(cell.Option, field);

        const QRect optionRect = FieldGridLayout::OptionRect(*place);
        const QRect valueRect = FieldGridLayout::ValueRect(*place);
        const QRect unitRect = FieldGridLayout::UnitRect(*place);
        if (onPage) {
            pageOfField_[field] = place->Page;
            pages[place->Page]->Place(cell.Option, optionRect);
            pages[place->Page]->Place(cell.Value, valueRect);
            pages[place->Page]->Place(cell.Unit, unitRect);
            optionPlaces.emplace_back(place->Page, place->Row, place->Column, cell.Option);
        } else {
            // Below the client area: no focus either, so the keyboard can't reach them.
            for (QWidget* widget :
                 {static_cast<QWidget*>(cell.Option), static_cast<QWidget*>(cell.Value),
                  static_cast<QWidget*>(cell.Unit)}) {
                // setParent moves a widget to (0, 0) of its new parent, so the geometry has to be
                // set after it.
                widget->setParent(client);
                widget->setFocusPolicy(Qt::NoFocus);
            }
            cell.Option->setGeometry(optionRect);
            cell.Value->setGeometry(valueRect);
            cell.Unit->setGeometry(unitRect);
        }
        SetBoxColour(field, kWindowColour);
    }
    tabControl_->setCurrentIndex(0);
    // Cells were built in field order, but Tab follows position. Tuples compare page, then row,
    // then column: a row holding fields 26, 25, 24 was collected as 24, 25, 26 and is sorted back
    // to 26, 25, 24.
    std::sort(optionPlaces.begin(), optionPlaces.end());
    for (const auto& place : optionPlaces) optionsByRows_.push_back(std::get<3>(place));
}

std::vector<QWidget*> FieldGrid::TabChain() const {
    std::vector<QWidget*> chain{tabControl_->tabBar()};
    chain.insert(chain.end(), optionsByRows_.begin(), optionsByRows_.end());
    chain.push_back(dumpList_);
    return chain;
}

std::vector<std::pair<QWidget*, QWidget*>> FieldGrid::ValueBoxesWithOptions() const {
    std::vector<std::pair<QWidget*, QWidget*>> pairs;
    for (const Cell& cell : cells_) {
        // The focus policy tells the two kinds of cell apart: boxes on a page have ClickFocus,
        // those off the tabs NoFocus. Giving the page boxes NoFocus would empty this list.
        if (cell.Value && cell.Value->focusPolicy() != Qt::NoFocus) {
            pairs.emplace_back(cell.Value, cell.Option);
        }
    }
    return pairs;
}

// Returns null for a number out of range and for a field without a cell. The constructor makes a
// cell's three widgets together, so testing Option is enough, and callers use Value and Unit
// without testing them.
const FieldGrid::Cell* FieldGrid::CellOf(int field) const {
    if (field < 0 || field >= static_cast<int>(cells_.size())) return nullptr;
    const Cell& cell = cells_[field];
    return cell.Option ? &cell : nullptr;
}

bool FieldGrid::HasCell(int field) const {
    return CellOf(field) != nullptr;
}

void FieldGrid::SetFieldName(int field, std::string_view name) {
    if (const Cell* cell = CellOf(field)) cell->Option->setText(FromUtf8(name));
}

void FieldGrid::SetFieldUnit(int field, std::string_view unit) {
    if (const Cell* cell = CellOf(field)) cell->Unit->setText(FromUtf8(unit));
}

QString FieldGrid::OptionCaption(int field) const {
    const Cell* cell = CellOf(field);
    return cell ? cell->Option->text() : QString();
}

QString FieldGrid::UnitText(int field) const {
    const Cell* cell = CellOf(field);
    return cell ? cell->Unit->text() : QString();
}

QString FieldGrid::ValueText(int field) const {
    const Cell* cell = CellOf(field);
    return cell ? cell->Value->text() : QString();
}

void FieldGrid::SetValueText(int field, const QString& text) {
    if (const Cell* cell = CellOf(field)) {
        // A changed text makes the box refit its font through textChanged, so the cursor is set
        // after that.
        cell->Value->setText(text);
        cell->Value->setCursorPosition(0);  // a text too long for the box shows its start
    }
}

void FieldGrid::ClearValueTexts() {
    for (const Cell& cell : cells_) {
        if (cell.Value) cell.Value->clear();
    }
}

// Keeps one entry per field, empty ones included, so that an entry's index stays the field number.
std::vector<std::string> FieldGrid::ValueTexts() const {
    std::vector<std::string> texts(cells_.size());
    for (std::size_t field = 0; field < cells_.size(); ++field) {
        if (cells_[field].Value) texts[field] = cells_[field].Value->text().toStdString();
    }
    return texts;
}

QRadioButton* FieldGrid::OptionButton(int field) const {
    const Cell* cell = CellOf(field);
    return cell ? cell->Option : nullptr;
}

FitTextBox* FieldGrid::ValueBox(int field) const {
    const Cell* cell = CellOf(field);
    return cell ? cell->Value : nullptr;
}

void FieldGrid::ShowPageOf(int field) {
    if (field < 0 || field >= static_cast<int>(pageOfField_.size())) return;
    // The page is -1 both for a field without a cell and for one off the tabs; the current page
    // then stays.
    if (pageOfField_[field] >= 0) tabControl_->setCurrentIndex(pageOfField_[field]);
}

void FieldGrid::Highlight(int field) {
    // An exclusive group refuses to clear its chosen button; lift that while clearing.
    options_->setExclusive(false);
    for (int other = 0; other < static_cast<int>(cells_.size()); ++other) {
        // The chosen field's own button is left as it is, so CheckOption is needed if it has to be
        // checked. For a field without a cell nothing is skipped: every box turns plain and every
        // button is cleared.
        if (other == field || !cells_[other].Option) continue;
        SetBoxColour(other, kPlainBoxColour);
        cells_[other].Option->setChecked(false);
    }
    options_->setExclusive(true);
    SetBoxColour(field, kHighlightColour);
}

QColor FieldGrid::ValueBoxColour(int field) const {
    return HasCell(field) ? boxColours_[field] : QColor();
}

void FieldGrid::SetBoxColour(int field, const QColor& colour) {
    const Cell* cell = CellOf(field);
    if (!cell) return;
    // Palette changes repaint; skip the ones that change nothing (a selection touches all).
    if (boxColours_[field] == colour && cell->Value->palette().color(QPalette::Base) == colour) {
        return;
    }
    boxColours_[field] = colour;
    // Changes a copy of the box's own palette, so its other colours stay as they were.
    QPalette palette = cell->Value->palette();
    palette.setColor(QPalette::Base, colour);
    cell->Value->setPalette(palette);
}

void FieldGrid::CheckOption(int field) {
    // setChecked raises no click, so neither handler of the group runs; the exclusive group clears
    // the button chosen before.
    if (const Cell* cell = CellOf(field)) cell->Option->setChecked(true);
}

bool FieldGrid::IsOptionChecked(int field) const {
    const Cell* cell = CellOf(field);
    return cell && cell->Option->isChecked();
}

}  // namespace kelvra
