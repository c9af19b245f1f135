#include "load/unpack/whole_unpacked_text.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string_view>

#include "load/unpack/unpacked_stream.h"

namespace kelvra::detail {
namespace {

// Text unpacked between two looks at the limit.
constexpr std::size_t kStepBytes = std::size_t{1} << 20;
// The least address space worth reserving for a text.
constexpr std::size_t kFewestReservedBytes = std::size_t{16} << 20;

}  // namespace

WholeUnpackedText UnpackWholeText(const DumpFile& file, Compression compression,
                                  TextMemoryLimit& limit) {
    UnpackedStream stream(file, compression);
    // Address space for the largest text the limit allows, taking memory only as it is
    // written: the text grows without ever being moved or copied.
    const std::uint64_t most =
        std::min<std::uint64_t>(limit.Bytes(), std::numeric_limits<std::size_t>::max() / 2);
    std::size_t reserved = static_cast<std::size_t>(most) + 1;
    void* memory = ReserveZeroedBytes(reserved, std::min(reserved, kFewestReservedBytes));
    LargeBuffer<char> bytes(static_cast<char*>(memory),
                            LargeBufferDeleter{alignof(std::max_align_t), reserved});
    std::size_t size = 0;
    bool tarChecked = false;
    while (!stream.AtEnd()) {
        // One byte of the reservation stays free for the closing '\0'.
        const std::size_t room = reserved - 1 - size;
        if (room == 0 || !limit.Allows(size + std::min(room, kStepBytes))) {
            throw std::bad_alloc();  // more text than the memory can hold
        }
        size += stream.Read(bytes.get() + size, std::min(room, kStepBytes));
        if (!tarChecked && (size >= kTarHeaderBytes || stream.AtEnd())) {
            tarChecked = true;
            if (LooksLikeTarArchive(std::string_view(bytes.get(), size))) {
                WholeUnpackedText archive;
                archive.TarArchive = true;
                archive.FileBytesRead = stream.FileBytesRead();
                return archive;
            }
        }
    }
    bytes[size] = '\0';
    // The pages past the text go back to the system.
    const std::size_t kept = ShrinkReserved(bytes.get(), reserved, size + 1);
    bytes.get_deleter().MappedBytes = kept;
    return {.Bytes = std::move(bytes),
            .Size = size,
            .Damaged = stream.Damaged(),
            .FileBytesRead = stream.FileBytesRead()};
}

}  // namespace kelvra::detail
