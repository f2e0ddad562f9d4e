#pragma once
// The account a Windows process runs as. Windows only.

#include <vector>

namespace platform {

// The security identifier of the user that process (a HANDLE with the right
// to query it) runs as, a copy of its bytes; empty when it cannot be asked.
std::vector<unsigned char> UserOf(void* process);

}  // namespace platform
