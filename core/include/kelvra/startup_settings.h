// Reading the optional settings file conf.ini from the program's folder.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

enum class ScreenshotButton { Unchanged, Shown, Hidden };

struct StartupSettings {
    std::string ImagePath;  // prefix of screenshot files; a folder when it ends with "/"
    ScreenshotButton Screenshot = ScreenshotButton::Unchanged;
};

// Parses the text of a settings file over `defaults`. Lines end at CR LF, CR or LF. Empty lines
// and lines starting with "#" are skipped, as are lines without "=". The key (before the first
// "=") and the value (after it) are trimmed of spaces (not tabs); keys are compared in upper
// case. IMAGE_PATH sets ImagePath to the value as written; SCREENSHOT sets Shown for "YES" in
// any case and Hidden for any other value. Other keys are ignored; the last line of a key wins.
StartupSettings ParseSettingsText(std::string_view text, StartupSettings defaults);

// Reads `programFolder`/conf.ini. Defaults: ImagePath = programFolder followed by "/",
// Screenshot = Unchanged. A missing or unreadable file gives the defaults, and so does one that
// is not a regular file (a FIFO, a device, a folder: never waited on or read) or is larger than
// 1 MiB. Never fails and never blocks.
StartupSettings ReadSettingsFile(std::string_view programFolder);

}  // namespace kelvra
