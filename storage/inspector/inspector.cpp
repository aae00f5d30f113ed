/*
 * Answers a debugging tool's requests about the registered boxes and posts their changes as
 * events, both as JSON text. The handlers given to the service run through guarded, which turns
 * exceptions into error answers, and look boxes up in one map. Listing the boxes is also what
 * subscribes to their changes, so no record change is posted before a tool has asked for the list.
 * A box stays in the map by shared pointer until unregisterBox takes it out together with its
 * subscription.
 */
#include "inspector/inspector.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "box_name.h"
#include "pellik/adapter_registry.h"
#include "pellik/box.h"
#include "pellik/debugger_service.h"
#include "pellik/storage_error.h"
#include "value_codec.h"

namespace pellik {

namespace {

using nlohmann::json;

// Keys and names are UTF-8 when they come from a box file, but a key made in
// memory may hold any bytes; a tool gets a replacement character for those
// rather than no answer at all.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The JSON type tells the two kinds of key apart: 1 is an integer key and "1" a string key.
json keyJson(const Key& key) { return key.isInt() ? json(key.asInt()) : json(key.asString()); }

json frameJson(const InspectorFrame& frame) {
    return json{{"key", keyJson(frame.key)}, {"value", frame.value}, {"lazy", frame.lazy}, {"deleted", frame.deleted}};
}

std::string answer(const json& result) { return dump(json{{"result", result}}); }

// The decoded "args" of a request; null when it has none.
json decodeArgs(const std::optional<std::string>& args) {
    if (!args) return nullptr;
    // The parser's own message quotes the text it choked on, which may be
    // anything the tool sent; the answer says only what was wrong.
    json decoded = json::parse(*args, nullptr, false);
    // With exceptions turned off, parse reports bad text through a discarded value instead of
    // throwing.
    if (decoded.is_discarded()) throw StorageError("The request's args are not valid JSON.");
    return decoded;
}

std::string boxNameArg(const json& args) {
    // The order of the tests matters: operator[] on a const object needs the member to exist, so
    // contains comes first. A request without args arrives here as null and gets the same error.
    if (!args.is_object() || !args.contains("name") || !args["name"].is_string()) {
        throw StorageError("The request needs the box name as \"name\".");
    }
    // Boxes are registered under lower-case names, so "VALUES" has to be folded to find "values".
    return asciiLowerCase(args["name"].get<std::string>());
}

Key keyArg(const json& args) {
    if (!args.contains("key")) throw StorageError("The request needs the record's key as \"key\".");
    const json& key = args["key"];
    // A number such as 1.5 is neither an integer nor a string and falls through to the error; it
    // is not rounded to a nearby key.
    if (key.is_number_integer()) return Key(key.get<std::int64_t>());
    if (key.is_string()) return Key(key.get<std::string>());
    throw StorageError("A key is an integer or a string.");
}

// Runs one request. Whatever it raises becomes the {"error": message}
// answer; the message is the engine's own text and carries no record.
template <class F>
std::string guarded(const std::weak_ptr<bool>& alive, F&& f) {
    // Holding the flag does not keep the inspector alive; it only makes the flag readable. An
    // expired pointer or a false flag means the inspector is gone, and f must not run then because
    // it uses the inspector's this.
    const auto held = alive.lock();
    if (!held || !*held) return errorAnswer("The storage engine is no longer running.");
    try {
        return f();
    } catch (const StorageError& e) {
        return errorAnswer(e.message());
    } catch (const std::exception& e) {
        return errorAnswer(e.what());
    } catch (...) {
        return errorAnswer("The request failed.");
    }
}

}  // namespace

std::string InspectorFrame::toJson() const { return dump(frameJson(*this)); }

std::string InspectorBoxEvent::toJson() const { return dump(json{{"box", box}, {"frame", frameJson(frame)}}); }

Inspector::Inspector(const AdapterRegistry& registry, DebuggerService& service)
    : registry_(registry), service_(&service), alive_(std::make_shared<bool>(true)) {}

Inspector::~Inspector() {
    *alive_ = false;
    // The watch callbacks capture this, so they are dropped while the members they use still
    // exist.
    subscriptions_.clear();
}

void Inspector::setService(DebuggerService& service) {
    // For the same service the registered flag must stay set, or the extensions would be
    // registered there a second time.
    if (&service == service_) return;
    // Nothing is taken back from the former service; handlers it still holds go on answering as
    // long as this inspector lives.
    service_ = &service;
    extensionsRegistered_ = false;
    if (!boxes_.empty()) registerExtensions();
}

void Inspector::registerExtensions() {
    if (extensionsRegistered_) return;
    // Set before the attempt, so a service that throws is reported once and not again with each
    // later box.
    extensionsRegistered_ = true;
    const std::weak_ptr<bool> alive = alive_;
    try {
        service_->registerExtension(kListBoxesExtension, [this, alive](const std::optional<std::string>&) {
            return guarded(alive, [&] { return listBoxes(); });
        });
        service_->registerExtension(kGetBoxFramesExtension, [this, alive](const std::optional<std::string>& args) {
            return guarded(alive, [&] { return getBoxFrames(args); });
        });
        service_->registerExtension(kLoadValueExtension, [this, alive](const std::optional<std::string>& args) {
            return guarded(alive, [&] { return loadValue(args); });
        });
    } catch (const std::exception& e) {
        registry_.notices().notice(std::string("The storage inspector could not register its extensions: ") + e.what());
    }
}

void Inspector::registerBox(const std::shared_ptr<Box>& box) {
    if (!box || boxes_.count(box->name()) != 0) return;
    // Done before the event is posted, so a tool that hears of the box can already ask about it.
    registerExtensions();
    boxes_.emplace(box->name(), box);
    post(kBoxRegisteredEvent, dump(json{{"name", box->name()}}));
}

void Inspector::unregisterBox(const std::string& name, const Box* box) {
    const auto it = boxes_.find(name);
    // The box is compared as well as the name. After a delete and a reopen, a late close of the
    // old handle finds a different box under the name and must leave it registered.
    if (it == boxes_.end() || it->second.get() != box) return;
    boxes_.erase(it);
    subscriptions_.erase(name);
    post(kBoxUnregisteredEvent, dump(json{{"name", name}}));
}

std::string Inspector::listBoxes() {
    json names = json::array();
    // The map is ordered by name, so the answer lists the names sorted.
    for (const auto& [name, box] : boxes_) {
        names.push_back(name);
        // A box that already has a subscription is skipped, so one put still gives one event
        // however often the tool lists. A box that was closed and reopened lost its entry in
        // unregisterBox and is subscribed anew here.
        if (subscriptions_.count(name) != 0) continue;
        // Box::watch refuses a closed box.
        subscriptions_.emplace(
            name, box->watch([this, boxName = name](const BoxChange& change) { postChange(boxName, change); }));
    }
    return answer(names);
}

std::string Inspector::getBoxFrames(const std::optional<std::string>& args) {
    const std::string name = boxNameArg(decodeArgs(args));
    json frames = json::array();
    const auto it = boxes_.find(name);
    if (it == boxes_.end()) return answer(frames);
    const Box& box = *it->second;
    for (const Key& key : box.keys()) {
        // A value that cannot be encoded throws out of the loop, so the whole request is answered
        // with an error and no partial list is sent.
        frames.push_back(frameJson(InspectorFrame{key, encodeValueForInspector(box.get(key), &registry_)}));
    }
    return answer(frames);
}

std::string Inspector::loadValue(const std::optional<std::string>& args) {
    const json decoded = decodeArgs(args);
    const std::string name = boxNameArg(decoded);
    const Key key = keyArg(decoded);
    const auto it = boxes_.find(name);
    // The null answer differs from that for a stored null, whose encoding is the one-byte list
    // [0]. The key is checked first to keep the two apart.
    if (it == boxes_.end() || !it->second->containsKey(key)) return answer(nullptr);
    return answer(encodeValueForInspector(it->second->get(key), &registry_));
}

void Inspector::postChange(const std::string& name, const BoxChange& change) {
    // The value is left empty here and filled inside the try, because encoding may throw. For a
    // removal it is the value that was removed: removing key 1 that held "before" sends "before"
    // with deleted set to true.
    InspectorBoxEvent event{name, InspectorFrame{change.key, {}, false, change.deleted}};
    try {
        event.frame.value = encodeValueForInspector(change.value, &registry_);
    } catch (const std::exception&) {
        // The tool still learns that the key changed; the value it cannot
        // be shown is not described here, since its text is the record.
        registry_.notices().notice("The storage inspector could not encode a change of box \"" + name + "\".");
        post(kBoxEventEvent,
             dump(json{
                 {"box", name},
                 {"frame",
                  {{"key", keyJson(change.key)}, {"value", nullptr}, {"lazy", false}, {"deleted", change.deleted}}}}));
        return;
    }
    post(kBoxEventEvent, event.toJson());
}

void Inspector::post(const std::string& kind, const std::string& data) {
    try {
        // This runs inside opening, closing and changing a box, so a service that throws costs the
        // event and not the storage operation. The notice names the event's kind but not its data,
        // which may hold a record.
        service_->postEvent(kind, data);
    } catch (const std::exception&) {
        registry_.notices().notice(std::string("The storage inspector could not post the event ") + kind + ".");
    }
}

}  // namespace pellik
