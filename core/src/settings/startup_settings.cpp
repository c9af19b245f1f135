#include "kelvra/startup_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvra {
namespace {

constexpr std::string_view kSettingsFileName = "conf.ini";

// Only the space character: a tab beside a key makes the key match nothing.
std::string_view TrimSpaces(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// ASCII only, whatever the locale: keys and values are plain ASCII words.
std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void ApplySettingsLine(std::string_view line, StartupSettings& settings) {
    if (line.empty() || line.front() == '#') return;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;

    const std::string key = AsciiUpper(TrimSpaces(line.substr(0, equals)));
    const std::string_view value = TrimSpaces(line.substr(equals + 1));
    if (key == "IMAGE_PATH") {
        // Kept as written: folder names are case-sensitive here.
        settings.ImagePath = std::string(value);
        settings.ImagePathSet = true;
    } else if (key == "SCREENSHOT") {
        settings.Screenshot =
            AsciiUpper(value) == "YES" ? ScreenshotButton::Shown : ScreenshotButton::Hidden;
    }
}

// A settings file is a few lines; anything larger is not one.
constexpr std::size_t kMaxSettingsFileSize = std::size_t{1} << 20;

// The whole file, or false when it can't be opened or read through, is not a regular file
// (a FIFO, a device such as /dev/zero, a folder) or is larger than kMaxSettingsFileSize.
// O_NONBLOCK keeps the open of a FIFO without a writer from waiting for one.
bool ReadWholeFile(const std::string& path, std::string& text) {
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return false;
    struct stat status {};
    bool ok = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::uint64_t>(status.st_size) <= kMaxSettingsFileSize;
    // Read one byte past the cap, so that a file that grew since fstat is still refused.
    char buffer[8192];
    while (ok) {
        const ssize_t count = ::read(file, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            ok = errno == EINTR;
            continue;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        ok = text.size() <= kMaxSettingsFileSize;
    }
    ::close(file);
    if (!ok) text.clear();
    return ok;
}

}  // namespace

StartupSettings ParseSettingsText(std::string_view text, StartupSettings defaults) {
    StartupSettings settings = std::move(defaults);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            ApplySettingsLine(text.substr(start), settings);
            break;
        }
        ApplySettingsLine(text.substr(start, end - start), settings);
        // CR LF ends one line, not two.
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return settings;
}

StartupSettings ReadSettingsFile(std::string_view programFolder, std::string_view fallbackFile) {
    StartupSettings defaults;
    defaults.ImagePath = std::string(programFolder);
    if (!defaults.ImagePath.ends_with('/')) defaults.ImagePath.push_back('/');

    std::string path = defaults.ImagePath + std::string(kSettingsFileName);
    // Only a conf.ini that isn't there at all hands over to the fallback; one that is there but
    // can't be read still means the program folder decides (and gives the defaults).
    std::error_code noSuchFile;
    if (!fallbackFile.empty() && !std::filesystem::exists(path, noSuchFile) && !noSuchFile) {
        path = std::string(fallbackFile);
    }
    std::string text;
    if (!ReadWholeFile(path, text)) {
        return defaults;
    }
    return ParseSettingsText(text, std::move(defaults));
}

}  // namespace kelvra
