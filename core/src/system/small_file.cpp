/*
 * Checks the descriptor it has already opened and then reads from it, with Refusal as the stop
 * signal: once a step sets it, reading ends and partial text is dropped.
 */
#include "system/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace kelvra::detail {

SmallFile ReadSmallFile(const std::string& path) {
    SmallFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOTDIR means part of the path is no folder, so nothing can be there; other errors, such
        // as EACCES, become a refusal.
        file.Exists = errno != ENOENT && errno != ENOTDIR;
        if (file.Exists) file.Refusal = std::generic_category().message(errno);
        return file;
    }
    file.Exists = true;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        file.Refusal = "not a regular file";
    } else if (static_cast<std::uint64_t>(status.st_size) > kMaxSmallFileBytes) {
        file.Refusal = "larger than 1 MiB";
    }
    // One byte past the cap is read, so that a file that grew since fstat is still refused.
    char buffer[8192];
    while (file.Refusal.empty()) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno != EINTR) file.Refusal = std::generic_category().message(errno);
            // An interrupted read leaves Refusal empty and is retried; other errors end the loop.
            continue;
        }
        file.Text.append(buffer, static_cast<std::size_t>(count));
        if (file.Text.size() > kMaxSmallFileBytes) file.Refusal = "larger than 1 MiB";
    }
    ::close(fd);
    if (!file.Refusal.empty()) file.Text.clear();
    return file;
}

}  // namespace kelvra::detail
