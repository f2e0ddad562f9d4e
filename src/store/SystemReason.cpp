#include "store/SystemReason.h"

#include <cerrno>
#include <string_view>
#include <utility>

namespace {

// A table, not a switch: some numbers share a value on some systems
// (EAGAIN and EWOULDBLOCK on Linux), which a switch could not list twice.
constexpr std::pair<int, std::string_view> Reasons[] = {
    {EACCES, "Keine Berechtigung für die Datei oder ihr Verzeichnis"},
    {EPERM, "Der Vorgang ist nicht zulässig"},
    {ENOENT, "Die Datei oder ein Verzeichnis ihres Pfades fehlt"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Verzeichnis"},
    {EISDIR, "Der Pfad ist ein Verzeichnis und keine Datei"},
    {ELOOP, "Der Pfad führt über zu viele symbolische Verknüpfungen"},
    {ENAMETOOLONG, "Der Pfad ist zu lang"},
    {EEXIST, "Die Datei ist bereits vorhanden"},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei"},
#ifdef EDQUOT
    {EDQUOT, "Ihr Speicherkontingent auf dem Datenträger ist erschöpft"},
#else
    {WindowsErrorBase + 1295, "Ihr Speicherkontingent auf dem Datenträger ist erschöpft"},
#endif
    {EFBIG, "Die Datei wäre zu groß"},
    {EROFS, "Der Datenträger ist schreibgeschützt"},
    {EIO, "Fehler beim Lesen oder Schreiben des Datenträgers"},
    {EMFILE, "Das Programm hat zu viele Dateien geöffnet"},
    {ENFILE, "Im Betriebssystem sind zu viele Dateien geöffnet"},
    {ENOMEM, "Nicht genügend Arbeitsspeicher"},
    {ENOLCK, "Es ist keine Dateisperre mehr frei"},
    {EBUSY, "Die Datei oder der Datenträger wird gerade benutzt"},
    {EXDEV, "Datei und Ziel liegen auf verschiedenen Datenträgern"},
    {EINTR, "Der Vorgang wurde unterbrochen"},
    {EAGAIN, "Vorübergehend nicht möglich; bitte versuchen Sie es gleich noch einmal"},
#ifdef ESTALE
    {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"},
#else
    {WindowsErrorBase + 64, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"},
#endif
    {EOVERFLOW, "Die Datei ist für dieses Programm zu groß"},
    // Windows errors without an errno of their own (GetLastError's numbers).
    {WindowsErrorBase + 32, "Die Datei wird gerade von einem anderen Programm benutzt"},
    {WindowsErrorBase + 33, "Ein anderes Programm hat einen Teil der Datei gesperrt"},
    {WindowsErrorBase + 1920, "Die Datei kann vom System nicht geöffnet werden"},
};

}  // namespace

std::string SystemReason(int error) {
    for (const auto& [number, reason] : Reasons) {
        if (number == error) return std::string(reason);
    }
    if (error >= WindowsErrorBase)
        return "Windows-Fehler " + std::to_string(error - WindowsErrorBase);
    return "Systemfehler " + std::to_string(error);
}

std::string SystemSentence(int error) {
    return SystemReason(error) + '.';
}
