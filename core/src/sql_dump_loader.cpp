#include "kelvra/sql_dump_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "number_scan.h"

namespace kelvra {
namespace {

constexpr std::string_view kUtcSuffix = " UTC";

bool IsBlankOrLineBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One row as the parser found it.
struct ParsedRow {
    std::string_view Text;       // reported row text
    std::string_view DatePiece;  // value DateColumn, quotes included
    bool HasDate = false;
    bool Complete = false;  // closed by ")"; false when a line break or the end cut it off
};

// Cuts the rows of the statements of one table out of a dump text and stores them.
class StatementParser {
  public:
    StatementParser(const TelemetryProfile& profile, RecordStore& store, std::string_view text,
                    std::string_view dayFilter, LoadListener& listener)
        : profile_(profile),
          store_(store),
          text_(text),
          allDays_(dayFilter == kAllDays),
          dayFilter_(dayFilter),
          listener_(listener),
          scratch_(static_cast<std::size_t>(profile.RecordWidth)) {}

    void Run(LoadSummary& summary) {
        std::size_t position = 0;
        for (;;) {
            const std::size_t prefixAt = text_.find(profile_.StatementPrefix, position);
            if (prefixAt == std::string_view::npos) break;
            ++summary.Statements;
            position = ParseStatement(prefixAt + profile_.StatementPrefix.size(), summary);
        }
        summary.RowsStored = stored_;
        store_.SetRecordCount(stored_);
    }

  private:
    // Parses the rows that follow a statement prefix at `p`; returns where the statement ends.
    std::size_t ParseStatement(std::size_t p, LoadSummary& summary) {
        const std::size_t end = text_.size();
        for (;;) {
            while (p < end && IsBlankOrLineBreak(text_[p])) ++p;
            if (p == end || text_[p] != '(') break;

            std::span<double> values = NextSlotValues();
            ParsedRow row;
            p = ParseRow(p + 1, values, row);
            ++summary.RowsRead;
            const std::string_view day = DayText(row);
            listener_.OnRowRead(summary.RowsRead, row.Text, day);
            if (!row.Complete) return p;  // a cut-off row ends its statement
            if (ShouldStore(values, day)) Commit(row, summary);

            while (p < end && (text_[p] == ' ' || text_[p] == '\t')) ++p;
            if (p < end && text_[p] == ',') {
                ++p;
                continue;
            }
            if (p < end && text_[p] == ';') ++p;
            break;
        }
        return p;
    }

    // The values of the slot the next stored row goes to, or a scratch record once the store
    // is full (such rows are still parsed: the row filter and the day need their values).
    std::span<double> NextSlotValues() {
        if (stored_ < store_.Capacity()) return store_.MutableValues(stored_ + 1);
        return scratch_;
    }

    // Parses the row whose text starts at `p` (just after its "("), writing its values into
    // `values` (every value the row does not reach becomes 0). Returns the position after the
    // row: after its ")" and a directly following "," or ";" when complete, at the cutting line
    // break or the end of the text otherwise.
    std::size_t ParseRow(std::size_t p, std::span<double> values, ParsedRow& row) {
        const std::size_t rowStart = p;
        const std::size_t end = text_.size();
        const std::size_t width = values.size();
        const std::size_t dateColumn = static_cast<std::size_t>(profile_.DateColumn);
        std::size_t column = 0;
        for (;;) {
            const std::size_t valueStart = p;
            if (column < width) {
                const NumberReading number =
                    detail::ScanNumber(text_.data() + p, text_.data() + text_.size());
                values[column] = number.Value;
                p += number.Consumed;
            }
            p = SkipToValueEnd(p);
            if (column == dateColumn) {
                row.DatePiece = text_.substr(valueStart, p - valueStart);
                row.HasDate = true;
            }
            ++column;
            if (p == end || text_[p] == '\n') {
                std::size_t cutAt = p;
                if (cutAt > rowStart && text_[cutAt - 1] == '\r') --cutAt;
                row.Text = text_.substr(rowStart, cutAt - rowStart);
                return p;
            }
            if (text_[p] == ')') break;
            ++p;  // the "," between two values
        }
        for (std::size_t i = column; i < width; ++i) values[i] = 0.0;
        ++p;  // the ")"
        if (p < end && (text_[p] == ',' || text_[p] == ';')) {
            row.Text = text_.substr(rowStart, p + 1 - rowStart);
            row.Complete = true;
            return p;  // the statement loop consumes the separator
        }
        row.Text = text_.substr(rowStart, p - rowStart);
        row.Complete = true;
        return p;
    }

