#include "kelvra/export_path.h"

namespace kelvra {

std::string ExportFilePath(std::string_view inputPath, std::string_view extension) {
    // Only the file name is cut: a dot in a folder name must not move the export elsewhere.
    const std::size_t lastSlash = inputPath.rfind('/');
    const std::size_t nameStart = lastSlash == std::string_view::npos ? 0 : lastSlash + 1;
    const std::size_t firstDot = inputPath.find('.', nameStart);

    std::string path(inputPath.substr(0, firstDot));
    path.append(extension);
    return path;
}

}  // namespace kelvra
