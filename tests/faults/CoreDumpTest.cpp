// A crash of the program writes no core file: the core would hold the
// deciphered list and the master password. The real program is started with
// core dumps allowed, in a scratch directory, and sent SIGSEGV.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class ScratchDir {
public:
    ScratchDir() {
        std::string name = (fs::temp_directory_path() / "riegelkammer-core-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_path = name;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string CorePattern() {
    return FirstLine("/proc/sys/kernel/core_pattern");
}

// Names in directory that look like core files ("core", "core.1234", ...).
std::string CoreFilesIn(const fs::path& directory) {
    std::string found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("core")) found += name + " ";
    }
    return found;
}

// The soft core size limit of a running process, from /proc; -1 when unknown.
long long CoreLimitOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("Max core file size")) continue;
        std::istringstream fields(line.substr(std::string("Max core file size").size()));
        std::string soft;
        fields >> soft;
        if (soft == "unlimited") return RLIM_INFINITY;
        try {
            return std::stoll(soft);
        } catch (...) {
            return -1;
        }
    }
    return -1;
}

// Starts argv in directory with core dumps unlimited; the child's pid, once
// it has replaced itself by argv[0] (before that, its limits are the test's).
pid_t StartWithCoreDumps(const fs::path& directory, const char* const* argv,
                         const fs::path& listDirectory) {
    int execed[2];
    if (::pipe2(execed, O_CLOEXEC) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(execed[0]);
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_CORE, &unlimited) != 0 || ::chdir(directory.c_str()) != 0)
            _exit(120);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("WinDir", listDirectory.c_str(), 1);
        // Under AddressSanitizer: let the signal take its default course, as
        // in a release build, so that the program's own setting is tested.
        ::setenv("ASAN_OPTIONS", "handle_segv=0:disable_coredump=0", 1);
        ::signal(SIGSEGV, SIG_DFL);
        ::execv(argv[0], const_cast<char* const*>(argv));
        _exit(121);
    }
    ::close(execed[1]);
    // The write end closes at the exec, or when the child ends without one.
    char ignored;
    while (child > 0 && ::read(execed[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::close(execed[0]);
    return child;
}

// Waits for the child to end, at most timeout; false if it did not.
bool WaitFor(pid_t child, int& status, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

}  // namespace

TEST(CoreDump, ACrashOfTheProgramWritesNoCore) {
    // First a shell killed the same way shows that this machine writes core
    // dumps at all; where it does not, no core proves nothing.
    const std::string pattern = CorePattern();
    {
        ScratchDir control;
        const char* const shell[] = {"/bin/sh", "-c", "kill -SEGV $$", nullptr};
        pid_t child = StartWithCoreDumps(control.Path(), shell, control.Path());
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_TRUE(WaitFor(child, status, std::chrono::seconds(20)));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the shell was not ended by its signal";
        if (!WCOREDUMP(status)) {
            GTEST_SKIP() << "this machine writes no core dump even for a shell (core_pattern \""
                         << pattern << "\"), so the program's lack of one proves nothing";
        }
        if (!pattern.starts_with("|")) {
            std::cout << "control: a shell left " << CoreFilesIn(control.Path())
                      << "(core_pattern \"" << pattern << "\")\n";
        } else {
            std::cout << "control: core_pattern pipes to a handler (\"" << pattern
                      << "\"); the kernel's report of a dump decides, not a file\n";
        }
    }

    ScratchDir scratch;
    const char* const program[] = {RIEGELKAMMER_PROGRAM, nullptr};
    pid_t child = StartWithCoreDumps(scratch.Path(), program, scratch.Path());
    ASSERT_GT(child, 0);
    // The program sets its limit to 0 as the last step of switching dumps
    // off; until then a signal would test nothing. Today's code that never
    // does is sent the signal after the wait, and fails below.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    long long limit = -1;
    while (std::chrono::steady_clock::now() < end) {
        limit = CoreLimitOf(child);
        if (limit == 0) break;
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program ended by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(limit, 0) << "the program did not set its core size limit to 0";
    ASSERT_EQ(::kill(child, SIGSEGV), 0);
    int status = 0;
    ASSERT_TRUE(WaitFor(child, status, std::chrono::seconds(20)))
        << "the program did not end on SIGSEGV";
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_FALSE(WCOREDUMP(status)) << "the kernel reports a core dump of the program";
    EXPECT_EQ(CoreFilesIn(scratch.Path()), "") << "core files in the working directory";
}
