#include "cipher/MasterKey.h"

MasterKey::Press MasterKey::OnKeyPress(int code, bool fieldHadText) {
    if (!fieldHadText || code <= 0) return Press::Accepted;
    if (code > Limit - m_value) return Press::TooLong;
    m_value += code;
    return Press::Accepted;
}
