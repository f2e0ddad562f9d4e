#pragma once
// The master key: the sum of the codes typed into the master password field,
// never counting the first character typed into the empty field.

#include <cstdint>

class MasterKey {
public:
    // The largest key for which every symbol survives a round trip.
    static constexpr std::int32_t Limit = 9827;

    enum class Press { Accepted, TooLong };

    void Reset() { m_value = 0; }
    // code: the key code after the keyboard rule (0 when it suppressed the key).
    // TooLong: the code would take the key past Limit; nothing was added and
    // the caller must refuse the key.
    Press OnKeyPress(int code, bool fieldHadText);
    std::int32_t Value() const { return m_value; }

private:
    std::int32_t m_value = 0;
};
