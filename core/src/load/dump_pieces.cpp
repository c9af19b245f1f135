#include "load/dump_pieces.h"

#include <algorithm>
#include <cstring>

namespace kelvra::detail {

DumpPieceReader::DumpPieceReader(const std::string& path, std::size_t pieceBytes)
    : file_(path), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {}

std::shared_ptr<const DumpText> DumpPieceReader::Next(std::size_t keepFrom) {
    std::string_view kept;
    if (last_ != nullptr) {
        const std::string_view previous = last_->View();
        keepFrom = std::min(keepFrom, previous.size());
        kept = previous.substr(keepFrom);
        startsLine_ = keepFrom == 0 ? startsLine_ : previous[keepFrom - 1] == '\n';
    }
    // At least as many new bytes as are kept: a parse that keeps a growing part (a row longer
    // than a piece) reads it again a bounded number of times.
    const std::size_t fresh = std::max(pieceBytes_, kept.size());
    LargeBuffer<char> bytes = AllocateLarge<char>(kept.size() + fresh + 1);
    if (!kept.empty()) std::memcpy(bytes.get(), kept.data(), kept.size());
    std::size_t size = kept.size();
    const std::size_t wanted = size + fresh;
    while (size < wanted) {
        const std::size_t got = file_.ReadAt(bytes.get() + size, wanted - size, offset_);
        if (got == 0) break;
        size += got;
        offset_ += got;
    }
    // A full piece may have been the file's last bytes: one more read tells.
    atEnd_ = size < wanted;
    if (!atEnd_) {
        char probe = 0;
        atEnd_ = file_.ReadAt(&probe, 1, offset_) == 0;
    }
    bytes[size] = '\0';
    last_ = DumpText::FromBuffer(std::move(bytes), size);
    return last_;
}

}  // namespace kelvra::detail
