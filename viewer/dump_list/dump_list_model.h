// The lines of the Dump list: one line "<row number> | <row text>" per row read by any load,
// in the order read. The list is never emptied and can reach millions of lines, so the model
// keeps each loaded file's text once and every line as a small index entry into that text;
// line texts are made only when the view asks for them.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kelvra/dump_text.h"
#include "kelvra/sql_dump_loader.h"

namespace kelvra {

class DumpListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit DumpListModel(QObject* parent = nullptr);

    // The font of the list that shows the model; the size hint is measured with it.
    void SetFont(const QFont& font);

    // Starts collecting the rows of one load. Rows collected but not yet handed over by
    // EndFile are dropped.
    void BeginFile();
    // Collects one row. `rowText` must point into the text that EndFile receives for this
    // load (the loader's row texts do); only the pointer and length are kept until then.
    void AppendRow(std::int64_t rowNumber, std::string_view rowText);
    // Keeps what became of the row collected last, when its number is `rowNumber` (the
    // loader reports a row's fate right after the row); `slot` counts only for Stored.
    void SetRowFate(std::int64_t rowNumber, RowFate fate, int slot);
    // Ends the load: keeps `text` (once, however many rows point into it; a text equal byte
    // for byte to one already kept is not kept twice) and shows the collected rows at the
    // end of the list with one row insertion. Rows whose text does not lie inside `text`
    // are dropped; with a null `text` every collected row is dropped.
    void EndFile(std::shared_ptr<const DumpText> text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::DisplayRole: the line text. Qt::SizeHintRole: the size of the longest line in the
    // model's font, the same for every line (the list uses uniform item sizes).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Characters of a row text that a line shows at most: a longer row (a huge quoted text)
    // shows its start, then "… (N characters)", so that it is measured and drawn at once.
    static constexpr std::size_t kShownRowLength = 4000;

    // The text of line `line` (0-based); empty outside the list.
    QString LineText(int line) const;
    // What became of the row behind line `line` (0-based). Only the lines of the last load
    // (the one begun last) belong to the records in the store.
    struct RowOutcome {
        std::int64_t RowNumber = 0;
        std::optional<RowFate> Fate;  // none when the loader didn't say, or outside the list
        int Slot = 0;                 // 1-based slot for Stored, else 0
        bool OfLastLoad = false;
    };
    RowOutcome OutcomeOf(int line) const;

    // How many file texts are kept.
    std::size_t KeptTextCount() const { return texts_.size(); }

  private:
    // One line, in 16 bytes: the list holds millions. While a load is collecting, `Offset`
    // holds the row text's address; EndFile turns it into an offset into the file text.
    struct Line {
        std::uint64_t Offset;
        std::uint32_t Length;
        // The row's fate: the slot (> 0) when stored, -1 - RowFate when not, 0 when unknown.
        std::int32_t Outcome;
    };
    // Lines in a row whose row numbers count up by one and whose texts are one file text: a
    // load's lines are mostly a single run, so each line needs no room for either.
    struct Run {
        std::size_t FirstLine;
        std::int64_t FirstRowNumber;
        std::uint32_t Text;  // index into texts_; set when the load ends
    };

    std::uint32_t KeepText(std::shared_ptr<const DumpText> text);
    // The run that holds line `line`, which must be in the list or being collected.
    const Run& RunOf(std::size_t line) const;
    std::int64_t RowNumberOf(std::size_t line) const;
    std::string_view RowTextOf(std::size_t line) const;
    // Forgets the lines and runs of the load being collected.
    void DropCollectedLines();
    void UpdateSizeHint();

    // Kept texts live as long as the list. Each is in memory of its own: a new dump written
    // over its file later changes nothing in it.
    std::vector<std::shared_ptr<const DumpText>> texts_;
    // Shown lines first, then the lines of the load being collected. A deque grows without
    // copying what it holds, and so without holding it twice meanwhile.
    std::deque<Line> lines_;
    std::vector<Run> runs_;  // ordered by FirstLine; the last ones may be of the load collecting
    std::int64_t collectedRowNumber_ = 0;  // the row number of the line collected last
    int shownLines_ = 0;
    int lastLoadFirstLine_ = 0;  // lines from here on are the last load's
    int longestLine_ = -1;       // index of the line with the most characters
    std::size_t longestLength_ = 0;
    QFont font_;
    QSize sizeHint_;
};

}  // namespace kelvra
