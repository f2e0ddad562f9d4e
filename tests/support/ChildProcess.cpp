#include "ChildProcess.h"

#ifdef _WIN32
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include "store/Utf8Path.h"

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// One argument as the C library of the child splits the command line again.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += ch;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& arguments) {
    std::wstring line = Quoted(program.native());
    for (const std::string& argument : arguments)
        line += L" " + Quoted(Utf8Path::ToPath(argument).native());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_pid = static_cast<long>(process.dwProcessId);
}

ChildProcess::~ChildProcess() {
    Wait();
    if (m_process != nullptr) CloseHandle(m_process);
}

int ChildProcess::Wait() {
    if (m_waited || !Started()) return m_exit;
    m_waited = true;
    DWORD code = 0;
    if (WaitForSingleObject(m_process, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeProcess(m_process, &code))
        m_exit = static_cast<int>(code);
    return m_exit;
}

fs::path ChildProcess::Beside(const std::string& name) {
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    return fs::path(self).parent_path() / Utf8Path::ToPath(name + ".exe");
}

std::vector<std::string> ChildProcess::Arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.push_back(Utf8Path::ToText(fs::path(wide[i])));
        LocalFree(wide);
    }
    return arguments;
}

#else

extern char** environ;

ChildProcess::ChildProcess(const fs::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {program.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
        m_pid = pid;
}

ChildProcess::~ChildProcess() {
    Wait();
}

int ChildProcess::Wait() {
    if (m_waited || !Started()) return m_exit;
    m_waited = true;
    int status = 0;
    if (::waitpid(static_cast<pid_t>(m_pid), &status, 0) == m_pid && WIFEXITED(status))
        m_exit = WEXITSTATUS(status);
    return m_exit;
}

fs::path ChildProcess::Beside(const std::string& name) {
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
}

std::vector<std::string> ChildProcess::Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

#endif
