// The core's costs a user waits for, each beside the least the same job could
// cost, measured in the same run:
// - unlocking (load and decipher a full list) against one read() into a
//   buffer of the file's size plus a memchr split of every line into views,
//   and against the bare read alone;
// - unlocking a list with lone-CR line ends and a 10 MB unread rest against
//   the bare read of the same file;
// - saving as a window does, the check for changes by others included, on
//   a RAM file system and on the disk, against a bare write, fsync, rename
//   and directory fsync of the same bytes; the save against the same steps
//   without the check; the first save of a run beside 10,000 unrelated
//   files against the same save beside none.
// With --peak=load FILE or --peak=read FILE it only loads (or barely reads)
// FILE and exits, so that bench/report.py can compare peak memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "BenchFiles.h"
#include "cipher/Modul_Glo.h"
#include "store/DurableReplace.h"
#include "store/Modul_Reg.h"
#include "store/SaveLock.h"

namespace fs = std::filesystem;

namespace {

constexpr int FullRows = 1001;

// The least a reader can do: one read() into a buffer of the file's size,
// not zeroed first.
struct BareBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

BareBytes BareRead(const fs::path& path) {
    BareBytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return bytes;
    bytes.data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(st.st_size));
    for (ssize_t n; bytes.size < static_cast<std::size_t>(st.st_size) &&
                    (n = ::read(fd, bytes.data.get() + bytes.size, st.st_size - bytes.size)) > 0;)
        bytes.size += static_cast<std::size_t>(n);
    ::close(fd);
    return bytes;
}

using Row = std::array<std::string_view, 3>;

// Splits lines at LF (dropping a CR before it) and each line's first three
// pieces at "##", with memchr, into views of the buffer: no copies.
int SplitIntoViews(std::string_view text, std::vector<Row>& rows) {
    const char* p = text.data();
    const char* const end = p + text.size();
    int row = 0;
    while (p < end && row < static_cast<int>(rows.size())) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (lf == nullptr) lf = end;
        const char* lineEnd = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
        for (std::string_view& piece : rows[row]) {
            const char* hash = p;
            while ((hash = static_cast<const char*>(std::memchr(hash, '#', lineEnd - hash))) !=
                       nullptr &&
                   (hash + 1 == lineEnd || hash[1] != '#'))
                ++hash;
            const char* pieceEnd = hash == nullptr ? lineEnd : hash;
            piece = {p, static_cast<std::size_t>(pieceEnd - p)};
            p = hash == nullptr ? lineEnd : hash + 2;
        }
        p = lf + (lf < end);
        ++row;
    }
    return row;
}

void BM_UnlockFairSplit(benchmark::State& state) {
    BenchFiles::FullList fixture;
    std::vector<Row> rows(FullRows);
    for (auto _ : state) {
        const BareBytes bytes = BareRead(fixture.list);
        if (SplitIntoViews({bytes.data.get(), bytes.size}, rows) != FullRows)
            state.SkipWithError("split failed");
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_UnlockBareRead(benchmark::State& state) {
    BenchFiles::FullList fixture;
    for (auto _ : state) {
        const BareBytes bytes = BareRead(fixture.list);
        if (bytes.size != fixture.bytes.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data.get());
    }
}

void BM_UnlockLoad(benchmark::State& state) {
    BenchFiles::FullList fixture;
    auto tables = std::make_unique<EntryTables>();
    ListFile file(fixture.list);
    for (auto _ : state) {
        auto result = file.Load(*tables, fixture.ring, 197, [] {});
        if (!result.Ok() || tables->LastRow() != 1000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(tables.get());
    }
}

// 1,001 rows ended by a lone CR each, then a 10 MB unread rest of more such
// rows: no LF anywhere in the file.
std::string CrOnlyWithRest() {
    std::string bytes = BenchFiles::ListBytes(FullRows, "\r");
    const std::string rest = BenchFiles::ListBytes(1000, "\r");
    while (bytes.size() < 10'000'000) bytes += rest;
    return bytes;
}

void BM_CrOnlyRestLoad(benchmark::State& state) {
    BenchFiles::FullList fixture(CrOnlyWithRest());
    auto tables = std::make_unique<EntryTables>();
    ListFile file(fixture.list);
    for (auto _ : state) {
        auto result = file.Load(*tables, fixture.ring, 197, [] {});
        if (!result.Ok() || tables->LastRow() != 1000 ||
            tables->UnreadRest().size() + 1001 * 305 != fixture.bytes.size())
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(tables.get());
    }
}

void BM_CrOnlyRestBareRead(benchmark::State& state) {
    BenchFiles::FullList fixture(CrOnlyWithRest());
    for (auto _ : state) {
        const BareBytes bytes = BareRead(fixture.list);
        if (bytes.size != fixture.bytes.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes.data.get());
    }
}

// The bare way to replace a file durably: write, fsync, rename, fsync the directory.
bool BareSave(const fs::path& directory, const fs::path& target, std::string_view bytes) {
    const fs::path temp = directory / "bare.tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temp.c_str(), target.c_str()) == 0;
    int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ::fsync(dir) == 0 && ok;
    ::close(dir);
    return ok;
}

// Saving is dominated by fsync, whose time drifts with the disk: the two
// sides alternate within every iteration, so that drift hits both alike.
template <typename Ours, typename Yardstick>
void Paired(benchmark::State& state, Ours&& ours, Yardstick&& yardstick) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, yardstickTime{};
    bool oursFirst = false;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool runOurs = (side == 0) == oursFirst;
            const auto start = Clock::now();
            const bool ok = runOurs ? ours() : yardstick();
            (runOurs ? oursTime : yardstickTime) += Clock::now() - start;
            if (!ok) state.SkipWithError("save failed");
        }
        oursFirst = !oursFirst;
    }
    const auto micros = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / state.iterations();
    };
    state.counters["ours_us"] = micros(oursTime);
    state.counters["yardstick_us"] = micros(yardstickTime);
    state.counters["ratio"] = micros(oursTime) / micros(yardstickTime);
}

