// The local socket under the second start's request, as the system gives
// it: one line there and one back, nobody listening once the server is
// gone, and a socket file left behind taken over.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "platform/LocalSocket.h"

namespace fs = std::filesystem;
namespace local = platform::LocalSocket;

namespace {

// Long enough for any machine to be ready, never waited for in full when
// the code is right.
constexpr int PatienceMs = 10000;

class Socket {
public:
    explicit Socket(local::Handle handle = local::NoSocket) : m_handle(handle) {}
    ~Socket() { local::Close(m_handle); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    local::Handle get() const { return m_handle; }
    void reset(local::Handle handle) {
        local::Close(m_handle);
        m_handle = handle;
    }

private:
    local::Handle m_handle;
};

class LocalSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        // Windows has them from Windows 10 version 1803 on; Wine 8 has none.
        if (!local::Available(reason))
            GTEST_SKIP() << "this system has no AF_UNIX sockets: " << reason;
    }

    // The connection waiting at listener, once it has come.
    local::Handle AcceptOne(local::Handle listener) {
        EXPECT_TRUE(local::WaitUntil(listener, local::Ready::ToRead, PatienceMs));
        local::Handle accepted = local::NoSocket;
        EXPECT_EQ(local::Accept(listener, accepted), local::Accepted::One);
        return accepted;
    }

    // Everything that has come on handle until line ends with a line break
    // or the connection closes.
    std::string ReceiveLine(local::Handle handle) {
        std::string line;
        while (line.empty() || line.back() != '\n') {
            if (!local::WaitUntil(handle, local::Ready::ToRead, PatienceMs)) break;
            char buffer[64];
            const std::ptrdiff_t got = local::Receive(handle, buffer, sizeof buffer);
            if (got == 0 || got == local::Broken) break;
            if (got > 0) line.append(buffer, std::size_t(got));
        }
        return line;
    }

    TempDir m_dir;
    const fs::path m_path = m_dir / "s.socket";
};

TEST_F(LocalSocketTest, OneLineThereAndOneBack) {
    std::string reason;
    Socket listener(local::Listen(m_path, reason));
    ASSERT_NE(listener.get(), local::NoSocket) << reason;
    EXPECT_TRUE(fs::exists(fs::symlink_status(m_path)));
    local::Handle none = local::NoSocket;
    EXPECT_EQ(local::Accept(listener.get(), none), local::Accepted::NoneWaiting);

    Socket asker(local::Connect(m_path, PatienceMs));
    ASSERT_NE(asker.get(), local::NoSocket);
    EXPECT_TRUE(local::PeerIsThisUser(asker.get()));
    Socket served(AcceptOne(listener.get()));
    ASSERT_NE(served.get(), local::NoSocket);
    EXPECT_TRUE(local::PeerIsThisUser(served.get()));
    char byte = 0;
    EXPECT_EQ(local::Receive(served.get(), &byte, 1), local::WouldBlock);  // nothing sent yet

    EXPECT_EQ(local::Send(asker.get(), "raise\n", 6), 6);
    EXPECT_EQ(ReceiveLine(served.get()), "raise\n");
    EXPECT_EQ(local::Send(served.get(), "ok\n", 3), 3);
    EXPECT_EQ(ReceiveLine(asker.get()), "ok\n");

    // Closed by the server: the asker reads the end of the stream.
    served.reset(local::NoSocket);
    ASSERT_TRUE(local::WaitUntil(asker.get(), local::Ready::ToRead, PatienceMs));
    EXPECT_EQ(local::Receive(asker.get(), &byte, 1), 0);
}

TEST_F(LocalSocketTest, NobodyListensOnceTheServerIsGone) {
    EXPECT_EQ(local::Connect(m_path, PatienceMs), local::NoSocket);  // never was one
    std::string reason;
    Socket listener(local::Listen(m_path, reason));
    ASSERT_NE(listener.get(), local::NoSocket) << reason;
    listener.reset(local::NoSocket);
    local::Remove(m_path);
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_path)));
    EXPECT_EQ(local::Connect(m_path, PatienceMs), local::NoSocket);
}

TEST_F(LocalSocketTest, TakesOverALeftSocketFile) {
    // What a killed server leaves: the socket file, nobody listening.
    std::string reason;
    Socket left(local::Listen(m_path, reason));
    ASSERT_NE(left.get(), local::NoSocket) << reason;
    left.reset(local::NoSocket);
    ASSERT_TRUE(fs::exists(fs::symlink_status(m_path)));
    EXPECT_EQ(local::Connect(m_path, PatienceMs), local::NoSocket);

    Socket listener(local::Listen(m_path, reason));
    ASSERT_NE(listener.get(), local::NoSocket) << reason;
    Socket asker(local::Connect(m_path, PatienceMs));
    EXPECT_NE(asker.get(), local::NoSocket);
}

TEST_F(LocalSocketTest, PathTooLongForAnAddress) {
    const fs::path longest = m_dir / std::string(200, 'x');
    EXPECT_FALSE(local::Fits(longest));
    EXPECT_TRUE(local::Fits(m_path));
    std::string reason;
    EXPECT_EQ(local::Listen(longest, reason), local::NoSocket);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(local::Connect(longest, PatienceMs), local::NoSocket);
}

}  // namespace
