/*
 * Collects the rows of a load and shows them as list lines whose text is put together on request.
 * A load runs as BeginFile, then AppendRow with SetRowFate right after a row, then EndFile; until
 * EndFile the new lines sit in lines_ past shownLines_, where rowCount and data do not reach.
 * EndFile turns row addresses into offsets, keeps the file text and inserts the lines in one step.
 * Reading goes the other way: a line index finds its run, the run gives the row number and the
 * text, and the line's offset and length cut the row out of that text.
 */
#include "dump_list/dump_list_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "dump_list/file_bytes_text.h"

namespace kelvra {
namespace {

constexpr std::string_view kSeparator = " | ";

// The end of a row shortened to DumpListModel::kShownRowLength characters, for a row of
// `length` characters.
QString ShortenedRowEnd(std::size_t length) {
    return QStringLiteral("\u2026 (%1 characters)").arg(length);
}

// How many characters of a row of `length` characters its line shows, its shortened end
// included.
std::size_t ShownRowLength(std::size_t length) {
    if (length <= DumpListModel::kShownRowLength) return length;
    return DumpListModel::kShownRowLength +
           static_cast<std::size_t>(ShortenedRowEnd(length).size());
}

// The start of `row` that its line shows, not cut inside a UTF-8 sequence.
std::string_view ShownRowStart(std::string_view row) {
    if (row.size() <= DumpListModel::kShownRowLength) return row;
    // Bytes of the form 10xxxxxx continue a character, so the cut steps back to the byte that
    // starts one: with a three-byte character starting at byte 3999, the first 3999 bytes are
    // shown.
    std::size_t cut = DumpListModel::kShownRowLength;
    while (cut > 0 && (static_cast<unsigned char>(row[cut]) & 0xC0) == 0x80) --cut;
    return row.substr(0, cut);
}

// Whether row number `next` is `previous` + 1, which no number follows past the largest.
bool FollowsOn(std::int64_t previous, std::int64_t next) {
    return previous != std::numeric_limits<std::int64_t>::max() && next == previous + 1;
}

std::size_t DigitCount(std::int64_t number) {
    std::size_t digits = number < 0 ? 2 : 1;  // the minus sign counts
    // Negated as unsigned, since the smallest 64-bit number has no positive counterpart. For -120
    // the count starts at 2 and two divisions bring it to 4.
    for (std::uint64_t rest = number < 0 ? 0 - static_cast<std::uint64_t>(number)
                                         : static_cast<std::uint64_t>(number);
         rest >= 10; rest /= 10) {
        ++digits;
    }
    return digits;
}

bool SameBytes(const DumpText& a, const DumpText& b) {
    const std::string_view left = a.View();
    const std::string_view right = b.View();
    // The byte comparison can run over a whole file, so it comes last, after the size, the same
    // memory and the same file have been tried.
    return left.size() == right.size() &&
           (left.empty() || left.data() == right.data() || a.SameFileAs(b) ||
            std::memcmp(left.data(), right.data(), left.size()) == 0);
}

// Room the item delegate keeps between the text and the item's left and right edges.
int TextMargins() {
    const QStyle* style = QApplication::style();
    const int focusMargin = style != nullptr ? style->pixelMetric(QStyle::PM_FocusFrameHMargin) : 2;
    return 2 * (focusMargin + 1) + 2;
}

}  // namespace

DumpListModel::DumpListModel(QObject* parent) : QAbstractListModel(parent) {}

void DumpListModel::SetFont(const QFont& font) {
    font_ = font;
    UpdateSizeHint();
    if (shownLines_ > 0) {
        emit dataChanged(index(0), index(shownLines_ - 1), {Qt::SizeHintRole});
    }
}

void DumpListModel::BeginFile() {
    DropCollectedLines();
    // Set here rather than in EndFile, so that the earlier lines stop counting as the last load's
    // even when this load adds none.
    lastLoadFirstLine_ = shownLines_;
}

// A run does not reach across shownLines_, because AppendRow starts a new one for the first line
// of a load; whole runs can therefore be dropped from the end.
void DumpListModel::DropCollectedLines() {
    const auto shown = static_cast<std::size_t>(shownLines_);
    lines_.resize(shown);
    while (!runs_.empty() && runs_.back().FirstLine >= shown) runs_.pop_back();
}

void DumpListModel::AppendRow(std::int64_t rowNumber, std::string_view rowText) {
    // Qt counts rows with int: lines past that count could never be shown.
    if (lines_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
    // Line keeps the length in 32 bits, so a longer row is clipped to the largest such number
    // instead of wrapping round to a small one.
    const std::size_t length =
        std::min<std::size_t>(rowText.size(), std::numeric_limits<std::uint32_t>::max());
    const bool collecting = lines_.size() > static_cast<std::size_t>(shownLines_);
    // The first line of a load starts a run even when its number follows the last shown one, since
    // a run carries a single text index. Within a load, rows 5, 6, 9 make two runs.
    if (!collecting || !FollowsOn(collectedRowNumber_, rowNumber)) {
        runs_.push_back(Run{lines_.size(), rowNumber, 0});
    }
    collectedRowNumber_ = rowNumber;
    lines_.push_back(Line{reinterpret_cast<std::uintptr_t>(rowText.data()),
                          static_cast<std::uint32_t>(length), 0});
}

void DumpListModel::SetRowFate(std::int64_t rowNumber, RowFate fate, int slot) {
    // Without a line collected in this load, back() would be a shown line of an earlier load, or
    // nothing at all.
    if (lines_.size() <= static_cast<std::size_t>(shownLines_)) return;
    // A row that AppendRow turned away at the line limit leaves the number unchanged, and its fate
    // must not land on the line before it.
    if (collectedRowNumber_ != rowNumber) return;
    Line& line = lines_.back();
    if (fate == RowFate::Stored) {
        line.Outcome = slot > 0 ? slot : 0;
    } else {
        // The extra 1 keeps a fate whose value is 0 apart from the 0 for unknown: it is stored as
        // -1, and OutcomeOf turns it back with the same formula.
        line.Outcome = -1 - static_cast<std::int32_t>(fate);
    }
}

DumpListModel::RowOutcome DumpListModel::OutcomeOf(int line) const {
    RowOutcome outcome;
    if (line < 0 || line >= shownLines_) return outcome;
    const Line& entry = lines_[static_cast<std::size_t>(line)];
    outcome.RowNumber = RowNumberOf(static_cast<std::size_t>(line));
    outcome.OfLastLoad = line >= lastLoadFirstLine_;
    if (entry.Outcome > 0) {
        outcome.Fate = RowFate::Stored;
        outcome.Slot = entry.Outcome;
    } else if (entry.Outcome < 0) {
        outcome.Fate = static_cast<RowFate>(-1 - entry.Outcome);
    }
    return outcome;
}

void DumpListModel::EndFile(std::shared_ptr<const DumpText> text) {
    const auto first = static_cast<std::size_t>(shownLines_);
    if (text == nullptr || lines_.size() == first) {
        DropCollectedLines();
        return;
    }

    const std::string_view bytes = text->View();
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());

    // Turn addresses into offsets, dropping rows that don't lie inside the text; the runs of
    // the lines kept are made anew, as a dropped line ends a run.
    std::size_t firstRun = runs_.size();
    while (firstRun > 0 && runs_[firstRun - 1].FirstLine >= first) --firstRun;
    // A copy, because the loop below refills runs_ while it still reads the old row numbers from
    // here.
    const std::vector<Run> collected(runs_.begin() + static_cast<std::ptrdiff_t>(firstRun),
                                     runs_.end());
    runs_.resize(firstRun);
    std::size_t run = 0;
    std::size_t kept = first;
    std::int64_t lastKeptRowNumber = 0;
    std::size_t longest = longestLength_;
    int longestAt = longestLine_;
    for (std::size_t i = first; i < lines_.size(); ++i) {
        while (run + 1 < collected.size() && collected[run + 1].FirstLine <= i) ++run;
        const std::int64_t rowNumber =
            collected[run].FirstRowNumber + static_cast<std::int64_t>(i - collected[run].FirstLine);
        Line line = lines_[i];
        const std::uintptr_t address = line.Offset;
        // The order of the tests keeps the unsigned subtractions from wrapping: the address is at
        // or past the beginning before the offset is taken, and the offset is within the size
        // before the rest is.
        if (address < begin || address - begin > bytes.size() ||
            line.Length > bytes.size() - (address - begin)) {
            continue;
        }
        line.Offset = address - begin;
        // Reckoned without making the line's text, which would be slow over millions of rows: row
        // 12 with 100 bytes counts 2 + 3 + 100 = 105. On a tie the earlier line stays the longest.
        const std::size_t length =
            DigitCount(rowNumber) + kSeparator.size() + ShownRowLength(line.Length);
        if (longestAt < 0 || length > longest) {
            longest = length;
            longestAt = static_cast<int>(kept);
        }
        if (kept == first || !FollowsOn(lastKeptRowNumber, rowNumber)) {
            runs_.push_back(Run{kept, rowNumber, 0});
        }
        lastKeptRowNumber = rowNumber;
        // Kept lines move down over dropped ones in place; kept is never ahead of i, so no unread
        // line is overwritten.
        lines_[kept++] = line;
    }
    lines_.resize(kept);
    if (kept == first) return;
    // The offsets stay right when KeepText answers with a text it already had, since that one
    // holds the same bytes.
    const std::uint32_t textIndex = KeepText(std::move(text));
    for (std::size_t r = firstRun; r < runs_.size(); ++r) runs_[r].Text = textIndex;

    // Qt expects rowCount to give the old count until beginInsertRows has been called, so
    // shownLines_ grows after it, though lines_ already holds the new lines.
    beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(kept - 1));
    shownLines_ = static_cast<int>(kept);
    const bool widthGrew = longestAt != longestLine_;
    longestLength_ = longest;
    longestLine_ = longestAt;
    // Must follow the new shownLines_, as UpdateSizeHint gives no size for a line not yet shown,
    // and comes before endInsertRows, so that a view asking then gets the new width.
    if (widthGrew) UpdateSizeHint();
    endInsertRows();
    // Uniform item sizes: the lines shown before take the new width as well.
    if (widthGrew && first > 0) {
        emit dataChanged(index(0), index(static_cast<int>(first) - 1), {Qt::SizeHintRole});
    }
}

