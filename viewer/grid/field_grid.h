// The field grid: the tab control SSTab1 with one page per field tab of the profile and the
// page "Dump", and for every field a cell of option button (Option1_i), value box (Text1_i) and
// unit label (Label2_i). Cells of fields that lie on no page sit below the client area: they
// exist, get their texts and take part in highlighting, but nobody sees them.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "grid/field_grid_layout.h"
#include "kelvra/field_labels.h"
#include "kelvra/telemetry_profile.h"

class QButtonGroup;
class QLabel;
class QListView;
class QRadioButton;
class QTabWidget;

namespace kelvra {

class FitTextBox;

class FieldGrid : public QObject, public FieldLabelSink {
    Q_OBJECT
  public:
    // Background of the value boxes after the first selection (before it they have the
    // window's colour), and of the selected field's box.
    static const QColor kPlainBoxColour;
    static const QColor kHighlightColour;

    // Builds the tab control and every cell as children of `client`, placed by `layout`.
    FieldGrid(const TelemetryProfile& profile, const FieldGridLayout& layout, QWidget* client);

    QTabWidget* TabControl() const { return tabControl_; }
    // The grid's part of the window's Tab order: the tab strip, then each page's option
    // buttons by rows (left to right, top to bottom), then the Dump list. The value boxes take
    // the focus by a click only: they stay selectable and copyable but Tab passes them by.
    std::vector<QWidget*> TabChain() const;
    // The option buttons on the pages, page by page, each page's by rows.
    const std::vector<QWidget*>& OptionsByRows() const { return optionsByRows_; }
    // Each value box on a page with its field's option button, which it follows for Tab.
    std::vector<std::pair<QWidget*, QWidget*>> ValueBoxesWithOptions() const;
    QListView* DumpList() const { return dumpList_; }

    bool HasCell(int field) const;
    int CellCount() const { return static_cast<int>(cells_.size()); }
    // The option button and the value box of `field`'s cell; nullptr for a field without one.
    QRadioButton* OptionButton(int field) const;
    FitTextBox* ValueBox(int field) const;
    // Brings up the page that holds `field`'s cell, if one does.
    void ShowPageOf(int field);

    // FieldLabelSink: the option button's caption and the unit label's text.
    void SetFieldName(int field, std::string_view name) override;
    void SetFieldUnit(int field, std::string_view unit) override;

    QString OptionCaption(int field) const;
    QString UnitText(int field) const;

    QString ValueText(int field) const;
    void SetValueText(int field, const QString& text);
    // Empties every value box.
    void ClearValueTexts();
    // The text of every field's value box in field order (UTF-8), empty for fields without one.
    std::vector<std::string> ValueTexts() const;

    // Every value box turns white and every option button except `field`'s is cleared; then
    // `field`'s box turns pale yellow. Fields without a cell are passed over.
    void Highlight(int field);
    QColor ValueBoxColour(int field) const;

    // Marks `field`'s option button chosen, as a click would, without raising FieldClicked.
    void CheckOption(int field);
    bool IsOptionChecked(int field) const;

  signals:
    // The user clicked `field`'s option button.
    void FieldClicked(int field);
    // The user clicked `field`'s option button with Ctrl held: the button keeps its state.
    void FieldCtrlClicked(int field);

  private:
    struct Cell {
        QRadioButton* Option = nullptr;
        FitTextBox* Value = nullptr;
        QLabel* Unit = nullptr;
    };

    const Cell* CellOf(int field) const;
    void SetBoxColour(int field, const QColor& colour);

    QTabWidget* tabControl_ = nullptr;
    QListView* dumpList_ = nullptr;
    QButtonGroup* options_ = nullptr;
    std::vector<Cell> cells_;  // indexed by field; empty cells for fields without one
    std::vector<QColor> boxColours_;
    std::vector<QWidget*> optionsByRows_;
    std::vector<int> pageOfField_;  // the tab page of each field's cell, -1 for none
    int checkedBeforeClick_ = -1;
};

}  // namespace kelvra
