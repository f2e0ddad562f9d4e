#include "store/WindowsPlace.h"

#include <cerrno>
#include <string_view>

#include "store/DurableReplace.h"
#include "store/ListLocation.h"
#include "store/Places.h"
#include "store/SaveLock.h"
#include "store/SystemReason.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;

namespace WindowsPlace {

namespace {

constexpr std::string_view OwnFolder = "Riegelkammer";

char Lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The same folder: by identity where both exist, else by name as Windows
// compares names (a trailing separator, "." and "..", letter case).
bool SameFolder(FileOps& ops, const fs::path& a, const fs::path& b) {
    FileOps::FileInfo first;
    FileOps::FileInfo second;
    if (ops.PathStatus(Utf8Path::ToText(a), first) == 0 &&
        ops.PathStatus(Utf8Path::ToText(b), second) == 0)
        return first.device == second.device && first.inode == second.inode;
    auto name = [](const fs::path& path) {
        std::string text = Utf8Path::ToText(path.lexically_normal());
        while (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
        for (char& ch : text) ch = Lower(ch);
        return text;
    };
    return name(a) == name(b);
}

fs::path LocalAppData(FileOps& ops) {
    const std::string local = ops.LocalAppData();
    if (!local.empty()) return Utf8Path::ToPath(local);
    return Places::Home(ops) / "AppData" / "Local";  // where Windows keeps it
}

fs::path OwnPlace(FileOps& ops) {
    return LocalAppData(ops) / OwnFolder / ListLocation::FileName;
}

TakeOver Failed(TakeOver result, const std::string& reason) {
    result.outcome = TakeOver::Outcome::Failed;
    result.message = "Die bisherige Liste\n" + Utf8Path::ToText(result.from) +
                     "\nkonnte nicht übernommen werden und bleibt unverändert.\n" + reason;
    return result;
}

}  // namespace

std::optional<fs::path> ListPath(FileOps& ops) {
    const std::string windows = ops.WindowsFolder();
    if (windows.empty()) return std::nullopt;
    const std::optional<std::string> winDir = ops.Environment("WinDir");
    if (winDir && !winDir->empty()) {
        const fs::path named = Utf8Path::ToPath(*winDir);
        if (!SameFolder(ops, named, Utf8Path::ToPath(windows)))
            return named / ListLocation::FileName;
    }
    return OwnPlace(ops);
}

TakeOver TakeOverOldList(FileOps& ops, const fs::path& list, const std::function<void()>& pump) {
    TakeOver result;
    const std::string windows = ops.WindowsFolder();
    if (windows.empty() || list != OwnPlace(ops)) return result;
    FileOps::FileInfo info;
    if (ops.LinkStatus(Utf8Path::ToText(list), info) == 0 || errno != ENOENT) return result;

    // The virtualized copy mirrors the Windows folder's path without its drive.
    const fs::path folder = Utf8Path::ToPath(windows);
    const fs::path olds[] = {
        LocalAppData(ops) / "VirtualStore" / folder.relative_path() / ListLocation::FileName,
        folder / ListLocation::FileName,
    };
    for (const fs::path& old : olds) {
        const ListLocation::Read read = ListLocation::ReadWhole(ops, old);
        if (read.status == ListLocation::Read::Status::Missing) continue;
        result.from = old;
        result.to = list;
        if (read.status == ListLocation::Read::Status::Failed) return Failed(result, read.reason);

        DurableReplace replace(ops);
        SaveLock lock(ops);
        DurableReplace::Target target;
        if (DurableReplace::Result ready = replace.Begin(list, lock, pump, target); !ready)
            return Failed(result, ready.reason);
        // Another start of the program may have been quicker.
        if (ops.LinkStatus(Utf8Path::ToText(target.file), info) == 0) return {};
        DurableReplace::Written written;
        if (DurableReplace::Result copied = replace.Write(read.bytes.View(), target, written);
            !copied)
            return Failed(result, copied.reason);
        result.outcome = TakeOver::Outcome::Copied;
        result.message = "Die bisherige Liste\n" + Utf8Path::ToText(old) +
                         "\nwurde übernommen. Sie liegt jetzt in\n" + Utf8Path::ToText(list) +
                         "\nund wird nur noch dort gespeichert; die alte Datei bleibt unverändert.";
        return result;
    }
    return result;
}

}  // namespace WindowsPlace
