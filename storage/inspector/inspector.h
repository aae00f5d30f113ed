#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "pellik/change_stream.h"
#include "pellik/key.h"
#include "pellik/value.h"

namespace pellik {

class AdapterRegistry;
class Box;
class DebuggerService;

// The extensions and events the inspector offers, under "ext.pellik_ce.".
inline constexpr const char* kListBoxesExtension = "ext.pellik_ce.listBoxes";
inline constexpr const char* kGetBoxFramesExtension = "ext.pellik_ce.getBoxFrames";
inline constexpr const char* kLoadValueExtension = "ext.pellik_ce.loadValue";
inline constexpr const char* kBoxRegisteredEvent = "ext.pellik_ce.boxRegistered";
inline constexpr const char* kBoxUnregisteredEvent = "ext.pellik_ce.boxUnregistered";
inline constexpr const char* kBoxEventEvent = "ext.pellik_ce.boxEvent";

// One record as a debugging tool sees it. `value` is the record's value in
// the inspector encoding (encodeValueForInspector).
struct InspectorFrame {
    Key key;
    Bytes value;
    bool lazy = false;  // the engine holds every value in memory
    bool deleted = false;

    // {"key": key, "value": bytes, "lazy": lazy, "deleted": deleted}, as JSON
    // text. An integer key is a JSON number, a string key a JSON string;
    // bytes are a JSON list of numbers 0..255, in order.
    std::string toJson() const;
};

// One change of a subscribed box: {"box": name, "frame": frame}.
struct InspectorBoxEvent {
    std::string box;
    InspectorFrame frame;

    std::string toJson() const;
};

// Shows the engine's open boxes to a debugging tool through a
// DebuggerService. Nothing in the program calls it; a tool does, through
// three extensions:
//   listBoxes     no args              -> {"result": [names]}; from then on
//                                          the changes of every listed box are
//                                          posted as boxEvent
//   getBoxFrames  {"name": box name}   -> {"result": [frame, ...]} in key
//                                          order; [] for a box not registered
//   loadValue     {"name", "key"}      -> {"result": bytes}; null for a box
//                                          not registered or a key it lacks
// A request that fails (args that are not JSON, a missing name, a value
// that cannot be encoded) is answered {"error": message}; nothing raised by
// a request reaches the service. Events: boxRegistered {"name"} when a box
// opens, boxUnregistered {"name"} when a registered box closes or is
// deleted.
//
// Record values go to the tool and nowhere else: the inspector never logs
// them, nor the requests and answers that carry them.
//
// Used on the engine's thread only. The service must outlive the inspector
// or be replaced before it goes; the extensions it keeps are harmless once
// the inspector is gone (they answer an error).
class Inspector {
public:
    Inspector(const AdapterRegistry& registry, DebuggerService& service);
    ~Inspector();
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    // Uses `service` from now on; the extensions are registered there when
    // a box is registered already, else with the first box.
    void setService(DebuggerService& service);

    // Called at the end of a successful open: does nothing when the name is
    // registered already; otherwise registers the extensions (once per
    // service), enters the box and posts boxRegistered.
    void registerBox(const std::shared_ptr<Box>& box);
    // Called when a box closes or is deleted: when `box` is the one
    // registered under `name`, removes it, cancels its subscription and
    // posts boxUnregistered; otherwise does nothing.
    void unregisterBox(const std::string& name, const Box* box);

    bool isRegistered(const std::string& name) const { return boxes_.count(name) != 0; }
    bool isSubscribed(const std::string& name) const { return subscriptions_.count(name) != 0; }

private:
    void registerExtensions();
    std::string listBoxes();
    std::string getBoxFrames(const std::optional<std::string>& args);
    std::string loadValue(const std::optional<std::string>& args);
    void postChange(const std::string& name, const BoxChange& change);
    void post(const std::string& kind, const std::string& data);

    const AdapterRegistry& registry_;
    DebuggerService* service_;
    bool extensionsRegistered_ = false;
    // Set to false when the inspector goes, for extensions still held by the
    // service.
    std::shared_ptr<bool> alive_;
    std::map<std::string, std::shared_ptr<Box>> boxes_;
    std::unordered_map<std::string, ChangeStream::Subscription> subscriptions_;
};

}  // namespace pellik
