/*
 * Connects handlers to the debugging tool that calls them, in memory or over a socket. The
 * recording service keeps handlers and events in its own containers and turns what a handler
 * throws into an error answer. The process-wide default is a socket service where that is compiled
 * in and can be built, else a null one.
 */
#include "pellik/debugger_service.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "inspector/debug_socket_service.h"
#include "pellik/notice_sink.h"

namespace pellik {

std::string errorAnswer(const std::string& message) {
    // The replace handler keeps dump from throwing on bytes that are not UTF-8, which a method
    // name or an exception's text may contain.
    return nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void RecordingDebuggerService::registerExtension(const std::string& method, Extension extension) {
    extensions_[method] = std::move(extension);
    // A second registration replaces the handler but still counts, so a duplicate shows up as 2.
    ++registrations_[method];
}

void RecordingDebuggerService::postEvent(const std::string& kind, const std::string& data) {
    events_.push_back(Event{kind, data});
}

std::string RecordingDebuggerService::call(const std::string& method, const std::optional<std::string>& args) const {
    const auto it = extensions_.find(method);
    if (it == extensions_.end()) return errorAnswer("Unknown method: " + method);
    try {
        return it->second(args);
    } catch (const std::exception& e) {
        return errorAnswer(e.what());
    } catch (...) {
        return errorAnswer("The request failed.");
    }
}

std::unique_ptr<DebuggerService> makeDebuggerService() {
#ifdef QV_INSPECTOR_SOCKET
    try {
        return std::make_unique<DebugSocketService>(DebugSocketService::defaultPath());
    } catch (const std::exception& e) {
        standardOutputNotices().notice(std::string("The storage inspector is not available: ") + e.what());
    }
#endif
    return std::make_unique<NullDebuggerService>();
}

DebuggerService& defaultDebuggerService() {
    // Built on the first call; the language runs this initialisation once even when several
    // threads arrive together.
    static const std::unique_ptr<DebuggerService> service = makeDebuggerService();
    return *service;
}

}  // namespace pellik
