#include "load/unpack/unpacking_text.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string_view>
#include <system_error>

#include "system/usable_cores.h"

namespace kelvra::detail {
namespace {

// The least address space worth reserving for a text.
constexpr std::size_t kFewestReservedBytes = std::size_t{16} << 20;

}  // namespace

UnpackingText::UnpackingText(const DumpFile& file, Compression compression, TextMemoryLimit limit,
                             std::size_t stepBytes)
    : stream_(file, compression), limit_(limit), stepBytes_(std::max<std::size_t>(stepBytes, 1)) {
    // Address space for the largest text the limit allows, taking memory only as it is
    // written: the text grows without ever being moved or copied.
    const std::uint64_t most =
        std::min<std::uint64_t>(limit_.Bytes(), std::numeric_limits<std::size_t>::max() / 2);
    reserved_ = static_cast<std::size_t>(most) + 1;
    void* memory = ReserveZeroedBytes(reserved_, std::min(reserved_, kFewestReservedBytes));
    bytes_ = LargeBuffer<char>(static_cast<char*>(memory),
                               LargeBufferDeleter{alignof(std::max_align_t), reserved_});
    if (UsableCores() < 2) return;
    try {
        thread_ = std::jthread([this](std::stop_token stop) { Unpack(stop); });
        threaded_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: the text is unpacked as it is waited for.
    }
}

UnpackingText::~UnpackingText() {
    Stop();
}

void UnpackingText::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();
}

// Unpacks the next step and shows it to the reader; the start of the text only once it is
// known to be no tar archive. Returns whether the text goes on.
bool UnpackingText::Step() {
    // One byte of the reservation stays free for the closing '\0'.
    const std::size_t room = reserved_ - 1 - unpacked_;
    const std::size_t step = std::min(room, stepBytes_);
    if (room == 0 || !limit_.Allows(unpacked_ + step)) {
        throw std::bad_alloc();  // more text than the memory can hold
    }
    unpacked_ += stream_.Read(bytes_.get() + unpacked_, step);
    if (stream_.LooksLikeBomb(limit_.Bytes())) throw std::bad_alloc();
    const bool atEnd = stream_.AtEnd();
    bool tarArchive = false;
    if (!tarChecked_) {
        if (unpacked_ < kTarHeaderBytes && !atEnd) return true;
        tarChecked_ = true;
        tarArchive = LooksLikeTarArchive(std::string_view(bytes_.get(), unpacked_));
    }
    {
        const std::lock_guard lock(mutex_);
        tarArchive_ = tarArchive;
        if (!tarArchive) shown_ = unpacked_;
        ended_ = tarArchive || atEnd;
    }
    changed_.notify_all();
    return !tarArchive && !atEnd;
}

void UnpackingText::Unpack(std::stop_token stop) {
    try {
        while (!stop.stop_requested() && Step()) {
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            error_ = std::current_exception();
            ended_ = true;
        }
        changed_.notify_all();
    }
}

std::size_t UnpackingText::WaitBeyond(std::size_t size) {
    std::unique_lock lock(mutex_);
    if (threaded_) {
        changed_.wait(lock, [this, size] { return shown_ > size || ended_; });
    } else {
        while (shown_ <= size && !ended_) {
            lock.unlock();
            try {
                Step();
            } catch (...) {
                lock.lock();
                error_ = std::current_exception();
                ended_ = true;
                break;
            }
            lock.lock();
        }
    }
    // The text before an error is handed out first.
    if (shown_ <= size && error_) std::rethrow_exception(error_);
    endSeen_ = ended_ && !error_;
    handedOut_ = shown_;
    return shown_;
}

LargeBuffer<char> UnpackingText::Take(std::size_t size) {
    Stop();
    size = std::min(size, shown_);
    bytes_[size] = '\0';
    // The pages past the text go back to the system.
    bytes_.get_deleter().MappedBytes = ShrinkReserved(bytes_.get(), reserved_, size + 1);
    return std::move(bytes_);
}

}  // namespace kelvra::detail
