/*
 * Writes text to a temporary file beside the target and renames it over the target on commit, so
 * the target stays untouched until the whole text has been flushed and closed. The constructor
 * creates the temporary file, and Commit must succeed for the result to stay; otherwise the
 * destructor removes what is left. Failures to open, write or commit go through Fail, which keeps
 * the first reason and discards the temporary file.
 */
#include "kelvra/text_file_writer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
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
    // The counter sets apart calls that see the same clock reading and writer address.
    std::uint64_t mix = now ^ (reinterpret_cast<std::uintptr_t>(writer) << 16) ^
                        (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = path + ".tmp-";
    // Takes the lowest four bits first: a mix ending in 0x2F starts the suffix with "f2".
    for (int digit = 0; digit < 16; ++digit) {
        name.push_back(kHex[mix & 0xF]);
        mix >>= 4;
    }
    return name;
}

}  // namespace

TextFileWriter::TextFileWriter(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        Fail(ENOENT);
        return;
    }
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        std::string candidate = TemporaryPathBeside(path_, this);
        errno = 0;
        // "x": never open a file that is already there, so nobody else's file is overwritten.
        file_ = std::fopen(candidate.c_str(), "wbx");
        if (file_ != nullptr) {
            // Set only once the file has been created here, so that cleanup never removes a file
            // belonging to another writer.
            tempPath_ = std::move(candidate);
            return;
        }
        // Only a name clash is worth another name; a missing folder, say, would fail again.
        if (errno != EEXIST) break;
    }
    Fail(errno);
}

TextFileWriter::~TextFileWriter() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_ && !tempPath_.empty()) std::remove(tempPath_.c_str());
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

bool TextFileWriter::Commit() {
    if (!Ok() || committed_) return Ok();
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
        Fail(errno);
        return false;
    }
    errno = 0;
    const int closed = std::fclose(file_);
    // fclose ends the stream even when it reports an error, so the pointer is cleared before Fail
    // could close it again.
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
