#pragma once
// The reason the system gives for a failed call, in German, from a table of
// our own: strerror follows the locale, and under a C or English locale it
// would put English into a German message. Each reason is a clause without a
// closing full stop, to stand after a colon or in brackets; UTF-8, as every
// text the window shows.

#include <string>

// A reason for every error a list file can meet; "Systemfehler <n>" for any
// other number.
std::string SystemReason(int error);
