#pragma once
// The window's edge between Qt's Unicode text and the Windows-1252 bytes
// that the core reads, stores and sums.

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Cp1252 {

// The Windows-1252 byte of one character, or nothing when it has none.
std::optional<unsigned char> EncodeChar(char32_t ch);
// The bytes of the whole text, or nothing when any character has no byte.
std::optional<std::string> Encode(QStringView text);
QString Decode(std::string_view bytes);

// The character of every byte, as the converter in use gives it.
const std::array<char16_t, 256>& DecodeTable();
// Our own copy of the table, used where Qt has no "windows-1252" converter.
const std::array<char16_t, 256>& FallbackTable();
bool ConverterAvailable();

}  // namespace Cp1252
