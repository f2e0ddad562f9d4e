#include "store/SystemReason.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

namespace {

// A table, not a switch: some numbers share a value on some systems
// (EAGAIN and EWOULDBLOCK on Linux), which a switch could not list twice.
constexpr std::array<std::pair<int, std::string_view>, 23> Reasons = {{
    {EACCES, "Keine Berechtigung für die Datei oder ihr Verzeichnis"},
    {EPERM, "Der Vorgang ist nicht zulässig"},
    {ENOENT, "Die Datei oder ein Verzeichnis ihres Pfades fehlt"},
    {ENOTDIR, "Ein Teil des Pfades ist kein Verzeichnis"},
    {EISDIR, "Der Pfad ist ein Verzeichnis und keine Datei"},
    {ELOOP, "Der Pfad führt über zu viele symbolische Verknüpfungen"},
    {ENAMETOOLONG, "Der Pfad ist zu lang"},
    {EEXIST, "Die Datei ist bereits vorhanden"},
    {ENOSPC, "Auf dem Datenträger ist kein Platz mehr frei"},
    {EDQUOT, "Ihr Speicherkontingent auf dem Datenträger ist erschöpft"},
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
    {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"},
    {EOVERFLOW, "Die Datei ist für dieses Programm zu groß"},
}};

}  // namespace

std::string SystemReason(int error) {
    for (const auto& [number, reason] : Reasons) {
        if (number == error) return std::string(reason);
    }
    return "Systemfehler " + std::to_string(error);
}