// A list of 1,000 entries as read, and one typed: 1,001 rows to write.
struct SaveScene {
    BenchFiles::FullList fixture;
    std::unique_ptr<EntryTables> tables = std::make_unique<EntryTables>();
    ListFile file{fixture.list};

    explicit SaveScene(const fs::path& parent)
        : fixture(BenchFiles::ListBytes(FullRows - 1), parent) {
        file.Load(*tables, fixture.ring, 197);
        const std::string typed = BenchFiles::ListBytes(1).substr(0, 100);
        EntryTables::Buffers buffers;
        for (FieldBuffer& buffer : buffers) buffer.NoteKeyRelease(fixture.ring, typed, 197);
        tables->AddEntry(typed, typed, typed, buffers);
    }
};

// A save as the user makes it, again and again in one window: the list was
// read, and every save first checks that nobody changed it since (nobody
// did), then writes 1,001 rows. The bare save writes the same bytes to a
// file of its own beside it, so that neither side's file changes under
// the other.
void SaveRow(benchmark::State& state, const fs::path& parent) {
    SaveScene scene(parent);
    if (!scene.file.Rewrite(*scene.tables)) state.SkipWithError("save failed");
    const BareBytes saved = BareRead(scene.fixture.list);
    const std::string_view bytes(saved.data.get(), saved.size);
    const fs::path bare = scene.fixture.directory / "bare.list";
    Paired(
        state, [&] { return bool(scene.file.Rewrite(*scene.tables)); },
        [&] { return BareSave(scene.fixture.directory, bare, bytes); });
}

void BM_SaveRamPaired(benchmark::State& state) {
    SaveRow(state, BenchFiles::RamFolder());
}

void BM_SaveDiskPaired(benchmark::State& state) {
    SaveRow(state, fs::temp_directory_path());
}

// The same save with its check against one that really skips it: the same
// steps (lock, leftovers, temporary file, sync, rename, directory sync)
// taken by the store's own parts without the look at the list, writing a
// second list beside the first.
void BM_SaveCheckPaired(benchmark::State& state) {
    SaveScene scene(BenchFiles::RamFolder());
    const fs::path other = scene.fixture.directory / "unchecked.list";
    DurableReplace replace(FileOps::System());
    const auto unchecked = [&] {
        SaveLock lock(FileOps::System());
        DurableReplace::Target target;
        DurableReplace::Written written;
        return replace.Begin(other, lock, {}, target) &&
               replace.Write(*scene.tables, target, written);
    };
    if (!scene.file.Rewrite(*scene.tables) || !unchecked()) state.SkipWithError("save failed");
    Paired(
        state, [&] { return bool(scene.file.Rewrite(*scene.tables)); }, unchecked);
}

// The first save of a run (a window just started) in a directory that also
// holds 10,000 unrelated files (a list in the Windows directory has
// thousands of neighbours), against the same in one that holds nothing
// else: every save here is a first one, by a list file of its own.
void BM_SaveCrowdedPaired(benchmark::State& state) {
    SaveScene crowded(BenchFiles::RamFolder());
    SaveScene alone(BenchFiles::RamFolder());
    for (int i = 0; i < 10'000; ++i) {
        const fs::path name = crowded.fixture.directory / ("neighbour" + std::to_string(i));
        ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    Paired(
        state, [&] { return bool(ListFile(crowded.fixture.list).Rewrite(*crowded.tables)); },
        [&] { return bool(ListFile(alone.fixture.list).Rewrite(*alone.tables)); });
}

// One load (or bare read) of path and nothing else; the caller measures the
// peak memory of the process.
int PeakRun(std::string_view mode, const char* path) {
    if (mode == "read") {
        const BareBytes bytes = BareRead(path);
        benchmark::DoNotOptimize(bytes.data.get());
        return bytes.size > 0 ? 0 : 1;
    }
    SymbolRing ring;
    ring.Build();
    auto tables = std::make_unique<EntryTables>();
    const ListFile::LoadResult result = ListFile(path).Load(*tables, ring, 197);
    benchmark::DoNotOptimize(tables.get());
    return mode == "load" && result.Ok() ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_UnlockFairSplit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnlockBareRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnlockLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrOnlyRestLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrOnlyRestBareRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveRamPaired)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveDiskPaired)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCrowdedPaired)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCheckPaired)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]).starts_with("--peak=")) {
        return PeakRun(std::string_view(argv[1]).substr(7), argv[2]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
