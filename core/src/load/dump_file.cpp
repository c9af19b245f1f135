#include "load/dump_file.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "kelvra/load_summary.h"

namespace kelvra::detail {
namespace {

bool SameTimes(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::string ErrorText(int errorNumber) {
    return std::generic_category().message(errorNumber != 0 ? errorNumber : EIO);
}

DumpFile::DumpFile(const std::string& path) : path_(path) {
    // Only a regular file is read. Checked before opening, so that no device is opened, and
    // again on what was opened, which is what counts; O_NONBLOCK keeps a FIFO from waiting
    // for a writer in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error_ = ErrorText(errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        error_ = kNotARegularFile;
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error_ = ErrorText(errno);
        return;
    }
    // Watched before its state is taken, so that every write after it is heard of. Without a
    // watch to be had (too many instances), the times and the size are all there is.
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ >= 0 && ::inotify_add_watch(watch_, path.c_str(), IN_MODIFY) < 0) {
        ::close(watch_);
        watch_ = -1;
    }
    if (::fstat(fd, &opened_) != 0 || !S_ISREG(opened_.st_mode)) {
        error_ = S_ISREG(opened_.st_mode) ? ErrorText(errno) : std::string(kNotARegularFile);
        ::close(fd);
        return;
    }
    fd_ = fd;
}

DumpFile::~DumpFile() {
    if (fd_ >= 0) ::close(fd_);
    if (watch_ >= 0) ::close(watch_);
}

std::size_t DumpFile::ReadAt(char* into, std::size_t size, std::uint64_t offset) const {
    for (;;) {
        const ssize_t got = ::pread(fd_, into, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw std::system_error(errno, std::generic_category());
    }
}

bool DumpFile::ChangedSinceOpened(std::uint64_t bytesRead) const {
    if (watch_ >= 0) {
        alignas(struct inotify_event) char events[sizeof(struct inotify_event) + NAME_MAX + 1];
        const ssize_t got = ::read(watch_, events, sizeof events);
        if (got > 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return true;
    }
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return true;
    if (now.st_size != opened_.st_size || !SameTimes(now.st_mtim, opened_.st_mtim) ||
        !SameTimes(now.st_ctim, opened_.st_ctim)) {
        return true;
    }
    // Files of special file systems report the size 0 and hold what they hold all the same.
    if (opened_.st_size > 0 && bytesRead != static_cast<std::uint64_t>(opened_.st_size)) {
        return true;
    }
    // A new file renamed over the path while the old one was read: what was read is whole,
    // but no longer what the path holds.
    struct stat atPath {};
    return ::stat(path_.c_str(), &atPath) != 0 || atPath.st_dev != opened_.st_dev ||
           atPath.st_ino != opened_.st_ino;
}

}  // namespace kelvra::detail
