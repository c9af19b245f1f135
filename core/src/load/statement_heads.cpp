#include "load/statement_heads.h"

#include <algorithm>
#include <array>

namespace kelvra::detail {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A character of a bare name: a letter, a digit, "_", "$", or any byte of a character
// beyond ASCII.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsKeyWordStart(char c) {
    return c == 'I' || c == 'i' || c == 'R' || c == 'r';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the text of `cursor` from `p` on, never past `end`.
class Cursor {
  public:
    Cursor(std::string_view text, std::size_t at) : text_(text), p_(at) {}

    std::size_t Position() const { return p_; }
    bool AtEnd() const { return p_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[p_]; }

    // Moves past blanks; whether there was at least one.
    bool SkipBlanks() {
        const std::size_t from = p_;
        while (!AtEnd() && IsBlank(text_[p_])) ++p_;
        return p_ > from;
    }

    // The key word (letters and "_") at the cursor, in capitals, not taken yet; empty when
    // a name character other than those follows it, as in VALUES2.
    std::string_view PeekWord(std::array<char, 16>& buffer) const {
        std::size_t length = 0;
        while (p_ + length < text_.size() && length < buffer.size()) {
            const char c = text_[p_ + length];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) break;
            buffer[length] = Upper(c);
            ++length;
        }
        if (p_ + length < text_.size() && IsNameChar(text_[p_ + length])) return {};
        return {buffer.data(), length};
    }
    void Skip(std::size_t count) { p_ += count; }

    // A name, bare or in backticks (`` stands for one backtick in it), unquoted into
    // `name` when it fits; false when none stands here.
    bool ReadName(std::string_view& name, std::array<char, 256>& buffer) {
        if (Peek() == '`') {
            std::size_t length = 0;
            bool fits = true;
            for (++p_;; ++p_) {
                if (AtEnd() || text_[p_] == '\n') return false;
                char c = text_[p_];
                if (c == '`') {
                    if (p_ + 1 < text_.size() && text_[p_ + 1] == '`') {
                        ++p_;
                    } else {
                        ++p_;
                        break;
                    }
                }
                if (length < buffer.size()) {
                    buffer[length++] = c;
                } else {
                    fits = false;
                }
            }
            name = fits ? std::string_view(buffer.data(), length) : std::string_view{};
            return true;
        }
        const std::size_t from = p_;
        while (!AtEnd() && IsNameChar(text_[p_])) ++p_;
        name = text_.substr(from, p_ - from);
        return !name.empty();
    }

    // A column list from its "(" to its ")", all on one line: the columns it names (names
    // in backticks or double quotes may hold "," and ")"); false when it is not closed.
    bool ReadColumnList(int& columns) {
        ++p_;  // the "("
        int commas = 0;
        bool any = false;
        char quote = '\0';
        for (; !AtEnd() && text_[p_] != '\n'; ++p_) {
            const char c = text_[p_];
            if (quote != '\0') {
                if (c == quote) quote = '\0';
                continue;
            }
            if (c == '`' || c == '"') {
                quote = c;
                any = true;
            } else if (c == ',') {
                ++commas;
            } else if (c == ')') {
                ++p_;
                columns = any || commas > 0 ? commas + 1 : 0;
                return true;
            } else if (!IsBlank(c)) {
                any = true;
            }
        }
        return false;
    }

  private:
    std::string_view text_;
    std::size_t p_;
};

}  // namespace

StatementHeads::StatementHeads(const TelemetryProfile& profile)
    : prefix_(profile.StatementPrefix), table_(profile.TableName) {}

std::optional<StatementHead> StatementHeads::FormAt(std::string_view text, std::size_t at,
                                                    bool textGoesOn) const {
    Cursor cursor(text, at);
    std::array<char, 16> word{};
    const std::string_view verb = cursor.PeekWord(word);
    if (verb != "INSERT" && verb != "REPLACE") return std::nullopt;
    cursor.Skip(verb.size());
    if (!cursor.SkipBlanks()) return std::nullopt;
    for (;;) {
        const std::string_view modifier = cursor.PeekWord(word);
        if (modifier != "LOW_PRIORITY" && modifier != "DELAYED" && modifier != "HIGH_PRIORITY" &&
            modifier != "IGNORE") {
            break;
        }
        cursor.Skip(modifier.size());
        if (!cursor.SkipBlanks()) return std::nullopt;
    }
    if (cursor.PeekWord(word) == "INTO") {
        cursor.Skip(4);
        if (!cursor.SkipBlanks()) return std::nullopt;
    }
    std::array<char, 256> nameBuffer{};
    std::string_view name;
    if (!cursor.ReadName(name, nameBuffer)) return std::nullopt;
    if (cursor.Peek() == '.') {  // that was the database's name
        cursor.Skip(1);
        if (!cursor.ReadName(name, nameBuffer)) return std::nullopt;
    }
    if (name != table_) return std::nullopt;
    StatementHead head;
    head.Start = at;
    cursor.SkipBlanks();
    if (cursor.Peek() == '(') {
        if (!cursor.ReadColumnList(head.ColumnsNamed)) return std::nullopt;
        cursor.SkipBlanks();
    }
    const std::string_view values = cursor.PeekWord(word);
    if (values != "VALUES" && values != "VALUE") return std::nullopt;
    cursor.Skip(values.size());
    head.RowsFrom = cursor.Position();
    if (textGoesOn && cursor.AtEnd()) return std::nullopt;
    return head;
}