std::uint32_t DumpListModel::KeepText(std::shared_ptr<const DumpText> text) {
    // A reload of the same file (a day choice, a repeated open) brings the same bytes again.
    for (std::size_t i = texts_.size(); i-- > 0;) {
        if (SameBytes(*texts_[i], *text)) return static_cast<std::uint32_t>(i);
    }
    texts_.push_back(std::move(text));
    return static_cast<std::uint32_t>(texts_.size() - 1);
}

int DumpListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownLines_;
}

QVariant DumpListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= shownLines_) return {};
    switch (role) {
        case Qt::DisplayRole:
            return LineText(index.row());
        case Qt::SizeHintRole:
            return sizeHint_.isValid() ? QVariant(sizeHint_) : QVariant();
        default:
            return {};
    }
}

QString DumpListModel::LineText(int line) const {
    if (line < 0 || line >= shownLines_) return {};
    const auto index = static_cast<std::size_t>(line);
    const std::string_view row = RowTextOf(index);
    QString text = QString::number(RowNumberOf(index)) +
                   QLatin1String(kSeparator.data(), kSeparator.size()) +
                   TextFromFileBytes(ShownRowStart(row));
    if (row.size() > kShownRowLength) text += ShortenedRowEnd(row.size());
    return text;
}

const DumpListModel::Run& DumpListModel::RunOf(std::size_t line) const {
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), line,
                         [](std::size_t wanted, const Run& run) { return wanted < run.FirstLine; });
    return *(after - 1);
}

std::int64_t DumpListModel::RowNumberOf(std::size_t line) const {
    const Run& run = RunOf(line);
    return run.FirstRowNumber + static_cast<std::int64_t>(line - run.FirstLine);
}

std::string_view DumpListModel::RowTextOf(std::size_t line) const {
    const Line& entry = lines_[line];
    // Holds for shown lines alone: before EndFile the offset is still an address and the run's
    // text index is not set.
    return texts_[RunOf(line).Text]->View().substr(entry.Offset, entry.Length);
}

void DumpListModel::UpdateSizeHint() {
    if (longestLine_ < 0 || longestLine_ >= shownLines_) {
        sizeHint_ = QSize();
        return;
    }
    // Measures just the longest line, so the cost does not grow with the list.
    const QFontMetrics metrics(font_);
    sizeHint_ =
        QSize(metrics.horizontalAdvance(LineText(longestLine_)) + TextMargins(), metrics.height());
}

}  // namespace kelvra
