// Fuzz target of the settings reader: any text parses without a fault, and what it returns
// comes from the text or from the defaults.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kelvra/startup_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kelvra::StartupSettings defaults{"/opt/kelvra/", kelvra::ScreenshotButton::Unchanged};
    kelvra::StartupSettings settings = kelvra::ParseSettingsText(text, defaults);

    // The image path is either the default or a trimmed piece of one line of the text.
    if (settings.ImagePath != defaults.ImagePath) {
        if (settings.ImagePath.size() > text.size()) std::abort();
        if (!settings.ImagePath.empty() &&
            (settings.ImagePath.front() == ' ' || settings.ImagePath.back() == ' ')) {
            std::abort();
        }
        if (settings.ImagePath.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    // Without a "=" there is no setting at all.
    if (text.find('=') == std::string_view::npos &&
        (settings.ImagePath != defaults.ImagePath ||
         settings.Screenshot != kelvra::ScreenshotButton::Unchanged)) {
        std::abort();
    }
    return 0;
}
