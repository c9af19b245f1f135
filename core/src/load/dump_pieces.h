// Reading a dump file in pieces, for a load that never holds the whole file: each piece is the
// text a parse kept of the piece before, followed by the file's next bytes, or by the next
// bytes of the text a compressed file holds. Internal to the loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kelvra/dump_text.h"
#include "load/dump_file.h"
#include "load/text_memory_limit.h"
#include "load/unpack/unpack_ahead.h"

namespace kelvra::detail {

class DumpPieceReader {
  public:
    // Bytes read from the file for each piece: large enough that a piece costs little beside
    // its parse, small enough to stay near the processor.
    static constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

    // Opens `path` (see DumpFile). A file compressed with gzip, bzip2, xz, zstd or lz4, known
    // by its first bytes, is read as the text it holds; one that holds a tar archive is
    // refused (kTarArchive). `pieceBytes` is for the tests.
    explicit DumpPieceReader(const std::string& path, std::size_t pieceBytes = kPieceBytes);

    bool IsOpen() const { return file_.IsOpen() && error_.empty(); }
    const std::string& Error() const { return error_.empty() ? file_.Error() : error_; }

    // The next piece: the bytes of the piece returned last from `keepFrom` on (none for the
    // first piece, or with `keepFrom` at its end), then up to pieceBytes further bytes of the
    // file, or as many as were kept when that is more. Throws std::bad_alloc when there is no
    // memory for it, or when the kept part grows past what the machine can hold without
    // running short (a row of gigabytes, which a compression bomb may hold);
    // std::system_error when the file can't be read.
    std::shared_ptr<const DumpText> Next(std::size_t keepFrom);

    // Whether the piece returned last ends where the file ends.
    bool AtEnd() const { return atEnd_; }
    // Whether the piece returned last starts a line: it starts the file, or the byte before
    // it is a line break.
    bool StartsLine() const { return startsLine_; }
    // Whether the file changed since it was opened (DumpFile::ChangedSinceOpened), once every
    // piece is read.
    bool ChangedSinceOpened() const;
    // For a compressed file whose data are corrupt or cut short, once every piece is read: the
    // bytes of text unpacked before the damage, where the last piece ended. Empty otherwise.
    std::optional<std::uint64_t> DamagedAfter() const;

  private:
    std::size_t ReadFresh(char* into, std::size_t size);
    bool FreshEnded();

    DumpFile file_;
    std::string error_;
    std::size_t pieceBytes_;
    // The text of a compressed file, and the bytes of it unpacked but not yet handed out.
    std::unique_ptr<UnpackAhead> unpacked_;
    std::string pending_;
    std::optional<TextMemoryLimit> limit_;  // measured once a piece grows large
    std::shared_ptr<const DumpText> last_;
    std::uint64_t offset_ = 0;  // where the next bytes of the file are read from
    bool atEnd_ = false;
    bool startsLine_ = true;
};

}  // namespace kelvra::detail
