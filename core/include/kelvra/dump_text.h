// The whole text of one dump file, in memory of its own, kept alive by whoever still needs the
// row texts that point into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvra/large_buffer.h"
#include "kelvra/load_summary.h"

struct stat;

namespace kelvra {
namespace detail {
class DumpFile;
class UnpackingText;
enum class Compression;
}  // namespace detail

class DumpText {
  public:
    // Reads the whole file into memory of its own, so that nothing another program does to
    // the file later (shortening it, writing a new dump over it) can change or take away what
    // was read. Anything but a regular file is refused without being read, and without
    // waiting for a writer: the error is then kNotARegularFile. On any failure the text is
    // empty and Error() tells why. Throws std::bad_alloc when the file is too large to be
    // held in memory.
    //
    // A file that changed while it was read (its size, modification or change time moved on,
    // it ended before its size, or its path names another file afterwards) is read all the
    // same: ChangedWhileRead() says so.
    //
    // A file compressed with gzip, bzip2, xz, zstd or lz4, known by its first bytes whatever
    // its name, is read as the text it holds. Its text may grow to `mostUnpackedBytes`, or
    // without it to what the machine can hold without running short (about half of the
    // memory available, looked at again as the text grows); a file that unpacks to more (a
    // compression bomb) throws std::bad_alloc before it fills the memory. Compressed data that
    // are corrupt or cut short give the text before the damage: DamagedAfter() says so. A tar
    // archive is not read: the error is then kTarArchive.
    static std::shared_ptr<const DumpText> ReadFile(
        const std::string& path, std::optional<std::uint64_t> mostUnpackedBytes = std::nullopt);
    // The same for a file the loader has opened.
    static std::shared_ptr<const DumpText> ReadOpenFile(
        const detail::DumpFile& file,
        std::optional<std::uint64_t> mostUnpackedBytes = std::nullopt);
    // The first `size` bytes of the text that `unpacking` unpacked from `file`, at most as many
    // as it has handed out (the loader, which parses a compressed file as it is unpacked). When
    // the unpacking ended, the text says what ReadFile would: a tar archive, damage, a change;
    // when it was stopped sooner, the text is just those bytes.
    static std::shared_ptr<const DumpText> FromUnpacked(const detail::DumpFile& file,
                                                        detail::UnpackingText& unpacking,
                                                        std::size_t size);
    // Copies text that is already in memory (tests, fuzzing).
    static std::shared_ptr<const DumpText> FromString(std::string_view text);
    // Takes the first `size` bytes of `bytes` as the text; `bytes` must hold size + 1 of them.
    static std::shared_ptr<const DumpText> FromBuffer(LargeBuffer<char> bytes, std::size_t size);

    // How long a file must have stood unchanged (its modification and change times both that
    // old) before its text counts as the file for SameFileAs. File systems keep times as
    // coarse as 2 seconds (FAT): a file changed more recently may change again without any of
    // its times moving on.
    static constexpr int kSettledSeconds = 3;

    DumpText() = default;
    DumpText(const DumpText&) = delete;
    DumpText& operator=(const DumpText&) = delete;

    std::string_view View() const { return {data_, size_}; }
    bool WasRead() const { return error_.empty(); }
    // Why the file could not be read; empty when it was.
    const std::string& Error() const { return error_; }
    // Whether the file changed while it was read: the text may then hold parts of two
    // versions of it, or end early.
    bool ChangedWhileRead() const { return changed_; }
    // For a compressed file whose data are corrupt or cut short: the bytes of text unpacked
    // before the damage, which the text holds. Empty for any other text.
    std::optional<std::uint64_t> DamagedAfter() const { return damagedAfter_; }
    // Whether both texts hold the bytes of one file as it stands: each was read from a file
    // that had stood unchanged for kSettledSeconds and did not change while it was read, and
    // the file had the same device, inode, size, modification time and change time for both.
    // Then they hold the same bytes, which need no comparing. False for text from memory. The
    // change time can't be set back by a program, so a file written anew and then given its
    // old modification time is told apart.
    bool SameFileAs(const DumpText& other) const;

  private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    LargeBuffer<char> bytes_;
    // The file the text holds, for SameFileAs: set for a settled file that did not change
    // while it was read.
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
    static std::shared_ptr<const DumpText> ReadCompressed(
        const detail::DumpFile& file, detail::Compression compression,
        std::optional<std::uint64_t> mostUnpackedBytes);
    void NoteIdentity(const detail::DumpFile& file);
    std::optional<FileIdentity> identity_;
    bool changed_ = false;
    std::optional<std::uint64_t> damagedAfter_;
    std::string error_;
};

}  // namespace kelvra
