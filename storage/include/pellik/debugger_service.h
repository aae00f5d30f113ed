#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellik {

// The platform's debugger service, as the storage engine's inspector sees
// it: named service extensions that a debugging tool can call, and events
// posted to whatever tool is attached. Everything that passes through it is
// JSON text.
//
// What is exposed here is the decrypted contents of every open box, so a
// service must never reach beyond the user's own session (no network port)
// and must never log what passes through it.
//
// Services are single-threaded: registerExtension and postEvent are called
// on the engine's thread, and extensions run on it too.
class DebuggerService {
public:
    // Answers one request. `args` is the request's "args" parameter when it
    // has one. Returns the JSON text of the answer. An extension should not
    // throw; a service that meets one that does answers {"error": message}.
    using Extension = std::function<std::string(const std::optional<std::string>& args)>;

    virtual ~DebuggerService() = default;

    // Makes `method` callable. Registering a name again replaces its handler.
    virtual void registerExtension(const std::string& method, Extension extension) = 0;
    // Hands one event to the attached tools. `data` is the JSON text of an
    // object.
    virtual void postEvent(const std::string& kind, const std::string& data) = 0;

    // For services that talk to a tool outside the process: a descriptor
    // that becomes readable when pump() has work, or -1 when there is none.
    // The owner's event loop watches it and calls pump() on the engine's
    // thread, so that extensions never run anywhere else.
    virtual int pollDescriptor() const { return -1; }
    // Serves whatever is ready, waiting at most `timeoutMs` for it.
    virtual void pump(int timeoutMs = 0) { (void)timeoutMs; }
};

// A build without a debugger: extensions are accepted and never called,
// events go nowhere.
class NullDebuggerService final : public DebuggerService {
public:
    void registerExtension(const std::string&, Extension) override {}
    void postEvent(const std::string&, const std::string&) override {}
};

// Keeps what it is given, for tests: the registered extensions, which call()
// runs as a tool would, and every posted event in order.
class RecordingDebuggerService final : public DebuggerService {
public:
    struct Event {
        std::string kind;
        std::string data;  // JSON text
    };

    void registerExtension(const std::string& method, Extension extension) override;
    void postEvent(const std::string& kind, const std::string& data) override;

    // The registered method names, sorted, and how often each was
    // registered.
    const std::map<std::string, int>& registrations() const { return registrations_; }
    // Runs `method` as a request with `args` would. An unknown method or a
    // throwing extension is answered with {"error": message}.
    std::string call(const std::string& method, const std::optional<std::string>& args = std::nullopt) const;

    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

private:
    std::map<std::string, Extension> extensions_;
    std::map<std::string, int> registrations_;
    std::vector<Event> events_;
};

// The JSON text {"error": message}, the answer to a request that failed.
std::string errorAnswer(const std::string& message);

// The service this build uses. Builds made with QV_INSPECTOR_SOCKET (by
// default the Debug builds) serve a Unix socket in $XDG_RUNTIME_DIR (see
// DebugSocketService); when it cannot be set up safely they print a notice
// and fall back to doing nothing. Every other build does nothing.
std::unique_ptr<DebuggerService> makeDebuggerService();

// The process's service, made by makeDebuggerService on first use. The
// application's engine (pellik()) uses it.
DebuggerService& defaultDebuggerService();

}  // namespace pellik
