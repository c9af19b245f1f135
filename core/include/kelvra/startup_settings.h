// Reading the optional settings file conf.ini from the program's folder, and finding the
// limits file.
#pragma once

#include <string>
#include <string_view>

namespace kelvra {

enum class ScreenshotButton { Unchanged, Shown, Hidden };

struct StartupSettings {
    std::string ImagePath;  // prefix of screenshot files; a folder when it ends with "/"
    ScreenshotButton Screenshot = ScreenshotButton::Unchanged;
    bool ImagePathSet = false;  // true when an IMAGE_PATH line set ImagePath
    // The limits file a LIMITS line names; empty without one. ReadSettingsFile resolves a
    // relative path against the folder of the settings file.
    std::string LimitsPath;
};

// Parses the text of a settings file over `defaults`. Lines end at CR LF, CR or LF. Empty lines
// and lines starting with "#" are skipped, as are lines without "=". The key (before the first
// "=") and the value (after it) are trimmed of spaces (not tabs); keys are compared in upper
// case. IMAGE_PATH sets ImagePath to the value as written; SCREENSHOT sets Shown for "YES" in
// any case and Hidden for any other value; LIMITS sets LimitsPath as written (an empty value
// clears it). Other keys are ignored; the last line of a key wins.
StartupSettings ParseSettingsText(std::string_view text, StartupSettings defaults);

// Reads `programFolder`/conf.ini. Defaults: ImagePath = programFolder followed by "/",
// ImagePathSet = false, Screenshot = Unchanged. When the folder holds nothing named conf.ini
// and `fallbackFile` is given (an installed program's system-wide settings file), that file is
// read instead, over the same defaults. A missing or unreadable file gives the defaults, and so
// does one that is not a regular file (a FIFO, a device, a folder: never waited on or read) or
// is larger than 1 MiB. Never fails and never blocks.
StartupSettings ReadSettingsFile(std::string_view programFolder,
                                 std::string_view fallbackFile = {});

// The limits file a viewer reads, looked up as conf.ini is: the file that `settings`' LIMITS
// names; else limits.ini in `programFolder` when there is anything of that name; else
// `fallbackFile` (an installed program's system-wide limits file, may be empty). Only looks
// at names: what is there is read, or refused, by ReadLimitsFile.
std::string ChooseLimitsFile(const StartupSettings& settings, std::string_view programFolder,
                             std::string_view fallbackFile = {});

}  // namespace kelvra
