#pragma once
// Another process of a test, started with posix_spawn or CreateProcess, so
// that a test of processes side by side runs on POSIX systems and on
// Windows alike. Arguments are UTF-8.

#include <filesystem>
#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~ChildProcess();  // waits for it, where nobody did
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    long Pid() const { return m_pid; }
    // Its exit code, once it has ended; -1 where it did not end by itself.
    int Wait();

    // A program built beside the running test (".exe" added on Windows).
    static std::filesystem::path Beside(const std::string& name);
    // The arguments such a program was started with, as UTF-8: on Windows
    // the C library's would be in the code page, which has no "ü" in some
    // places and no "ł" in most.
    static std::vector<std::string> Arguments(int argc, char** argv);

private:
    long m_pid = -1;
    void* m_process = nullptr;  // Windows: its handle
    bool m_waited = false;
    int m_exit = -1;
};
