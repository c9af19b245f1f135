// Quoted texts in a dump's rows: 'text', where \x and '' are escapes and a line break ends the
// row (dump tools write \n for one). Internal to the loader.
#pragma once

namespace kelvra::detail {

struct QuotedTextEnd {
    // Just after the closing quote; or, for a text that is not closed, the line break or the
    // end of the text that cuts it off.
    const char* At;
    bool Closed;
};

// Moves past the quoted text whose opening quote is at `quote`, reading nothing at or past
// `end`.
QuotedTextEnd SkipQuotedText(const char* quote, const char* end);

}  // namespace kelvra::detail
