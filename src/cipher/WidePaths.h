#pragma once
// Whether the processor-specific (AVX-512) paths may be used at all. Setting
// RIEGELKAMMER_PORTABLE=1 (any value but empty or 0) switches them off, so that the portable code
// can be tested and measured on a processor that has the wide instructions. The variable is read
// once, the first time any path is chosen, and every later choice follows that one reading.

#include <cstdlib>
#include <string_view>

namespace WidePaths {

inline constexpr const char* PortableVariable = "RIEGELKAMMER_PORTABLE";

inline bool Allowed() {
    static const bool allowed = [] {
        const char* value = std::getenv(PortableVariable);
        return value == nullptr || *value == '\0' || std::string_view(value) == "0";
    }();
    return allowed;
}

}  // namespace WidePaths
