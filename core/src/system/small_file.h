// Reading a small text file whole (a settings or limits file), never a FIFO, a device or a
// folder, and never without bound. Internal to the core.
#pragma once

#include <cstddef>
#include <string>

namespace kelvra::detail {

// The largest file read: a settings file is a few lines; anything larger is not one.
inline constexpr std::size_t kMaxSmallFileBytes = std::size_t{1} << 20;

struct SmallFile {
    bool Exists = false;  // something is there at the path
    std::string Text;     // the whole file, when it was read
    // Why it was not read: "not a regular file", "larger than 1 MiB" or the system's reason;
    // empty when it was read, or when nothing is there.
    std::string Refusal;
    bool Read() const { return Exists && Refusal.empty(); }
};

// Reads the file at `path` when it is a regular file of at most kMaxSmallFileBytes. The open
// does not wait for a FIFO's writer. Never throws.
SmallFile ReadSmallFile(const std::string& path);

}  // namespace kelvra::detail
