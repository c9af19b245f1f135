// Reading the optional settings file conf.ini from the program's folder.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

enum class ScreenshotButton { Unchanged, Shown, Hidden };

struct StartupSettings {
    std::string ImagePath;  // prefix of screenshot files; a folder when it ends with "/"
    ScreenshotButton Screenshot = ScreenshotButton::Unchanged;
    bool ImagePathSet = false;  // true when an IMAGE_PATH line set ImagePath
};

// Parses the text of a settings file over `defaults`. Lines end at CR LF, CR or LF. Empty lines
// and lines starting with "#" are skipped, as are lines without "=". The key (before the first
// "=") and the value (after it) are trimmed of spaces (not tabs); keys are compared in upper
// case. IMAGE_PATH sets ImagePath to the value as written; SCREENSHOT sets Shown for "YES" in
// any case and Hidden for any other value. Other keys are ignored; the last line of a key wins.
StartupSettings ParseSettingsText(std::string_view text, StartupSettings defaults);

// Reads `programFolder`/conf.ini. Defaults: ImagePath = programFolder followed by "/",
// ImagePathSet = false, Screenshot = Unchanged. When the folder holds nothing named conf.ini
// and `fallbackFile` is given (an installed program's system-wide settings file), that file is
// read instead, over the same defaults. A missing or unreadable file gives the defaults.
// Never fails.
StartupSettings ReadSettingsFile(std::string_view programFolder,
                                 std::string_view fallbackFile = {});

}  // namespace kelvra
