#include "system/memory_room.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::detail {
namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

std::optional<std::uint64_t> NumberIn(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return number;
}

// The value in kB of the line "<key>: <n> kB" of a /proc file, in bytes.
std::optional<std::uint64_t> KilobytesOf(const char* path, std::string_view key) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':') {
            const std::optional<std::uint64_t> kilobytes =
                NumberIn(std::string_view(line).substr(key.size() + 1));
            if (kilobytes) return *kilobytes * 1024;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> FileNumber(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string text;
    if (!std::getline(file, text)) return std::nullopt;
    return NumberIn(text);  // "max" is no number: no limit
}

// What the memory limits of a control group's folder and those above it, up to `root`, leave:
// `limitName` is the limit's file, `usedName` that of the memory used.
std::uint64_t GroupRoom(std::filesystem::path group, const std::filesystem::path& root,
                        const char* limitName, const char* usedName) {
    std::uint64_t room = kUnlimited;
    for (int depth = 0; depth < 64; ++depth) {
        const std::optional<std::uint64_t> limit = FileNumber(group / limitName);
        const std::optional<std::uint64_t> used = FileNumber(group / usedName);
        if (limit && used) room = std::min(room, *limit > *used ? *limit - *used : 0);
        if (group == root || !group.has_relative_path()) break;
        group = group.parent_path();
    }
    return room;
}

// What the control groups of the process leave of their memory limits: version 2 (one
// hierarchy), or the memory controller of version 1. A group that is not there under its name
// (a container shows its own group as the root) is looked for at the root.
std::uint64_t ControlGroupRoom() {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::uint64_t room = kUnlimited;
    while (std::getline(groups, line)) {
        const std::size_t colon = line.find(':');
        const std::size_t path = line.find(":/", colon + 1);
        if (colon == std::string::npos || path == std::string::npos) continue;
        const std::string controllers = line.substr(colon + 1, path - colon - 1);
        const std::string name = line.substr(path + 2);
        const bool unified = line.starts_with("0::");
        if (!unified && controllers != "memory") continue;
        const std::filesystem::path root = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
        std::error_code ignored;
        std::filesystem::path group = name.empty() ? root : root / name;
        if (!std::filesystem::is_directory(group, ignored)) group = root;
        room = std::min(room, unified ? GroupRoom(group, root, "memory.max", "memory.current")
                                      : GroupRoom(group, root, "memory.limit_in_bytes",
                                                  "memory.usage_in_bytes"));
    }
    return room;
}

// The room a resource limit leaves when `used` bytes are taken.
std::uint64_t LimitRoom(int resource, std::optional<std::uint64_t> used) {
    struct rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    const auto most = static_cast<std::uint64_t>(limit.rlim_cur);
    const std::uint64_t taken = used.value_or(0);
    return most > taken ? most - taken : 0;
}

}  // namespace

MemoryRoom MeasureMemoryRoom() {
    MemoryRoom room;
    std::optional<std::uint64_t> available = KilobytesOf("/proc/meminfo", "MemAvailable");
    if (!available) {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        available = pages > 0 && pageSize > 0
                        ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                        : kUnlimited;
    }
    room.Physical = std::min(*available, ControlGroupRoom());
    room.AddressSpace =
        std::min(LimitRoom(RLIMIT_AS, KilobytesOf("/proc/self/status", "VmSize")),
                 LimitRoom(RLIMIT_DATA, KilobytesOf("/proc/self/status", "VmData")));
    return room;
}

}  // namespace kelvra::detail
