/*
 * Keeps two tables keyed by file identity: the constructor fills one from the inputs, and Claim
 * fills the other as outputs are written. Refusal looks an output up in both, so it has to be
 * asked before the write. Claim belongs after a successful write, when the file exists and has its
 * final identity.
 */
#include "output_claims.h"

#include <sys/stat.h>

#include "kelvra/quoted_name.h"

namespace kelvra::exporter {

OutputClaims::OutputClaims(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        // emplace keeps the first path when two inputs are the same file.
        if (const auto id = IdOf(input)) inputs_.emplace(*id, input);
    }
}

std::optional<std::string> OutputClaims::Refusal(const std::string& input,
                                                 const std::string& output) const {
    const auto id = IdOf(output);
    if (!id) return std::nullopt;  // no file there yet
    if (const auto written = written_.find(*id); written != written_.end()) {
        return QuotedName(output) + " was written for " + QuotedName(written->second) +
               " already in this run";
    }
    if (const auto other = inputs_.find(*id); other != inputs_.end()) {
        if (other->second == input) return QuotedName(output) + " is the input file itself";
        return QuotedName(output) + " is an input file of this run (" + QuotedName(other->second) +
               ")";
    }
    return std::nullopt;
}

void OutputClaims::Claim(const std::string& input, const std::string& output) {
    if (const auto id = IdOf(output)) written_.insert_or_assign(*id, input);
}

std::optional<OutputClaims::FileId> OutputClaims::IdOf(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to an input has that input's identity.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

}  // namespace kelvra::exporter
