#include <gtest/gtest.h>
#include <locale.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "store/SystemReason.h"

namespace {

struct Errno {
    int number;
    const char* name;
};

// Every error a list file can meet on the way to its bytes: opening,
// reading, locking, writing, syncing and renaming.
const std::vector<Errno> ListFileErrors = {
    {EACCES, "EACCES"},
    {EPERM, "EPERM"},
    {ENOENT, "ENOENT"},
    {ENOTDIR, "ENOTDIR"},
    {EISDIR, "EISDIR"},
    {ELOOP, "ELOOP"},
    {ENAMETOOLONG, "ENAMETOOLONG"},
    {EEXIST, "EEXIST"},
    {ENOSPC, "ENOSPC"},
#ifdef EDQUOT
    {EDQUOT, "EDQUOT"},
#else
    {WindowsErrorBase + 1295, "ERROR_DISK_QUOTA_EXCEEDED"},
#endif
    {EFBIG, "EFBIG"},
    {EROFS, "EROFS"},
    {EIO, "EIO"},
    {EMFILE, "EMFILE"},
    {ENFILE, "ENFILE"},
    {ENOMEM, "ENOMEM"},
    {ENOLCK, "ENOLCK"},
    {EBUSY, "EBUSY"},
    {EXDEV, "EXDEV"},
    {EINTR, "EINTR"},
    {EAGAIN, "EAGAIN"},
#ifdef ESTALE
    {ESTALE, "ESTALE"},
#else
    {WindowsErrorBase + 64, "ERROR_NETNAME_DELETED"},
#endif
    {EOVERFLOW, "EOVERFLOW"},
    // Windows errors without an errno of their own.
    {WindowsErrorBase + 32, "ERROR_SHARING_VIOLATION"},
    {WindowsErrorBase + 33, "ERROR_LOCK_VIOLATION"},
    {WindowsErrorBase + 1920, "ERROR_CANT_ACCESS_FILE"},
};

// The words of a text, in lower case: runs of ASCII letters.
std::set<std::string> WordsOf(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    for (char ch : text + ' ') {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80 && std::isalpha(byte)) {
            word += static_cast<char>(std::tolower(byte));
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

// What the system says under LANG=C.
std::string EnglishReason(int number) {
#ifdef _WIN32
    return std::strerror(number);  // no strerror_l; the test runs in the C locale
#else
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    std::string text = strerror_l(number, c);
    freelocale(c);
    return text;
#endif
}

bool ValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

// Each error of a list file has a German reason of its own: no word of the
// system's English text, whatever the locale, and UTF-8 as the window shows it.
TEST(SystemReasonTest, EveryListFileErrorHasAGermanReason) {
    std::setlocale(LC_ALL, "C");
    std::set<std::string> seen;
    for (const Errno& error : ListFileErrors) {
        SCOPED_TRACE(error.name);
        const std::string reason = SystemReason(error.number);
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(ValidUtf8(reason)) << reason;
        EXPECT_EQ(reason.rfind("Systemfehler", 0), std::string::npos) << reason;
        const std::set<std::string> german = WordsOf(reason);
        for (const std::string& english : WordsOf(EnglishReason(error.number)))
            EXPECT_EQ(german.count(english), 0u) << "\"" << english << "\" in: " << reason;
        EXPECT_TRUE(seen.insert(reason).second) << "shared with another error: " << reason;
    }
}

// Any other number is named, in German, with its number; a Windows error
// without an errno with the system's number for it.
TEST(SystemReasonTest, OtherNumbersAreNamedByNumber) {
    for (int number : {ECHILD, ENOTEMPTY, 0, 4095, -3}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(SystemReason(number), "Systemfehler " + std::to_string(number));
    }
    for (int windows : {5, 1392, 0xFFFF}) {
        SCOPED_TRACE(windows);
        EXPECT_EQ(SystemReason(WindowsErrorBase + windows),
                  "Windows-Fehler " + std::to_string(windows));
    }
}
