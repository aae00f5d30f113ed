/*
 * Runs the socket service against real Unix sockets and checks the protocol, the folder rules and
 * the treatment of files already at the path. Client and service normally share one thread:
 * Client::line pumps the service between short polls of its own socket, so requests are answered
 * while a test waits for a line. The exception is a write too large for the socket buffer, which a
 * second thread sends while the main one pumps.
 */
#include "inspector/debug_socket_service.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "inspector/inspector.h"
#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/recording_notices.h"
#include "value_codec.h"

namespace pellik {
namespace {

using namespace pellik::testing;
using nlohmann::json;
namespace fs = std::filesystem;

// Waits are bounded only so that a broken service fails the test instead of
// hanging it; nothing here is timed.
constexpr auto kPatience = std::chrono::seconds(10);

// A tool on the other end of the socket: a real client in this process,
// served by pumping the service in between.
class Client {
public:
    explicit Client(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // connect succeeds once the connection is in the listener's queue, before the service
        // accepts it, so connected() says nothing about clientCount().
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    // Blocks while the socket buffer is full, so a larger text needs the service pumped meanwhile
    // from another thread. An error ends it quietly, as the service may close the connection
    // during a write.
    void send(const std::string& text) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    // The next line, pumping `service` until it comes; nullopt when the
    // connection ends first.
    std::optional<std::string> line(DebuggerService& service) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            // The buffer is searched first because one recv can bring several lines; what follows
            // the newline is kept for the next call.
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            service.pump(10);
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char chunk[4096];
                const ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
                // A reset counts as the end just like an orderly close.
                if (n <= 0) return std::nullopt;
                buffer_.append(chunk, static_cast<std::size_t>(n));
            }
        }
        ADD_FAILURE() << "no line from the inspector socket";
        return std::nullopt;
    }
    json message(DebuggerService& service) {
        const auto text = line(service);
        // A connection that ended gives a null value, which then fails the caller's comparison.
        return text ? json::parse(*text) : json();
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

// Pumps until the service holds exactly n connections. A failed assertion ends only this helper;
// the calling test goes on.
void waitForClients(DebugSocketService& service, std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (service.clientCount() != n && std::chrono::steady_clock::now() < deadline) service.pump(10);
    ASSERT_EQ(service.clientCount(), n);
}

TEST(DebugSocketService, ServesOneRequestAndOneEventEndToEnd) {
    TestFolder folder;
    // Declared before the engine, so it outlives the engine it is given to.
    DebugSocketService service(DebugSocketService::defaultPath());
    RecordingNotices notices;
    Pellik engine(FileEnv::posix(), notices);
    engine.init(folder.root());
    engine.setDebuggerService(service);

    struct stat st;
    ASSERT_EQ(::lstat(service.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask cuts off the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string secret = "correct horse battery staple";
    notices.take();
    Client tool(service.path());
    ASSERT_TRUE(tool.connected());
    // Events go only to accepted clients, so without this wait the one for openBox could be posted
    // before the service knows the tool.
    waitForClients(service, 1);

    auto box = engine.openBox("History_Enc");
    // The box was opened as History_Enc, and the event is expected to carry the name in lower
    // case.
    EXPECT_EQ(tool.message(service), (json{{"event", kBoxRegisteredEvent}, {"data", {{"name", "history_enc"}}}}));

    tool.send(json{{"method", kListBoxesExtension}, {"id", 1}}.dump() + "\n");
    EXPECT_EQ(tool.message(service), (json{{"result", {"history_enc"}}, {"id", 1}}));

    box->put(7, secret);
    const json change = tool.message(service);
    EXPECT_EQ(change["event"], kBoxEventEvent);
    EXPECT_EQ(change["data"]["box"], "history_enc");
    EXPECT_EQ(change["data"]["frame"]["key"], 7);
    // The event carries the value in the inspector's encoding, so the expected text is built with
    // the same encoder.
    EXPECT_EQ(change["data"]["frame"]["value"], json(encodeValueForInspector(Value(secret), &engine)));

    // Args as the JSON text of the arguments, two requests in one write.
    const std::string args = json{{"name", "history_enc"}, {"key", 7}}.dump();
    // Neither request has an id, so the answers are told apart by order alone. One line ends in \n
    // and the other in \r\n; both endings must work.
    tool.send(json{{"method", kLoadValueExtension}, {"args", args}}.dump() + "\n" +
              json{{"method", kGetBoxFramesExtension}, {"args", R"({"name": "history_enc"})"}}.dump() + "\r\n");
    EXPECT_EQ(tool.message(service)["result"], json(encodeValueForInspector(Value(secret), &engine)));
    EXPECT_EQ(tool.message(service)["result"][0]["key"], 7);

    box->close();
    EXPECT_EQ(tool.message(service), (json{{"event", kBoxUnregisteredEvent}, {"data", {{"name", "history_enc"}}}}));
    const std::string out = notices.take();
    // One word of the stored value is enough to show that it reached the notices.
    EXPECT_EQ(out.find("horse"), std::string::npos) << out;
}

TEST(DebugSocketService, BadRequestsAreAnsweredAndTheServiceGoesOn) {
    DebugSocketService service(DebugSocketService::defaultPath());
    service.registerExtension("ext.test.fails", [](const std::optional<std::string>&) -> std::string {
        throw std::runtime_error("handler broke");
    });
    // Returns the args text as a JSON string, which shows exactly what the service passed on;
    // nullopt comes back as null.
    service.registerExtension("ext.test.echo", [](const std::optional<std::string>& args) {
        return json{{"result", args ? json(*args) : json()}}.dump();
    });
    Client tool(service.path());
    ASSERT_TRUE(tool.connected());

    struct Case {
        const char* what;
        std::string line;
        json answer;
    };
    // The cases share one connection, so each also shows that the request before it left the
    // connection open. Args given as {"a": 1} come back as {"a":1}, without the space, because the
    // service parses and dumps them.
    const std::vector<Case> cases = {
        {"not JSON", "{\"method\": ", {{"error", "A request is a JSON object with the \"method\" to call."}}},
        {"not an object", "[1, 2]", {{"error", "A request is a JSON object with the \"method\" to call."}}},
        {"method not a text",
         R"({"method": 5})",
         {{"error", "A request is a JSON object with the \"method\" to call."}}},
        {"unknown method", R"({"method": "ext.none"})", {{"error", "Unknown method: ext.none"}}},
        {"throwing handler", R"({"method": "ext.test.fails", "id": "x"})", {{"error", "handler broke"}, {"id", "x"}}},
        {"args as an object", R"({"method": "ext.test.echo", "args": {"a": 1}})", {{"result", R"({"a":1})"}}},
        {"no args", R"({"method": "ext.test.echo"})", {{"result", nullptr}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tool.send(c.line + "\n");
        EXPECT_EQ(tool.message(service), c.answer);
    }

    // A line that never ends closes that connection, and only that one.
    Client other(service.path());
    ASSERT_TRUE(other.connected());
    waitForClients(service, 2);
    // Sends 1048576 + 4096 = 1052672 bytes without a newline, which passes the limit. The write
    // can block on a full socket buffer, so it has its own thread while message pumps on this one.
    std::thread flood([&] { tool.send(std::string(DebugSocketService::kMaxLineBytes + 4096, 'x')); });
    const json refusal = tool.message(service);
    // The thread can finish because closing the connection makes a send that is still waiting
    // fail.
    flood.join();
    EXPECT_EQ(refusal, (json{{"error", "A request line is longer than 1048576 bytes."}}));
    // nullopt without a recorded failure means the connection ended; running out of time would
    // also fail the test.
    EXPECT_EQ(tool.line(service), std::nullopt);
    // Args given as a string are handed on as they are, even when, as here, they are not JSON.
    other.send(R"({"method": "ext.test.echo", "args": "still here"})"
               "\n");
    EXPECT_EQ(other.message(service), (json{{"result", "still here"}}));
}

TEST(DebugSocketService, RefusesFoldersOthersCouldReach) {
    TestFolder folder;
    const fs::path root = folder.root();
    fs::create_directory(root / "private");
    // replace sets the exact mode, whatever the umask made of create_directory.
    fs::permissions(root / "private", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(root / "open");
    fs::permissions(root / "open",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace);
    // The folder behind the link would pass by itself, so a refusal shows that the link is not
    // followed.
    fs::create_directory_symlink(root / "private", root / "link");

    struct Case {
        const char* what;
        fs::path folder;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"mode 0700", root / "private", true},
        {"mode 0755", root / "open", false},
        {"a symbolic link to a private folder", root / "link", false},
        {"missing", root / "missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (c.folder / "inspector.sock").string();
        if (c.accepted) {
            // The service lives only for this statement and its destructor removes the socket. The
            // link case leads to the same folder, so a socket left here would fail its check for a
            // missing file.
            EXPECT_NO_THROW(DebugSocketService service(path));
        } else {
            EXPECT_THROW(DebugSocketService service(path), StorageError);
            // symlink_status reports a path in a missing folder as not found instead of throwing.
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        }
    }
}

TEST(DebugSocketService, ReplacesALeftoverSocketButNotALiveOne) {
    const std::string path = DebugSocketService::defaultPath();
    {
        // A socket file whose process is gone.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // bind creates the file and close leaves it behind. With nobody listening, the service's
        // probe gets ECONNREFUSED and may replace it.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    // Held by pointer so that the test can end the service before its scope does.
    auto first = std::make_unique<DebugSocketService>(path);
    // The probe needs only a place in the listener's queue, so first counts as live although
    // nothing pumps it.
    EXPECT_THROW(DebugSocketService second(path), StorageError);
    Client tool(path);
    // A new connection shows that the failed constructor left the live socket in place.
    EXPECT_TRUE(tool.connected());
    first.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

    // Anything else in the way is left alone.
    writeFile(path, bytesOf("not a socket"));
    // A regular file is refused before any probe; comparing its bytes shows it was neither removed
    // nor rewritten.
    EXPECT_THROW(DebugSocketService third(path), StorageError);
    EXPECT_EQ(readFile(path), bytesOf("not a socket"));
    // No service owns this file, so the test removes it; left there, it would stop the next
    // service at the default path.
    fs::remove(path);
}

}  // namespace
}  // namespace pellik
