#pragma once
// The text Windows gives for an error code (GetLastError, WSAGetLastError),
// in the user's language, as UTF-8 for the messages of the platform layer.
// Windows only.

#include <string>

namespace platform {

std::string WindowsMessage(unsigned long error);

}  // namespace platform
