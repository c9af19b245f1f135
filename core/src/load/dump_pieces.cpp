#include "load/dump_pieces.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kelvra/load_summary.h"
#include "load/unpack/compression.h"

namespace kelvra::detail {
namespace {

// From this size of a piece on, the machine's memory is looked at before it is allocated.
constexpr std::size_t kLargePieceBytes = std::size_t{64} << 20;

}  // namespace

DumpPieceReader::DumpPieceReader(const std::string& path, std::size_t pieceBytes)
    : file_(path), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {
    if (!file_.IsOpen()) return;
    try {
        const Compression compression = CompressionOfFile(file_);
        if (compression == Compression::None) return;
        unpacked_ = std::make_unique<UnpackAhead>(file_, compression);
        // The start of the text tells a tar archive.
        pending_.resize(kTarHeaderBytes);
        pending_.resize(unpacked_->Read(pending_.data(), pending_.size()));
        if (LooksLikeTarArchive(pending_)) error_ = kTarArchive;
    } catch (const std::system_error& error) {
        error_ = ErrorText(error.code().value());
    } catch (const std::bad_alloc&) {
        error_ = kTooLargeForMemory;
    }
}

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
    if (kept.size() + fresh > kLargePieceBytes) {
        if (!limit_) limit_ = TextMemoryLimit::OfMachine();
        if (!limit_->Allows(kept.size() + fresh)) throw std::bad_alloc();
    }
    LargeBuffer<char> bytes = AllocateLarge<char>(kept.size() + fresh + 1);
    if (!kept.empty()) std::memcpy(bytes.get(), kept.data(), kept.size());
    const std::size_t wanted = kept.size() + fresh;
    const std::size_t size = kept.size() + ReadFresh(bytes.get() + kept.size(), fresh);
    // A full piece may have been the file's last bytes: one more read tells.
    atEnd_ = size < wanted || FreshEnded();
    bytes[size] = '\0';
    last_ = DumpText::FromBuffer(std::move(bytes), size);
    return last_;
}

// Reads up to `size` of the next bytes of the text into `into`; returns how many, fewer only
// at its end.
std::size_t DumpPieceReader::ReadFresh(char* into, std::size_t size) {
    if (unpacked_ != nullptr) {
        const std::size_t first = std::min(size, pending_.size());
        std::memcpy(into, pending_.data(), first);
        pending_.erase(0, first);
        return first + unpacked_->Read(into + first, size - first);
    }
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = file_.ReadAt(into + done, size - done, offset_);
        if (got == 0) break;
        done += got;
        offset_ += got;
    }
    return done;
}

// Whether the text holds no byte past those read.
bool DumpPieceReader::FreshEnded() {
    if (unpacked_ != nullptr) {
        if (!pending_.empty()) return false;
        char next = 0;
        if (unpacked_->Read(&next, 1) == 0) return true;
        pending_.assign(1, next);
        return false;
    }
    char probe = 0;
    return file_.ReadAt(&probe, 1, offset_) == 0;
}

bool DumpPieceReader::ChangedSinceOpened() const {
    if (unpacked_ == nullptr) return file_.ChangedSinceOpened(offset_);
    // Damage ends the reading early: that alone is no change.
    return file_.ChangedSinceOpened(unpacked_->Damaged() ? file_.SizeWhenOpened()
                                                         : unpacked_->FileBytesRead());
}

std::optional<std::uint64_t> DumpPieceReader::DamagedAfter() const {
    if (unpacked_ == nullptr || !unpacked_->Damaged()) return std::nullopt;
    return unpacked_->Given();
}

}  // namespace kelvra::detail
