/*
 * Serves debugger requests and pushes events over a Unix stream socket, driven by one epoll
 * descriptor and the owner's calls to pump. Bytes go from readFrom, which cuts them into lines, to
 * answer, which runs the registered extension, then through queue into the client's out buffer and
 * by flush to the kernel; postEvent joins that path at queue. Descriptors are the keys of
 * clients_, and a failed write can drop a client in the middle of other work, so code that has
 * queued something looks the descriptor up again. No lock guards this state, so the calls belong
 * on one thread.
 */
#include "inspector/debug_socket_service.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "pellik/storage_error.h"

namespace pellik {

namespace {

using nlohmann::json;

// Invalid UTF-8 is replaced instead of throwing, so a bad byte in a value does not turn an answer
// or event into an exception.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // "a.sock" gives ".", "/run/a.sock" gives "/run", and "/a.sock" gives "/", where cutting at
    // the slash would leave nothing.
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder must be the user's own and closed to everybody else: anyone
// who could enter it could reach the socket, or swap it for their own.
void checkFolder(const std::string& folder) {
    struct stat st;
    // lstat does not follow links, so a symbolic link to a good folder fails S_ISDIR. The mask 077
    // picks the group and other bits: 0700 leaves 0, while 0755 leaves 055 and is refused.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        throw StorageError("The inspector socket needs a folder that belongs to this user with mode 0700: " + folder +
                           ".");
    }
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The closing zero byte must fit too, hence >=: with the 108 bytes Linux gives sun_path, 107
    // characters is the longest path.
    if (path.size() >= sizeof(address.sun_path)) {
        throw StorageError("The inspector socket path is too long: " + path + ".");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A socket file already at `path`: a leftover of a process that is gone is
// removed; a live one, or anything that is not our socket, is left alone.
void clearLeftover(const std::string& path, const sockaddr_un& address) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        throw StorageError("Something other than an inspector socket is in the way: " + path + ".");
    }
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) throw StorageError(std::string("Cannot make a socket: ") + std::strerror(errno) + ".");
    // A socket file without a listener gives ECONNREFUSED, the one outcome that lets the file be
    // unlinked below.
    const bool live = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(probe);
    if (live) throw StorageError("Another instance serves the inspector at " + path + ".");
    if (error != ECONNREFUSED) {
        throw StorageError("Cannot tell whether the inspector socket " + path + " is in use: " + std::strerror(error) +
                           ".");
    }
    ::unlink(path.c_str());
}

}  // namespace

std::string DebugSocketService::defaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Unset, empty and relative values are refused alike, since the first character must be a
    // slash.
    if (runtime == nullptr || *runtime != '/') throw StorageError("XDG_RUNTIME_DIR is not set.");
    return std::string(runtime) + "/quorvane-inspector.sock";
}

// Leftovers must go before bind, which fails while any file stands at the path. A throw from here
// skips the destructor, so each failing step after bind unlinks the socket and closes the
// descriptors itself.
DebugSocketService::DebugSocketService(std::string socketPath) : path_(std::move(socketPath)) {
    checkFolder(folderOf(path_));
    const sockaddr_un address = addressOf(path_);
    clearLeftover(path_, address);

    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw StorageError(std::string("Cannot make a socket: ") + std::strerror(errno) + ".");
    auto fail = [&](const std::string& what) {
        const std::string reason = std::strerror(errno);
        ::close(listener_);
        listener_ = -1;
        if (epoll_ >= 0) ::close(epoll_);
        epoll_ = -1;
        throw StorageError(what + path_ + ": " + reason + ".");
    };
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        fail("Cannot make the inspector socket ");
    }
    struct stat st;
    // The folder is closed to others, so the moment between bind and chmod
    // shows the socket to nobody.
    if (::chmod(path_.c_str(), 0600) != 0 || ::lstat(path_.c_str(), &st) != 0) {
        ::unlink(path_.c_str());
        fail("Cannot restrict the inspector socket ");
    }
    // Identifies the file this instance made, so that the destructor can tell it from a later one
    // at the same path.
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (::listen(listener_, static_cast<int>(kMaxClients)) != 0) {
        ::unlink(path_.c_str());
        fail("Cannot listen on the inspector socket ");
    }
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    if (epoll_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event) != 0) {
        ::unlink(path_.c_str());
        fail("Cannot watch the inspector socket ");
    }
}

DebugSocketService::~DebugSocketService() {
    for (const auto& [fd, client] : clients_) ::close(fd);
    clients_.clear();
    if (listener_ >= 0) ::close(listener_);
    if (epoll_ >= 0) ::close(epoll_);
    // Only our own socket: another instance may have replaced it since.
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
        ::unlink(path_.c_str());
    }
}

// A second registration under the same name replaces the first.
void DebugSocketService::registerExtension(const std::string& method, Extension extension) {
    extensions_[method] = std::move(extension);
}

void DebugSocketService::postEvent(const std::string& kind, const std::string& data) {
    json parsed = json::parse(data, nullptr, false);
    // Data that is not JSON goes out as null rather than holding back the event.
    if (parsed.is_discarded()) parsed = nullptr;
    const std::string line = dump(json{{"event", kind}, {"data", std::move(parsed)}});
    // queue may erase a client from clients_, which would break a loop over the map itself, hence
    // the copied descriptors.
    std::vector<int> fds;
    for (const auto& [fd, client] : clients_) fds.push_back(fd);
    for (int fd : fds) queue(fd, line);
}

