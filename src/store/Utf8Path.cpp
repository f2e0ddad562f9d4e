#include "store/Utf8Path.h"

#include <system_error>

namespace fs = std::filesystem;

namespace Utf8Path {

fs::path ToPath(std::string_view text) {
    const std::u8string_view utf8(reinterpret_cast<const char8_t*>(text.data()), text.size());
    try {
        return fs::path(utf8);
    } catch (const std::system_error&) {
        return {};  // not UTF-8 (Windows only: elsewhere the bytes are copied)
    }
}

std::string ToText(const fs::path& path) {
    try {
        const std::u8string utf8 = path.u8string();
        return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    } catch (const std::system_error&) {
        return {};  // a Windows name with a lone surrogate: no UTF-8 for it
    }
}

}  // namespace Utf8Path