std::optional<StatementHead> StatementHeads::HeadAt(std::string_view text, std::size_t at,
                                                    bool atLineStart, bool textGoesOn) const {
    if (at >= text.size()) return std::nullopt;
    if (!prefix_.empty() && text.substr(at, prefix_.size()) == prefix_) {
        return StatementHead{at, at + prefix_.size(), -1};
    }
    if (!atLineStart || !IsKeyWordStart(text[at])) return std::nullopt;
    return FormAt(text, at, textGoesOn);
}

bool StatementHeads::LineHoldsHead(std::string_view line) const {
    if (!prefix_.empty() && line.find(prefix_) != std::string_view::npos) return true;
    std::size_t p = 0;
    while (p < line.size() && IsBlank(line[p])) ++p;
    return p < line.size() && IsKeyWordStart(line[p]) && FormAt(line, p, false).has_value();
}

std::optional<StatementHead> StatementHeads::FindIn(std::string_view text, std::size_t from,
                                                    std::size_t to) const {
    to = std::min(to, text.size());
    // The first head at the start of a line, StatementPrefix included ...
    std::optional<StatementHead> lineHead;
    std::size_t lineStart = from;
    // Line breaks are looked for up to `to` only: a one-line dump is one line to its end.
    const std::string_view searched = text.substr(0, to);
    if (from > 0 && text[from - 1] != '\n') {
        const std::size_t lineBreak = searched.find('\n', from);
        lineStart = lineBreak == std::string_view::npos ? to : lineBreak + 1;
    }
    while (lineStart < to && !lineHead) {
        std::size_t p = lineStart;
        while (p < to && IsBlank(text[p])) ++p;
        if (p < to && IsKeyWordStart(text[p])) lineHead = HeadAt(text, p, true);
        const std::size_t lineBreak = searched.find('\n', lineStart);
        if (lineBreak == std::string_view::npos) break;
        lineStart = lineBreak + 1;
    }
    // ... unless StatementPrefix stands earlier, within a line.
    const std::size_t end = lineHead ? lineHead->Start : to;
    if (!prefix_.empty() && from < end) {
        const std::size_t searchEnd = std::min(text.size(), end + prefix_.size() - 1);
        const std::size_t prefixAt = text.substr(0, searchEnd).find(prefix_, from);
        if (prefixAt != std::string_view::npos && prefixAt < end) {
            return StatementHead{prefixAt, prefixAt + prefix_.size(), -1};
        }
    }
    return lineHead;
}

std::size_t StatementHeads::PrefixIn(std::string_view text, std::size_t from, std::size_t to) {
    if (prefix_.empty() || from >= to) return std::string_view::npos;
    // What the search before found holds for a search that starts later within what it
    // searched: the prefix it found, or none.
    const bool known =
        searchedFrom_ != std::string_view::npos && from >= searchedFrom_ &&
        (prefixAt_ != std::string_view::npos ? from <= prefixAt_ : to <= searchedTo_);
    if (!known) {
        searchedFrom_ = from;
        searchedTo_ = to;
        const std::size_t searchEnd = std::min(text.size(), to + prefix_.size() - 1);
        prefixAt_ = text.substr(0, searchEnd).find(prefix_, from);
    }
    return prefixAt_ < to ? prefixAt_ : std::string_view::npos;
}

std::optional<StatementHead> StatementHeads::Next(std::string_view text, std::size_t from,
                                                  bool fromStartsLine, bool textGoesOn) {
    // The first head at the start of a line, StatementPrefix included ...
    std::optional<StatementHead> lineHead;
    std::size_t lineStart = from;
    if (!fromStartsLine) {
        const std::size_t lineBreak = text.find('\n', from);
        lineStart = lineBreak == std::string_view::npos ? text.size() : lineBreak + 1;
    }
    while (lineStart < text.size() && !lineHead) {
        const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::size_t p = lineStart;
        while (p < lineEnd && IsBlank(text[p])) ++p;
        const std::string_view rest = text.substr(p, lineEnd - p);
        if (inBlockComment_) {
            inBlockComment_ = rest.find("*/") == std::string_view::npos;
        } else if (rest.starts_with("/*")) {
            inBlockComment_ = rest.find("*/", 2) == std::string_view::npos;
        } else if (p < lineEnd && IsKeyWordStart(text[p])) {
            lineHead = HeadAt(text, p, true, textGoesOn);
        }
        lineStart = lineEnd + 1;
    }
    // ... unless StatementPrefix stands earlier, within a line.
    const std::size_t prefixAt = PrefixIn(text, from, lineHead ? lineHead->Start : text.size());
    if (prefixAt != std::string_view::npos) {
        return StatementHead{prefixAt, prefixAt + prefix_.size(), -1};
    }
    return lineHead;
}

}  // namespace kelvra::detail
