/*
 * Keeps the open boxes in one table keyed by normalised name, and makes sure a name has at most
 * one open box in it. openTyped() hands out the box already there or loads one with readBox() and
 * registers it; a box loaded separately enters through adoptBox(). init() binds the engine to the
 * calling thread, and opening, looking up and deleting check that thread first. forget() takes a
 * box out of both the table and the inspector.
 */
#include "pellik/pellik.h"

#include <cstdlib>

#include "box_file_factory.h"
#include "box_impl.h"
#include "box_name.h"
#include "inspector/inspector.h"
#include "isolate.h"
#include "pellik/debugger_service.h"
#include "time_of_day_adapter.h"

namespace pellik {

namespace {

// An unset or empty HOME falls back to the working directory.
std::string documentsFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/Documents";
    }
    return ".";
}

DebuggerService& noDebugger() {
    static NullDebuggerService service;
    return service;
}

}  // namespace

Pellik::Pellik(FileEnv& env, NoticeSink& notices)
    : AdapterRegistry(notices),
      env_(env),
      factory_(std::make_unique<BoxFileFactory>(env, notices)),
      inspector_(std::make_unique<Inspector>(*this, noDebugger())) {}

Pellik::~Pellik() {
    // The loop walks a map moved out of open_, so a forget() during a close cannot erase the entry
    // being visited.
    auto boxes = std::move(open_);
    open_.clear();
    for (auto& [name, box] : boxes) {
        try {
            // With an owner set, boxes are closed only on that thread. One failing close is
            // reported and the loop goes on, since a destructor must not throw.
            if (box->isOpen() && (!owner_ || *owner_ == std::this_thread::get_id())) box->close();
        } catch (const std::exception& e) {
            notices().notice("Could not close box \"" + name + "\": " + e.what());
        }
        // Callers may still hold the box after the engine is gone. Its pointer back is cleared
        // even when the close failed, so that it does not dangle.
        box->impl_->engine = nullptr;
    }
}

void Pellik::initStorageEngine(const std::string& path) {
    // An absolute path is used as it is. With HOME=/home/u, "notes" becomes
    // /home/u/Documents/notes.
    const std::string home = !path.empty() && path.front() == '/' ? path : documentsFolder() + "/" + path;
    init(home);
    registerColorAndTimeOfDayAdapters(*this);
}

void Pellik::init(const std::string& home) {
    checkThread();
    const std::string isolate = currentIsolateName();
    // An isolate name that fails the check only causes a warning; initialisation goes on.
    if (!isSafeIsolateName(isolate)) notices().notice(multiIsolateWarning(isolate));
    // The first init() claims the engine for this thread. A later one gets past checkThread() only
    // on the same thread, where it may change the home folder.
    owner_ = std::this_thread::get_id();
    home_ = home;
    factory_ = std::make_unique<BoxFileFactory>(env_, notices());
}

void Pellik::checkThread() const {
    // Before the first init() there is no owner, and calls from any thread pass.
    if (owner_ && *owner_ != std::this_thread::get_id()) {
        throw StorageError("Pellik was used from the thread \"" + currentIsolateName() +
                           "\", but it belongs to the thread that initialised it. Use the engine and "
                           "its boxes from that thread only.");
    }
}

std::shared_ptr<Box> Pellik::openTyped(std::string_view name, std::shared_ptr<const BoxCipher> cipher,
                                       std::type_index type, std::string typeName, const BoxOptions& options) {
    checkThread();
    const std::string n = normalizeBoxName(name);
    // For a box that is already open, the cipher and options given here are ignored; only the
    // value type has to match.
    if (open_.count(n) != 0) return lookupTyped(n, type);
    auto box = readBox(n, std::move(cipher), type, std::move(typeName), options);
    registerBox(box);
    return box;
}

