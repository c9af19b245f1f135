// Replacing a text file atomically: the new content goes to a file beside it, which is renamed
// over the old one only when every byte has been written. The new file has no name until then
// where the file system allows it, so that a program that dies leaves nothing behind.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kelvra {

class TextFileWriter {
  public:
    // Creates the temporary file beside `path`: without a name where the file system has such
    // files, else under a name of its own ("<path>.tmp-..."). Check Ok() before writing.
    explicit TextFileWriter(std::string path);
    ~TextFileWriter();  // removes the temporary file unless Commit() succeeded
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    bool Ok() const { return error_.empty(); }
    // Appends `text` followed by CR LF.
    void WriteLine(std::string_view text);
    // Appends `text` as it is.
    void Write(std::string_view text);
    // Flushes, closes and renames the file over `path`. Returns false (see Error()) when any
    // step failed; the file at `path` is then left as it was.
    bool Commit();
    // Why the write failed, e.g. "Permission denied"; empty while all is well.
    const std::string& Error() const { return error_; }

  private:
    void Fail(int errorNumber);
    // Gives the file without a name a temporary name beside `path_` (tempPath_).
    bool NameUnnamedFile();

    std::string path_;
    std::string tempPath_;  // the temporary file's name, once it has one
    std::FILE* file_ = nullptr;
    std::string error_;
    bool unnamed_ = false;
    bool committed_ = false;
    void* listed_ = nullptr;  // its place in the list RemoveUnfinishedFiles reads
};

// Removes the named temporary files of the writers still at work, for a handler of a signal
// that ends the program (SIGINT, SIGTERM): async-signal-safe.
void RemoveUnfinishedFiles();

// The status text of a write that failed: "<path> could not be written: <reason>".
std::string WriteFailedStatus(std::string_view path, std::string_view reason);

}  // namespace kelvra
