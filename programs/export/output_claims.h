// Which files a run of kelvra_export may write: never one of its own input files, and never
// one output twice.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvra::exporter {

class OutputClaims {
  public:
    // Notes the file identity (device and inode) of every input that exists.
    explicit OutputClaims(const std::vector<std::string>& inputs);

    // Why `input` may not write `output`, or nothing when it may: the output is an input file
    // of the run, or a file this run wrote already for another input (or the same one given
    // twice). Files are compared by device and inode, so every path to a file counts.
    std::optional<std::string> Refusal(const std::string& input, const std::string& output) const;

    // Notes that `output` was just written for `input`.
    void Claim(const std::string& input, const std::string& output);

  private:
    using FileId = std::pair<dev_t, ino_t>;
    static std::optional<FileId> IdOf(const std::string& path);

    std::map<FileId, std::string> inputs_;   // identity -> the input's path
    std::map<FileId, std::string> written_;  // identity of a written output -> its input
};

}  // namespace kelvra::exporter