// Loads a box without checking the thread or touching open_, so the result is unknown to the
// engine until registerBox() runs.
std::shared_ptr<Box> Pellik::readBox(std::string_view name, std::shared_ptr<const BoxCipher> cipher,
                                     std::type_index type, std::string typeName, const BoxOptions& options) {
    const std::string n = normalizeBoxName(name);
    auto store = factory_->open(n, home_, std::move(cipher));
    store->setOptions(options);
    std::shared_ptr<Box> box(
        new Box(std::make_unique<Box::Impl>(*this, n, std::move(store), type, std::move(typeName))));
    try {
        box->impl_->store->initialize(*this, box->impl_->index);
    } catch (...) {
        // A failed load must not leave the store open: the box is marked closed, its store is
        // closed, and the load error goes on to the caller.
        box->impl_->markClosed();
        box->impl_->store->close();
        throw;
    }
    return box;
}

void Pellik::registerBox(const std::shared_ptr<Box>& box) {
    // emplace() would keep an existing entry while the inspector still got the new box, so callers
    // check first that the name is free.
    open_.emplace(box->impl_->name, box);
    inspector_->registerBox(box);
}

PendingBox::~PendingBox() {
    // box_ is null once adoptBox() has taken the box, and there is nothing left to close.
    if (!box_ || !box_->impl_->open) return;
    // Not Box::close: that belongs to the engine's thread, and this box was
    // never seen there.
    try {
        box_->impl_->markClosed();
        box_->impl_->store->close();
    } catch (const std::exception& e) {
        box_->impl_->notices->notice("Could not close box \"" + box_->impl_->name + "\": " + e.what());
    }
}

const std::string& PendingBox::name() const { return box_->impl_->name; }

std::shared_ptr<Box> Pellik::adoptBox(std::unique_ptr<PendingBox> pending) {
    checkThread();
    if (!pending || !pending->box_) throw StorageError("There is no loaded box to open.");
    if (open_.count(pending->name()) != 0) {
        // The name is copied because name() refers into the box that reset() is about to let go.
        // The reset closes the rejected box before the error is thrown.
        const std::string n = pending->name();
        pending.reset();
        throw StorageError("The box \"" + n + "\" is already open.");
    }
    auto box = std::move(pending->box_);
    registerBox(box);
    return box;
}

std::shared_ptr<Box> Pellik::lookupTyped(std::string_view name, std::type_index type) {
    checkThread();
    const std::string n = asciiLowerCase(name);
    const auto it = open_.find(n);
    if (it == open_.end()) throw StorageError("Box not found. Did you forget to call Pellik.openBox()?");
    if (it->second->valueType() != type) {
        throw StorageError("The box \"" + n + "\" is already open and of type Box<" + it->second->valueTypeName() +
                           ">.");
    }
    return it->second;
}

bool Pellik::isBoxOpen(std::string_view name) const {
    checkThread();
    const std::string n = asciiLowerCase(name);
    return open_.count(n) != 0;
}

std::shared_ptr<Box> Pellik::findOpenBox(std::string_view name) const {
    checkThread();
    const std::string n = asciiLowerCase(name);
    const auto it = open_.find(n);
    return it != open_.end() ? it->second : nullptr;
}

void Pellik::deleteBoxFiles(std::string_view name) {
    checkThread();
    const std::string n = normalizeBoxName(name);
    const auto it = open_.find(n);
    if (it != open_.end()) {
        // This copy keeps the box alive through deleteFromDisk() even if forget() drops the
        // table's own reference.
        const auto box = it->second;
        box->deleteFromDisk();
        return;
    }
    factory_->deleteBox(n, home_);
}

void Pellik::setDebuggerService(DebuggerService& service) { inspector_->setService(service); }

// Deleting a box from disk ends its registration with the inspector too, so
// that a box opened again under the name is the one a tool sees.
void Pellik::forget(const std::string& name, const Box* box) {
    // The name alone is not enough: an old handle may be deleted after another box was opened
    // under the same name, and that newer entry has to stay.
    const auto it = open_.find(name);
    if (it != open_.end() && it->second.get() == box) open_.erase(it);
    inspector_->unregisterBox(name, box);
}

Pellik& pellik() {
    // The service is made first so that it outlives the engine, whose
    // destruction still closes boxes and posts their events.
    static Pellik* const engine = [] {
        DebuggerService& service = defaultDebuggerService();
        static Pellik instance;
        // The engine starts with a null service; the real one is installed before the first caller
        // gets the engine.
        instance.setDebuggerService(service);
        return &instance;
    }();
    return *engine;
}

}  // namespace pellik
