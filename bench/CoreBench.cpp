// The core's two costs a user waits for, each beside the least the same job
// could cost: unlocking (load and decipher a full list) against reading and
// splitting the same file, and saving (the atomic rewrite) against a bare
// write, fsync, rename and directory fsync of the same bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string_view>
#include <vector>

#include "BenchFiles.h"
#include "cipher/Modul_Glo.h"
#include "store/Modul_Reg.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::string content;
    int fd = ::open(path.c_str(), O_RDONLY);
    char chunk[65536];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) content.append(chunk, n);
    ::close(fd);
    return content;
}

void BM_UnlockPlainRead(benchmark::State& state) {
    BenchFiles::FullList fixture;
    std::vector<std::array<std::string, 3>> rows(1001);
    for (auto _ : state) {
        const std::string content = ReadAll(fixture.list);
        std::string_view text(content);
        std::size_t row = 0;
        while (!text.empty() && row < rows.size()) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            for (auto& piece : rows[row]) {
                std::size_t cut = line.find("##");
                piece.assign(line.substr(0, cut));
                line.remove_prefix(cut == std::string_view::npos ? line.size() : cut + 2);
            }
            ++row;
        }
        benchmark::DoNotOptimize(rows.data());
    }
}

void BM_UnlockLoad(benchmark::State& state) {
    BenchFiles::FullList fixture;
    auto tables = std::make_unique<EntryTables>();
    const ListFile file(fixture.list);
    for (auto _ : state) {
        auto result = file.Load(*tables, fixture.ring, 197, [] {});
        if (!result.Ok() || tables->LastRow() != 1000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(tables.get());
    }
}

// The bare way to replace a file durably: write, fsync, rename, fsync the directory.
bool BareSave(const BenchFiles::FullList& fixture, const fs::path& temp) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = ::write(fd, fixture.bytes.data(), fixture.bytes.size()) ==
                  static_cast<ssize_t>(fixture.bytes.size()) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temp.c_str(), fixture.list.c_str()) == 0;
    int dir = ::open(fixture.directory.c_str(), O_RDONLY | O_DIRECTORY);
    ok = ::fsync(dir) == 0 && ok;
    ::close(dir);
    return ok;
}

// Saving is dominated by fsync, whose time drifts with the disk: the two
// sides alternate within every iteration, so that drift hits both alike.
void BM_SavePaired(benchmark::State& state) {
    BenchFiles::FullList fixture;
    auto tables = std::make_unique<EntryTables>();
    const ListFile file(fixture.list);
    file.Load(*tables, fixture.ring, 197);
    const fs::path temp = fixture.directory / "bare.tmp";
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{}, ours{};
    bool oursFirst = false;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool runOurs = (side == 0) == oursFirst;
            const auto start = Clock::now();
            const bool ok = runOurs ? bool(file.Rewrite(*tables)) : BareSave(fixture, temp);
            (runOurs ? ours : bare) += Clock::now() - start;
            if (!ok) state.SkipWithError("save failed");
        }
        oursFirst = !oursFirst;
    }
    const auto micros = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / state.iterations();
    };
    state.counters["rewrite_us"] = micros(ours);
    state.counters["bare_us"] = micros(bare);
    state.counters["ratio"] = micros(ours) / micros(bare);
}

}  // namespace

BENCHMARK(BM_UnlockPlainRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnlockLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePaired)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
