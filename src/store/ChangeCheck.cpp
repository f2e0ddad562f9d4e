#include "store/ChangeCheck.h"

#include <algorithm>
#include <cerrno>

#include "store/ContentHash.h"
#include "store/Utf8Path.h"

namespace fs = std::filesystem;

namespace ChangeCheck {

namespace {

constexpr std::int64_t Second = 1'000'000'000;

// Whether a change by somebody else after this look could leave the file's
// times as they are: where it was changed last within one tick of the
// file's clock of now. A file system that keeps whole seconds counts them
// in ticks of up to two (with five allowed for clocks that disagree);
// otherwise the kernel stamps a change with its last clock tick, a few
// milliseconds (on Windows 15.6) apart.
bool Racy(FileOps& ops, const FileOps::FileInfo& info) {
    const bool wholeSeconds = info.modifiedNs % Second == 0 && info.changedNs % Second == 0;
    const std::int64_t tick = wholeSeconds ? 5 * Second : Second / 20;
    return ops.WallClockNs() - std::max(info.modifiedNs, info.changedNs) < tick;
}

Check LookOnce(FileOps& ops, const Stamp& seen, const fs::path& file,
               std::optional<FileOps::FileInfo>* looked) {
    FileOps::FileInfo info;
    if (ops.PathStatus(Utf8Path::ToText(file), info) != 0) {
        if (errno != ENOENT) return Check::Failed;
        return seen.state == Stamp::State::Missing ? Check::Same : Check::Changed;
    }
    if (looked != nullptr) *looked = info;
    if (seen.state != Stamp::State::Regular) return Check::Changed;
    if (info.kind != FileOps::FileInfo::Kind::Regular) return Check::Changed;
    // The status-change time too: the modification time can be set back.
    if (info.device != seen.device || info.inode != seen.inode || info.size != seen.size ||
        info.modifiedNs != seen.modifiedNs || info.changedNs != seen.changedNs)
        return Check::Changed;
    if (!seen.hash) return Check::Same;
    const ListLocation::Read read = ListLocation::ReadWhole(ops, file);
    if (read.status != ListLocation::Read::Status::Ok) {
        // What stands there now is no list to be read: changed.
        return read.refusal == ListLocation::Refusal::None ? Check::Failed : Check::Changed;
    }
    return ContentHash::Of(read.bytes.View()) != *seen.hash ? Check::Changed : Check::Same;
}

}  // namespace

Stamp Of(const FileOps::FileInfo& info) {
    Stamp stamp;
    stamp.state = Stamp::State::Regular;
    stamp.device = info.device;
    stamp.inode = info.inode;
    stamp.size = info.size;
    stamp.modifiedNs = info.modifiedNs;
    stamp.changedNs = info.changedNs;
    return stamp;
}

Stamp OfRead(FileOps& ops, const ListLocation::Read& read) {
    Stamp stamp;
    switch (read.status) {
        case ListLocation::Read::Status::Missing:
            stamp.state = Stamp::State::Missing;
            return stamp;
        case ListLocation::Read::Status::Failed:
            stamp.state = Stamp::State::Unreadable;
            return stamp;
        case ListLocation::Read::Status::Ok:
            break;
    }
    stamp = Of(read.info);
    if (Racy(ops, read.info)) stamp.hash = ContentHash::Of(read.bytes.View());
    return stamp;
}

Check ChangedSince(FileOps& ops, const Stamp& seen, const fs::path& file,
                   std::optional<FileOps::FileInfo>* looked) {
    const Check first = LookOnce(ops, seen, file, looked);
    return first == Check::Failed ? LookOnce(ops, seen, file, looked) : first;
}

}  // namespace ChangeCheck
