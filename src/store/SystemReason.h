#pragma once
// The reason the system gives for a failed call, in German, from a table of
// our own: strerror follows the locale, and under a C or English locale it
// would put English into a German message. Each reason is a clause without a
// closing full stop, to stand after a colon or in brackets; UTF-8, as every
// text the window shows.

#include <string>

// Where a Windows error has no errno of its own, the store's calls give
// this plus the error's number (GetLastError).
inline constexpr int WindowsErrorBase = 0x20000000;

// A reason for every error a list file can meet; "Systemfehler <n>" for any
// other number ("Windows-Fehler <n>" for a Windows error without an errno).
std::string SystemReason(int error);

// The same as a sentence of its own, with its full stop.
std::string SystemSentence(int error);
