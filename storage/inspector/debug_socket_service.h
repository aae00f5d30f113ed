#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "pellik/debugger_service.h"

namespace pellik {

// A debugger service for Debug builds: a Unix socket that only the user can
// reach, speaking JSON lines. Never a network port: what passes through it
// is the decrypted history.
//
// Protocol, one JSON object a line, UTF-8, '\n' ending each line:
//   request   {"method": "ext.pellik_ce.getBoxFrames", "args": "{\"name\":\"x\"}"}
//             "args" is optional; it is the JSON text of the arguments (an
//             object or list given in its place is taken as its text). An
//             optional "id" is copied into the answer.
//   answer    one line per request, in request order: the extension's
//             answer ({"result": ...} or {"error": message}).
//   event     {"event": kind, "data": {...}}, pushed to every client.
// A line that is not such a request is answered {"error": message}; a line
// longer than kMaxLineBytes closes the connection.
//
// The socket lives in a folder that must belong to the user and be closed
// to everybody else (mode 0700, as $XDG_RUNTIME_DIR is); the socket itself
// is made mode 0600, and a peer of another user is turned away. A socket
// left behind by a process that is gone is replaced; one that still answers
// belongs to another instance and is left alone (the constructor fails).
//
// The service never runs on a thread of its own: pollDescriptor() becomes
// readable when there is work and the owner's event loop calls pump() on the
// engine's thread, so extensions only ever run there.
class DebugSocketService final : public DebuggerService {
public:
    static constexpr std::size_t kMaxLineBytes = 1 << 20;
    static constexpr std::size_t kMaxClients = 8;
    // A client that reads nothing while this much waits for it is dropped.
    static constexpr std::size_t kMaxPendingBytes = 64u << 20;

    // $XDG_RUNTIME_DIR/quorvane-inspector.sock. StorageError when
    // XDG_RUNTIME_DIR is not set.
    static std::string defaultPath();

    // Listens at `socketPath`. StorageError when the folder is not safe, the
    // path is too long for a socket, another instance listens there, or the
    // socket cannot be made.
    explicit DebugSocketService(std::string socketPath);
    // Closes every connection and removes the socket file.
    ~DebugSocketService() override;
    DebugSocketService(const DebugSocketService&) = delete;
    DebugSocketService& operator=(const DebugSocketService&) = delete;

    void registerExtension(const std::string& method, Extension extension) override;
    void postEvent(const std::string& kind, const std::string& data) override;
    int pollDescriptor() const override { return epoll_; }
    void pump(int timeoutMs = 0) override;

    const std::string& path() const { return path_; }
    std::size_t clientCount() const { return clients_.size(); }

private:
    struct Client {
        std::string in;
        std::string out;
        bool wantsWrite = false;
    };

    void accept();
    void readFrom(int fd);
    void flush(int fd);
    void drop(int fd);
    void queue(int fd, std::string line);
    std::string answer(const std::string& line);

    std::string path_;
    int listener_ = -1;
    int epoll_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::map<int, Client> clients_;
    std::map<std::string, Extension> extensions_;
};

}  // namespace pellik
