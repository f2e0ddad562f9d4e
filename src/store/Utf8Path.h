#pragma once
// Paths to and from the UTF-8 text the store keeps them in. Every path made
// from text goes through here: on Windows a std::string is taken for the
// system's code page, byte by byte, so that a folder named "Müller" (or a
// profile like C:\Users\Jürgen) would be looked for under another name. On
// Linux both are plain copies of the bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace Utf8Path {

// The path that UTF-8 text names. Bytes that are no UTF-8 (which nothing
// the store makes contains) give an empty path, which names no file.
std::filesystem::path ToPath(std::string_view text);
// The path as UTF-8 text.
std::string ToText(const std::filesystem::path& path);

}  // namespace Utf8Path