    // Moves past the rest of a value: to the "," or ")" that ends it outside quoted text, or to
    // a line break or the end of the text.
    std::size_t SkipToValueEnd(std::size_t p) const {
        const std::size_t end = text_.size();
        while (p < end) {
            const char c = text_[p];
            if (c == ',' || c == ')' || c == '\n') return p;
            if (c == '\'') {
                p = SkipQuotedText(p + 1);
                continue;
            }
            ++p;
        }
        return p;
    }

    // Moves past quoted text whose first character is at `p`: to just after its closing quote,
    // or to a line break or the end of the text when it is never closed. \x and '' are escapes.
    std::size_t SkipQuotedText(std::size_t p) const {
        const std::size_t end = text_.size();
        while (p < end) {
            const char c = text_[p];
            if (c == '\n') return p;
            if (c == '\\') {
                if (p + 1 < end && text_[p + 1] == '\n') return p + 1;
                p += 2;
            } else if (c == '\'') {
                if (p + 1 < end && text_[p + 1] == '\'') {
                    p += 2;
                } else {
                    return p + 1;
                }
            } else {
                ++p;
            }
        }
        return end;
    }

    static std::string_view DayText(const ParsedRow& row) {
        if (!row.HasDate || row.DatePiece.size() < 2) return {};
        return row.DatePiece.substr(1, 10);
    }

    bool ShouldStore(std::span<const double> values, std::string_view day) const {
        if (!allDays_) return day == dayFilter_;
        if (!profile_.RowFilter) return true;
        const auto index = static_cast<std::size_t>(profile_.RowFilter->ValueIndex);
        return index >= values.size() || profile_.RowFilter->Accepts(values[index]);
    }

    void Commit(const ParsedRow& row, LoadSummary& summary) {
        if (stored_ >= store_.Capacity()) {
            ++summary.RowsDropped;
            return;
        }
        ++stored_;
        if (!row.HasDate) {
            store_.SetTimestamp(stored_, {});
            return;
        }
        char timestamp[RecordStore::kMaxTimestampLength];
        const std::string_view dateAndTime =
            row.DatePiece.size() < 2 ? std::string_view{} : row.DatePiece.substr(1, 19);
        if (!dateAndTime.empty()) std::memcpy(timestamp, dateAndTime.data(), dateAndTime.size());
        std::memcpy(timestamp + dateAndTime.size(), kUtcSuffix.data(), kUtcSuffix.size());
        store_.SetTimestamp(stored_, {timestamp, dateAndTime.size() + kUtcSuffix.size()});
    }

    const TelemetryProfile& profile_;
    RecordStore& store_;
    std::string_view text_;
    bool allDays_;
    std::string_view dayFilter_;
    LoadListener& listener_;
    std::vector<double> scratch_;
    int stored_ = 0;
};

LoadSummary LoadText(const TelemetryProfile& profile, RecordStore& store,
                     std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                     LoadListener& listener) {
    LoadSummary summary;
    summary.FileRead = text->WasRead();
    summary.ReadError = text->Error();
    summary.Text = std::move(text);
    StatementParser(profile, store, summary.Text->View(), dayFilter, listener).Run(summary);
    listener.OnLoadFinished(summary);
    return summary;
}

}  // namespace

LoadSummary LoadSqlDump(const TelemetryProfile& profile, RecordStore& store,
                        const std::string& path, std::string_view dayFilter,
                        LoadListener& listener) {
    listener.OnLoadStarted();
    return LoadText(profile, store, DumpText::ReadFile(path), dayFilter, listener);
}

LoadSummary LoadSqlDumpText(const TelemetryProfile& profile, RecordStore& store,
                            std::shared_ptr<const DumpText> text, std::string_view dayFilter,
                            LoadListener& listener) {
    listener.OnLoadStarted();
    return LoadText(profile, store, std::move(text), dayFilter, listener);
}

}  // namespace kelvra
