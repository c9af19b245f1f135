#include "kelvra/startup_settings.h"

#include <cstddef>
#include <filesystem>
#include <string>

#include "system/small_file.h"

namespace kelvra {
namespace {

constexpr std::string_view kSettingsFileName = "conf.ini";
constexpr std::string_view kLimitsFileName = "limits.ini";

// Whether anything is at `path`: a file there that can't be read still counts, so that it is
// reported rather than passed over for another.
bool AnythingAt(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

std::string InFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.ends_with('/')) path.push_back('/');
    return path.append(name);
}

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
    } else if (key == "LIMITS") {
        settings.LimitsPath = std::string(value);
    } else if (key == "SCREENSHOT") {
        settings.Screenshot =
            AsciiUpper(value) == "YES" ? ScreenshotButton::Shown : ScreenshotButton::Hidden;
    }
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
    const detail::SmallFile file = detail::ReadSmallFile(path);
    if (!file.Read()) return defaults;
    StartupSettings settings = ParseSettingsText(file.Text, std::move(defaults));
    if (!settings.LimitsPath.empty() && !settings.LimitsPath.starts_with('/')) {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        settings.LimitsPath = InFolder(folder, settings.LimitsPath);
    }
    return settings;
}

std::string ChooseLimitsFile(const StartupSettings& settings, std::string_view programFolder,
                             std::string_view fallbackFile) {
    if (!settings.LimitsPath.empty()) return settings.LimitsPath;
    std::string besideProgram = InFolder(programFolder, kLimitsFileName);
    if (fallbackFile.empty() || AnythingAt(besideProgram)) return besideProgram;
    return std::string(fallbackFile);
}

}  // namespace kelvra
