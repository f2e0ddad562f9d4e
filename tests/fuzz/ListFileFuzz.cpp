// Any bytes as a list file: loading never crashes, the unread rest is the
// file's own end, every rewrite ends with it, and rewriting what was loaded
// is idempotent (load, rewrite, load, rewrite gives the same bytes twice).

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "cipher/Modul_Glo.h"
#include "store/Modul_Reg.h"

namespace fs = std::filesystem;

namespace {

const fs::path& ListPath() {
    static const fs::path path = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "riegelkammer-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern) / "RegeditX.dll";
    }();
    return path;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SymbolRing ring = [] {
        SymbolRing built;
        built.Build();
        return built;
    }();
    static auto tables = std::make_unique<EntryTables>();
    const std::string input(reinterpret_cast<const char*>(data), size);
    ListFile file(ListPath());
    std::ofstream(ListPath(), std::ios::binary | std::ios::trunc) << input;

    Check(file.Load(*tables, ring, 197).Ok(), "a regular file loads");
    const std::string rest(tables->UnreadRest());
    const int lastRow = tables->LastRow();
    Check(std::string_view(input).ends_with(rest), "the unread rest is the file's end");
    Check(bool(file.Rewrite(*tables)), "the first rewrite succeeds");
    const std::string once = ReadFile(ListPath());
    Check(std::string_view(once).ends_with(rest), "the rewrite keeps the unread rest");

    Check(file.Load(*tables, ring, 197).Ok(), "the rewritten file loads");
    Check(tables->LastRow() == lastRow, "the rewritten file holds the same rows");
    Check(tables->UnreadRest() == rest, "the rewritten file stops where the original did");
    Check(bool(file.Rewrite(*tables)), "the second rewrite succeeds");
    Check(ReadFile(ListPath()) == once, "rewriting what was loaded is idempotent");
    return 0;
}
