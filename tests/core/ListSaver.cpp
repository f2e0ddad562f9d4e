// Saves entries into a list, one save each, as a window of its own would,
// for the tests of processes saving side by side:
//
//   list_saver LIST PREFIX COUNT REPORT
//
// saves PREFIX0, PREFIX1, ... and writes the names saved to REPORT, one a
// line. Exits with 0 when every save got through, 1 when one failed (the
// reasons on stderr), 2 for wrong arguments.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CoreTestSupport.h"
#include "store/ListFile.h"
#include "store/PendingChange.h"
#include "store/Utf8Path.h"

namespace {

constexpr int Key = 197;

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = ChildProcess::Arguments(argc, argv);
    if (arguments.size() != 4) {
        std::cerr << "list_saver LIST PREFIX COUNT REPORT\n";
        return 2;
    }
    const std::string& prefix = arguments[1];
    const int count = std::atoi(arguments[2].c_str());
    ListFile file(Utf8Path::ToPath(arguments[0]));
    EntryTables tables;
    const ListFile::LoadResult loaded = file.Load(tables, testsupport::Ring(), Key);
    if (!loaded.Ok()) {
        std::cerr << "load: " << loaded.reason << '\n';
        return 1;
    }
    // Binary: a line ends with LF alone on Windows too.
    std::ofstream report(Utf8Path::ToPath(arguments[3]), std::ios::binary);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = testsupport::Numbered(prefix.c_str(), i);
        std::vector<PendingChange> pending;
        pending.push_back(PendingChange::Save(
            name, name, name, testsupport::TypedBuffers(name, name, name, Key), Key));
        const ListFile::RewriteResult result =
            file.Apply(tables, pending, testsupport::Ring(), Key);
        if (result.ok) {
            report << name << '\n';
        } else {
            std::cerr << name << ": " << result.reason << '\n';
            ++failures;
        }
    }
    return failures == 0 && report.good() ? 0 : 1;
}