void DebugSocketService::pump(int timeoutMs) {
    epoll_event events[16];
    // Only the first round waits for timeoutMs; later ones take what is already there. The cap on
    // rounds returns control to the owner's loop even when new events keep arriving.
    for (int round = 0; round < 16; ++round) {
        const int n = ::epoll_wait(epoll_, events, 16, round == 0 ? timeoutMs : 0);
        if (n <= 0) return;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener_) {
                accept();
                continue;
            }
            // An earlier event in this batch may have dropped this client, for example through an
            // extension that posted to all of them.
            if (clients_.count(fd) == 0) continue;
            if (events[i].events & EPOLLOUT) flush(fd);
            // Looked up again because flush drops the client on a write error. Hang-ups go to
            // readFrom too, where recv hands over the remaining bytes before reporting the end.
            if (clients_.count(fd) != 0 && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR | EPOLLRDHUP))) {
                readFrom(fd);
            }
        }
    }
}

void DebugSocketService::accept() {
    // Runs until accept4 fails, normally because the queue is empty. A refused peer is closed and
    // the next one tried; with kMaxClients at 8, a ninth client is refused this way.
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        ucred peer{};
        socklen_t length = sizeof(peer);
        const bool ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = fd;
        if (!ours || clients_.size() >= kMaxClients || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
            ::close(fd);
            continue;
        }
        clients_.emplace(fd, Client{});
    }
}

// Reads first and answers afterwards: the lines are moved out of client.in before an extension
// runs, because answering can erase the client and leave the reference dangling. ended delays the
// drop, so requests sent just before the peer closed are still run.
void DebugSocketService::readFrom(int fd) {
    bool ended = false;
    std::vector<std::string> lines;
    {
        Client& client = clients_.at(fd);
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n > 0) {
                client.in.append(buffer, static_cast<std::size_t>(n));
                // Stops a line without an end from growing the buffer for as long as the peer
                // keeps sending.
                if (client.in.size() > kMaxLineBytes && client.in.find('\n') == std::string::npos) break;
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) ended = true;
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        std::size_t start = 0;
        for (std::size_t end; (end = client.in.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = client.in.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // start is not moved past the oversized line, so it stays in the buffer and the size
            // test after the loop catches it just like an unfinished tail.
            if (line.size() > kMaxLineBytes) {
                ended = true;
                break;
            }
            if (!line.empty()) lines.push_back(std::move(line));
        }
        client.in.erase(0, start);
        if (client.in.size() > kMaxLineBytes) {
            // Complete requests read ahead of the oversized line in this pass are discarded too;
            // the client gets just the one error.
            lines.clear();
            ended = true;
            queue(fd, errorAnswer("A request line is longer than " + std::to_string(kMaxLineBytes) + " bytes."));
        }
    }
    for (const auto& line : lines) {
        // An extension may post events, and a write may drop the client.
        if (clients_.count(fd) == 0) return;
        queue(fd, answer(line));
    }
    if (ended && clients_.count(fd) != 0) drop(fd);
}

std::string DebugSocketService::answer(const std::string& line) {
    const json request = json::parse(line, nullptr, false);
    if (request.is_discarded() || !request.is_object() || !request.contains("method") ||
        !request["method"].is_string()) {
        return errorAnswer("A request is a JSON object with the \"method\" to call.");
    }
    const std::string method = request["method"].get<std::string>();
    // Absent and null args both reach the extension as nullopt.
    std::optional<std::string> args;
    if (request.contains("args") && !request["args"].is_null()) {
        args = request["args"].is_string() ? request["args"].get<std::string>() : dump(request["args"]);
    }
    std::string text;
    const auto it = extensions_.find(method);
    if (it == extensions_.end()) {
        text = errorAnswer("Unknown method: " + method);
    } else {
        // An exception becomes the answer, so a failing extension neither leaves the client
        // waiting nor unwinds through pump.
        try {
            text = it->second(args);
        } catch (const std::exception& e) {
            text = errorAnswer(e.what());
        } catch (...) {
            text = errorAnswer("The request failed.");
        }
    }
    // Without an id the text is passed on unparsed. With one it must be a JSON object to take the
    // field; anything else is replaced by an error, which then carries the id.
    if (!request.contains("id")) return text;
    json answered = json::parse(text, nullptr, false);
    if (answered.is_discarded() || !answered.is_object()) {
        answered = json{{"error", "The extension did not answer with a JSON object."}};
    }
    answered["id"] = request["id"];
    return dump(answered);
}

void DebugSocketService::queue(int fd, std::string line) {
    const auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    line.push_back('\n');
    it->second.out += line;
    if (it->second.out.size() > kMaxPendingBytes) {
        drop(fd);
        return;
    }
    flush(fd);
}

void DebugSocketService::flush(int fd) {
    const auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Client& client = it->second;
    std::size_t sent = 0;
    while (sent < client.out.size()) {
        const ssize_t n = ::send(fd, client.out.data() + sent, client.out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The kernel buffer is full, so the rest stays in out until EPOLLOUT. Other failures drop
        // the client, which ends the life of the reference, hence the immediate return.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        drop(fd);
        return;
    }
    client.out.erase(0, sent);
    const bool wantsWrite = !client.out.empty();
    // EPOLLOUT is asked for only while output waits. An idle socket is usually writable, so
    // watching for it all the time would keep epoll_ ready and make the owner's loop spin.
    if (wantsWrite != client.wantsWrite) {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | (wantsWrite ? EPOLLOUT : 0u);
        event.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
        client.wantsWrite = wantsWrite;
    }
}

void DebugSocketService::drop(int fd) {
    const auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    // The entry must go together with the descriptor: the kernel may give the same number to the
    // next connection, and emplace in accept would not replace an old entry.
    clients_.erase(it);
}

}  // namespace pellik
