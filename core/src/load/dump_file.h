// An open dump file that a load reads from its start to its end, and what it looked like when it
// was opened, to tell afterwards whether it changed while it was read. Internal to the core.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvra::detail {

class DumpFile {
  public:
    // Opens `path` for reading when it names a regular file (through symbolic links). Anything
    // else is refused without being opened, and a FIFO without waiting for a writer: Error()
    // is then kNotARegularFile. On any failure IsOpen() is false and Error() tells why.
    explicit DumpFile(const std::string& path);
    ~DumpFile();
    DumpFile(const DumpFile&) = delete;
    DumpFile& operator=(const DumpFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }
    // The file's size when it was opened (0 for files of special file systems, which grow as
    // they are read).
    std::uint64_t SizeWhenOpened() const { return static_cast<std::uint64_t>(opened_.st_size); }
    const struct stat& InfoWhenOpened() const { return opened_; }

    // Reads up to `size` bytes at `offset` into `into`. Returns the bytes read, 0 at the end of
    // the file; throws std::system_error when the file can't be read.
    std::size_t ReadAt(char* into, std::size_t size, std::uint64_t offset) const;

    // Whether the file changed since it was opened, `bytesRead` bytes of it having been read
    // from its start to where reading found its end: it was written to (the system told of
    // a write, where it can watch the file), its size, modification or change time moved on,
    // the reading ended elsewhere than at its size, or its path now names another file or
    // none. Times alone would miss a file written anew twice within one tick of the file
    // system's clock.
    bool ChangedSinceOpened(std::uint64_t bytesRead) const;

  private:
    std::string path_;
    int fd_ = -1;
    int watch_ = -1;  // an inotify instance watching the file for writes, when there is one
    struct stat opened_ {};
    std::string error_;
};

// The text of an error number, as the status line shows it ("Permission denied").
std::string ErrorText(int errorNumber);

}  // namespace kelvra::detail
