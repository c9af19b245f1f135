/*
 * Builds the tab with a source line over an excursion list and turns an activated row into a
 * signal. ShowExcursions hands the rows to the model, sizes the columns from the model's widest
 * texts and makes the first row current, in that order. Choose reads the activated row back from
 * the model and emits its field and worst record, leaving it to the receiver to move there.
 */
#include "limits/limits_page.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>

#include "limits/excursion_list_model.h"
#include "look/window_fonts.h"
#include "widgets/tab_page.h"

namespace kelvra {
namespace {

constexpr int kSourceHeight = 18;

}  // namespace

LimitsPage::LimitsPage(const TelemetryProfile& profile, QTabWidget& tabControl, const QRect& area,
                       const std::string& decimalSeparator)
    : QObject(&tabControl) {
    auto* page = new TabPage(&tabControl);
    tabControl.addTab(page, QStringLiteral("Limits"));

    source_ = new QLabel;
    source_->setObjectName(QStringLiteral("LimitsSource"));
    source_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->Place(source_, QRect(area.left(), area.top(), area.width(), kSourceHeight));

    rows_ = new ExcursionListModel(profile, decimalSeparator, this);
    list_ = new QTreeView;
    list_->setObjectName(QStringLiteral("LimitsList"));
    list_->setModel(rows_);
    list_->setRootIsDecorated(false);
    // Lets the view take one row's height for all instead of asking for each, which matters for
    // very long lists.
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFont(WindowFont(8.25));
    // A stretched last section would take up the spare width and override the size FitColumns
    // gives it.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    page->Place(list_, QRect(area.left(), area.top() + kSourceHeight, area.width(),
                             area.height() - kSourceHeight));
    // Enter, or the desktop's way to open an item (a double click).
    connect(list_, &QTreeView::activated, this, &LimitsPage::Choose);
}

void LimitsPage::FitColumns() {
    // What the item delegate adds to a text: its margins either side, and the mark's room.
    const int margins =
        2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1) + 2;
    const int markRoom = ExcursionListModel::kMarkSize + 4;
    const QFontMetrics metrics(list_->font());
    for (int column = 0; column < ExcursionListModel::kColumnCount; ++column) {
        // Starts from the header's own hint, so a column without texts, or with short ones, still
        // shows its caption.
        int width = list_->header()->sectionSizeHint(column);
        // With a focus margin of 2 the margins come to 2 * 3 + 2 = 8; the level column adds 12 + 4
        // for its mark, so a level name 50 wide needs 74.
        const int extra = margins + (column == ExcursionListModel::kLevel ? markRoom : 0);
        for (const QString& text : rows_->WidestTexts(column)) {
            width = std::max(width, metrics.horizontalAdvance(text) + extra);
        }
        list_->header()->resizeSection(column, width);
    }
}

void LimitsPage::SetSource(const QString& text) {
    source_->setText(text);
    source_->setToolTip(text);
}

void LimitsPage::ShowExcursions(std::shared_ptr<const std::vector<Excursion>> excursions) {
    rows_->SetExcursions(std::move(excursions));
    // Must follow SetExcursions, since the widths come from the rows the model now holds.
    FitColumns();
    // The model reset has cleared the current index, so it is set again; an empty list has none.
    if (rows_->rowCount() > 0) list_->setCurrentIndex(rows_->index(0, 0));
}

void LimitsPage::Choose(const QModelIndex& index) {
    // At does not check its row, so an index outside the present rows is dropped here.
    if (!index.isValid() || index.row() >= rows_->rowCount()) return;
    const Excursion& excursion = rows_->At(index.row());
    emit ExcursionChosen(excursion.Field, excursion.WorstRecord);
}

}  // namespace kelvra
