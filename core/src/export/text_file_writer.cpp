#include "kelvra/text_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace kelvra {
namespace {

constexpr int kMaxNameAttempts = 16;

// A name beside `path` that no other writer, in this process or another, is likely to pick;
// exclusive creation below catches the unlikely clash.
std::string TemporaryPathBeside(const std::string& path, const void* writer) {
    static std::atomic<std::uint64_t> counter{0};
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::uint64_t mix = now ^ (reinterpret_cast<std::uintptr_t>(writer) << 16) ^
                        (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = path + ".tmp-";
    for (int digit = 0; digit < 16; ++digit) {
        name.push_back(kHex[mix & 0xF]);
        mix >>= 4;
    }
    return name;
}

// The folder that holds `path`, for a file created in it without a name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The named temporary files being written, for RemoveUnfinishedFiles: static storage, so that
// a signal handler never reads memory that is gone. A file whose path doesn't fit, or that
// finds no free place, is not listed (and may stay behind a killed program).
struct UnfinishedFile {
    std::atomic<bool> Taken = false;
    std::atomic<bool> Listed = false;
    char Path[PATH_MAX] = {};
};
std::array<UnfinishedFile, 16> unfinishedFiles;

UnfinishedFile* ListUnfinished(const std::string& path) {
    if (path.size() >= PATH_MAX) return nullptr;
    for (UnfinishedFile& file : unfinishedFiles) {
        bool expected = false;
        if (!file.Taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(file.Path, path.c_str(), path.size() + 1);
        file.Listed.store(true);
        return &file;
    }
    return nullptr;
}

void Unlist(UnfinishedFile* file) {
    if (file == nullptr) return;
    file->Listed.store(false);
    file->Taken.store(false);
}

}  // namespace

void RemoveUnfinishedFiles() {
    for (UnfinishedFile& file : unfinishedFiles) {
        if (file.Listed.load()) ::unlink(file.Path);
    }
}

TextFileWriter::TextFileWriter(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        Fail(ENOENT);
        return;
    }
    // A file without a name in the target's folder: whatever ends the program, nothing is left
    // behind. It is given a name only once it is whole (Commit).
    errno = 0;
    const int unnamed = ::open(FolderOf(path_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        file_ = ::fdopen(unnamed, "wb");
        if (file_ != nullptr) {
            unnamed_ = true;
            return;
        }
        ::close(unnamed);
        Fail(errno);
        return;
    }
    // File systems without unnamed files (EOPNOTSUPP; EISDIR or EINVAL on older systems) take
    // a named one; any other failure (no such folder, no permission) is the answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        Fail(errno);
        return;
    }
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string candidate = TemporaryPathBeside(path_, this);
        errno = 0;
        // "x": never open a file that is already there, so nobody else's file is overwritten.
        file_ = std::fopen(candidate.c_str(), "wbx");
        if (file_ != nullptr) {
            tempPath_ = std::move(candidate);
            listed_ = ListUnfinished(tempPath_);
            return;
        }
        if (errno != EEXIST) break;
    }
    Fail(errno);
}

TextFileWriter::~TextFileWriter() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_ && !tempPath_.empty()) std::remove(tempPath_.c_str());
    Unlist(static_cast<UnfinishedFile*>(listed_));
}

void TextFileWriter::Write(std::string_view text) {
    if (!Ok() || text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail(errno);
}

void TextFileWriter::WriteLine(std::string_view text) {
    Write(text);
    Write("\r\n");
}

bool TextFileWriter::NameUnnamedFile() {
    const std::string self = "/proc/self/fd/" + std::to_string(::fileno(file_));
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string candidate = TemporaryPathBeside(path_, this);
        errno = 0;
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno == ENOENT &&
             ::linkat(::fileno(file_), "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0)) {
            tempPath_ = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) break;
    }
    Fail(errno);
    return false;
}

bool TextFileWriter::Commit() {
    if (!Ok() || committed_) return Ok();
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
        Fail(errno);
        return false;
    }
    if (unnamed_ && !NameUnnamedFile()) return false;
    errno = 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) {
        Fail(errno);
        return false;
    }
    errno = 0;
    if (std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    committed_ = true;
    return true;
}

void TextFileWriter::Fail(int errorNumber) {
    if (error_.empty()) {
        // Some failures leave errno unset; the caller still needs a reason to show.
        error_ = std::generic_category().message(errorNumber != 0 ? errorNumber : EIO);
    }
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        std::remove(tempPath_.c_str());
        tempPath_.clear();
    }
}

std::string WriteFailedStatus(std::string_view path, std::string_view reason) {
    std::string status(path);
    status.append(" could not be written: ");
    status.append(reason);
    return status;
}

}  // namespace kelvra
