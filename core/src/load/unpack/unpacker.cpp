/*
 * Maps each compression to a new decoder, the one place where the format is chosen; from there on
 * callers work through the Unpacker interface.
 */
#include "load/unpack/unpacker.h"

#include <stdexcept>

#include "load/unpack/bzip2_unpacker.h"
#include "load/unpack/gzip_unpacker.h"
#include "load/unpack/lz4_unpacker.h"
#include "load/unpack/xz_unpacker.h"
#include "load/unpack/zstd_unpacker.h"

namespace kelvra::detail {

std::unique_ptr<Unpacker> MakeUnpacker(Compression compression) {
    switch (compression) {
        case Compression::Gzip:
            return std::make_unique<GzipUnpacker>();
        case Compression::Bzip2:
            return std::make_unique<Bzip2Unpacker>();
        case Compression::Xz:
            return std::make_unique<XzUnpacker>();
        case Compression::Zstd:
            return std::make_unique<ZstdUnpacker>();
        case Compression::Lz4:
            return std::make_unique<Lz4Unpacker>();
        // Leaves the switch for the throw below. With no default label, compilers can warn when a
        // new format has no case here.
        case Compression::None:
            break;
    }
    throw std::invalid_argument("plain text has no unpacker");
}

}  // namespace kelvra::detail
