#include "platform/WindowsMessage.h"

#include <windows.h>

#include <filesystem>

#include "store/Utf8Path.h"

namespace platform {

std::string WindowsMessage(unsigned long error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    LocalFree(text);
    // Without the line break and full stop it ends with, to stand after a colon.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    if (message.empty()) return "Windows-Fehler " + std::to_string(error);
    return Utf8Path::ToText(std::filesystem::path(message));
}

}  // namespace platform
