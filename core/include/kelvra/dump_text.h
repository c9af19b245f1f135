// The whole text of one dump file, kept alive by whoever still needs the row texts that point
// into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvra/large_buffer.h"

struct stat;

namespace kelvra {

// Why a path that is no regular file (a folder, a FIFO, a device) is not read.
inline constexpr std::string_view kNotARegularFile = "not a regular file";

class DumpText {
  public:
    // Reads the whole file: a regular file is mapped into memory, read-only (its pages are
    // the system's file cache, which the system can drop and read again), or read into
    // memory where it can't be mapped. Anything but a regular file is refused without being
    // read, and without waiting for a writer: the error is then kNotARegularFile. On any
    // failure the text is empty and Error() tells why. Throws std::bad_alloc only when a
    // file that can't be mapped is too large to be read into memory.
    //
    // A mapped text reflects the file: a program that shortens the file while the text is
    // still in use makes reading past the new end fail (SIGBUS).
    static std::shared_ptr<const DumpText> ReadFile(const std::string& path);
    // Wraps text that is already in memory (tests, fuzzing).
    static std::shared_ptr<const DumpText> FromString(std::string_view text);
    // A copy of `text` in memory of its own, for whoever keeps it for long: a file written
    // over afterwards changes nothing in it. The pages of a mapped `text` are given back
    // (Release) as they are copied, so that the copy never holds the file twice in memory;
    // `text` stays valid all the same. The copy of a mapped file that had not changed for
    // kSettledSeconds, and did not change while it was copied, still knows the file (see
    // SameFileAs). Throws std::bad_alloc when there is no room.
    static std::shared_ptr<const DumpText> CopyOf(const DumpText& text);

    // How long a file must have stood unchanged (its modification and change times both that
    // old) before its copy counts as the file. File systems keep times as coarse as 2 seconds
    // (FAT): a file changed more recently may change again without any of its times moving on.
    static constexpr int kSettledSeconds = 3;

    DumpText() = default;
    DumpText(const DumpText&) = delete;
    DumpText& operator=(const DumpText&) = delete;
    ~DumpText();

    std::string_view View() const { return {data_, size_}; }
    bool WasRead() const { return error_.empty(); }
    // Why the file could not be read; empty when it was.
    const std::string& Error() const { return error_; }
    // Whether the text is a mapping of the file rather than a copy in memory.
    bool IsMapped() const { return mapping_ != nullptr; }
    // Whether both texts hold the bytes of one file as it stands: each is a mapping of the
    // file or a copy that knows it (CopyOf), and the file has the same device, inode, size,
    // modification time and change time for both. Then they hold the same bytes, which need
    // no comparing. False for a text read into memory, and for a copy that doesn't know its
    // file. The change time can't be set back by a program, so a file written anew and then
    // given its old modification time is told apart.
    bool SameFileAs(const DumpText& other) const;

    // Hint: the bytes [begin, end) are about to be read. A mapped text has their pages mapped
    // at once rather than one fault at a time. Does nothing for a text in memory.
    void WillRead(std::size_t begin, std::size_t end) const;
    // Gives back the memory of the whole pages inside [begin, end) of a mapped text. The text
    // stays valid: touching those bytes again reads them from the file again. Does nothing
    // for a text in memory.
    void Release(std::size_t begin, std::size_t end) const;

  private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    LargeBuffer<char> bytes_;  // the text when it is held in memory
    void* mapping_ = nullptr;  // the text when it is a mapping of the file
    std::size_t mappedBytes_ = 0;
    std::string path_;  // the mapped file's path, for CopyOf to see whether it changed
    // The file the text holds, for SameFileAs: set for a mapping and a copy that knows it.
    struct FileIdentity {
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::uint64_t Size = 0;
        std::int64_t ModifiedSeconds = 0;
        std::int64_t ModifiedNanoseconds = 0;
        std::int64_t ChangedSeconds = 0;
        std::int64_t ChangedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static FileIdentity IdentityOf(const struct ::stat& info);
    std::optional<FileIdentity> identity_;
    std::string error_;
};

}  // namespace kelvra
