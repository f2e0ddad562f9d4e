#pragma once
// Shared helpers of the core tests: a reference cipher written from the
// rules in plain words, temporary directories, file bytes, environment
// guards and simulated typing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "TempDir.h"
#include "cipher/Modul_Glo.h"
#include "store/EntryTables.h"
#include "store/FieldBuffer.h"

// A test of a fact of POSIX systems (permission bits and the umask,
// symbolic links, other accounts, POSIX paths) is skipped on Windows, with
// the reason. Windows has cases of its own.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "POSIX only: " << (reason)
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

namespace testsupport {

// One ring for all tests, built once.
inline const SymbolRing& Ring() {
    static const SymbolRing ring = [] {
        SymbolRing r;
        r.Build();
        return r;
    }();
    return ring;
}

// ---- Reference cipher, straight from the rules, deliberately slow ----

// The alphabet in the order of its codes: digits, capitals, small letters,
// then ! & ( ) * + - . / : ? @ \ _ ß €.
inline const std::string& Alphabet() {
    static const std::string alphabet =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
        "!&()*+-./:?@\\_\xDF\x80";
    return alphabet;
}

// Slot i of the ring: 127 passes of the ring order fill slots 0 to 9905;
// slots 9906 to 10000 are empty, and there is no slot outside 0 to 10000.
inline std::optional<char> RefSlotSymbol(long long i) {
    if (i < 0 || i > 9905) return std::nullopt;
    return Modul_Glo::RingOrder[static_cast<std::size_t>(i % 78)];
}

inline std::string RefSlot(long long i) {
    const std::optional<char> symbol = RefSlotSymbol(i);
    return symbol ? std::string(1, *symbol) : std::string();
}

// 1 to 78 by the numbering; 0 for anything else.
inline int RefNumber(char ch) {
    for (std::size_t n = 0; n < Modul_Glo::NumberingOrder.size(); ++n) {
        if (Modul_Glo::NumberingOrder[n] == ch) return static_cast<int>(n + 1);
    }
    return 0;
}

inline std::string RefSymbolOf(int n) {
    if (n < 1 || n > 78) return {};
    return std::string(1, Modul_Glo::NumberingOrder[static_cast<std::size_t>(n - 1)]);
}

inline std::string RefEncipher(std::string_view plain, long long key) {
    std::string out;
    for (char ch : plain) out += RefSlot(key + RefNumber(ch));
    return out;
}

// One line as the program writes it: the three fields enciphered under key.
inline std::string Line(const std::string& name, const std::string& user,
                        const std::string& password, int key) {
    return RefEncipher(name, key) + "##" + RefEncipher(user, key) + "##" +
           RefEncipher(password, key) + "\r\n";
}

// For every cipher character, the first j from 1 to 78 whose slot key + j
// holds it gives the plain symbol; no match drops the character. The 78
// slots are looked up once per key; the search itself stays linear.
class RefSearch {
public:
    explicit RefSearch(long long key) {
        for (int j = 1; j <= 78; ++j) {
            const std::optional<char> slot = RefSlotSymbol(key + j);
            m_filled[j] = slot.has_value();
            m_slot[j] = slot.value_or('\0');
        }
    }
    std::string operator()(std::string_view cipher) const {
        std::string out;
        for (char x : cipher) {
            for (int j = 1; j <= 78; ++j) {
                if (m_filled[j] && m_slot[j] == x) {
                    out += Modul_Glo::NumberingOrder[static_cast<std::size_t>(j - 1)];
                    break;
                }
            }
        }
        return out;
    }

private:
    bool m_filled[79] = {};
    char m_slot[79] = {};
};

inline std::string RefDecipher(std::string_view cipher, long long key) {
    return RefSearch(key)(cipher);
}

// ---- Field buffers and entries for store tests ----
// (How the window's keys reach the buffers is Form1Model's, tested there.)

// Notes each of the field texts in turn, as after a key release each.
inline void Type(FieldBuffer& buffer, const std::vector<std::string>& textsAfterEachKey, int key) {
    for (const std::string& text : textsAfterEachKey) buffer.NoteKeyRelease(Ring(), text, key);
}

// Typing text from left to right, one key at a time.
inline std::vector<std::string> Prefixes(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t n = 1; n <= text.size(); ++n) out.emplace_back(text.substr(0, n));
    return out;
}

// Fresh buffers holding the three texts typed left to right under key.
inline EntryTables::Buffers TypedBuffers(std::string_view name, std::string_view user,
                                         std::string_view password, int key) {
    EntryTables::Buffers buffers;
    Type(buffers[0], Prefixes(name), key);
    Type(buffers[1], Prefixes(user), key);
    Type(buffers[2], Prefixes(password), key);
    return buffers;
}

// Adds one entry with fresh buffers holding its texts typed under key.
inline std::optional<int> Save(EntryTables& tables, const std::string& name,
                               const std::string& user, const std::string& password, int key) {
    return tables.AddEntry(name, user, password, TypedBuffers(name, user, password, key));
}

// "n0", "n1", ...: appended rather than a literal + a temporary, which GCC 12
// at -O3 takes for an overlapping copy (a false -Wrestrict).
inline std::string Numbered(const char* prefix, int n) {
    std::string text = prefix;
    text += std::to_string(n);
    return text;
}

// ---- Files and directories ----

using ::TempDir;

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline unsigned ModeOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.string().c_str(), &st) != 0) return 0xFFFFFFFFu;
    return st.st_mode & 07777;
}

// Sets or unsets an environment variable for the life of the guard, then
// restores what was there before.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name) {
        if (const char* value = std::getenv(name)) m_old = value;
    }
    ~EnvGuard() { Set(m_old); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void Set(const std::optional<std::string>& value) const {
#ifdef _WIN32
        // An empty value removes the variable.
        ::_putenv_s(m_name, value ? value->c_str() : "");
#else
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
#endif
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Restores the process umask when it goes.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskGuard() { ::umask(m_old); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t m_old;
};

}  // namespace testsupport
