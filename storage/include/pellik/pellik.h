#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>

#include "pellik/adapter_registry.h"
#include "pellik/box.h"
#include "pellik/box_cipher.h"
#include "pellik/file_env.h"
#include "pellik/notice_sink.h"
#include "pellik/object.h"

namespace pellik {

class BoxFileFactory;
class DebuggerService;
class Inspector;

// A box read from its file, perhaps on another thread, and not open in the
// engine yet: what Pellik::loadBox gives and Pellik::adoptBox takes. Dropped
// without being adopted, it closes its file and gives up the box's lock, on
// whatever thread that happens. It must not outlive its engine.
class PendingBox {
public:
    ~PendingBox();
    PendingBox(const PendingBox&) = delete;
    PendingBox& operator=(const PendingBox&) = delete;

    // The box's normalised name.
    const std::string& name() const;

private:
    friend class Pellik;
    explicit PendingBox(std::shared_ptr<Box> box) : box_(std::move(box)) {}
    std::shared_ptr<Box> box_;
};

// The storage engine: a type registry, a home folder and the boxes open in
// it. The engine is synchronous; every call runs to its end on the caller's
// thread. It belongs to the thread that initialised it: a call from any
// other thread raises StorageError rather than racing with it.
//
// The application uses the one instance pellik(); tests may make their own.
class Pellik : public AdapterRegistry {
public:
    // `env` and `notices` (where the engine's notices go) must outlive the
    // engine and its boxes.
    explicit Pellik(FileEnv& env = FileEnv::posix(), NoticeSink& notices = standardOutputNotices());
    // Closes every box still open.
    ~Pellik();
    Pellik(const Pellik&) = delete;
    Pellik& operator=(const Pellik&) = delete;

    // Initialises the engine at `path`: an absolute path stands alone, a
    // relative one is taken inside the documents folder. Then registers the
    // colour (200) and time-of-day (201) adapters unless those ids are taken.
    void initStorageEngine(const std::string& path);
    // Engine initialisation proper: warns when called from an isolate other
    // than "main", then sets the home folder and a new file factory. A
    // further call replaces both (open boxes stay as they are).
    void init(const std::string& home);
    const std::optional<std::string>& home() const { return home_; }

    // Opens the box `name` (lower-cased; see normalizeBoxName), or returns it
    // when it is open already. Reads its whole file, repairing a damaged tail
    // (Box::recovery tells what was set aside). Fails with StorageError when
    // the name is not allowed, the engine has no home folder, another process
    // has the box open, or a record in the file cannot be decoded; a failed
    // open leaves nothing open and no lock behind.
    // `options` apply when this call opens the box; a box open already keeps
    // its own.
    template <class T = Value>
    std::shared_ptr<Box> openBox(std::string_view name, std::shared_ptr<const BoxCipher> cipher = nullptr,
                                 BoxOptions options = {}) {
        return openTyped(name, std::move(cipher), typeid(T), typeNameOf<T>(), options);
    }
    // The reading half of openBox, callable from any thread, so that a large
    // box can be read while the engine's thread does other work: takes the
    // box's lock, repairs, reads and decodes its file (the adapters run on
    // the calling thread) and fails as openBox does; a box this engine has
    // open already is refused as held elsewhere (its lock is taken). The
    // engine must be initialised and its adapters registered before, and
    // neither init() nor a registration may run meanwhile. Nothing is
    // registered: adoptBox opens the result on the engine's thread.
    template <class T = Value>
    std::unique_ptr<PendingBox> loadBox(std::string_view name, std::shared_ptr<const BoxCipher> cipher = nullptr,
                                        BoxOptions options = {}) {
        return std::unique_ptr<PendingBox>(
            new PendingBox(readBox(name, std::move(cipher), typeid(T), typeNameOf<T>(), options)));
    }
    // Opens what loadBox read, on the engine's thread, with the value type
    // given to loadBox. StorageError, the pending box closed, when there is
    // none or a box of the name is open in the engine by now.
    std::shared_ptr<Box> adoptBox(std::unique_ptr<PendingBox> pending);

    // The open box `name` when it was opened with value type T. StorageError
    // "Box not found. Did you forget to call Pellik.openBox()?" when it is
    // not open, "The box "n" is already open and of type Box<...>." when its
    // type differs.
    template <class T = Value>
    std::shared_ptr<Box> lookupOpenBox(std::string_view name) {
        return lookupTyped(name, typeid(T));
    }
    bool isBoxOpen(std::string_view name) const;
    // The open box `name` (lower-cased) of any value type, or nullptr.
    std::shared_ptr<Box> findOpenBox(std::string_view name) const;
    // Deletes the box's files: through the box when it is open, else its
    // files in the home folder (refused while another process has it open).
    void deleteBoxFiles(std::string_view name);

    // Where the inspector shows the open boxes to a debugging tool: nowhere
    // until this is called (pellik() uses defaultDebuggerService()).
    // `service` must outlive the engine.
    void setDebuggerService(DebuggerService& service);
    Inspector& inspector() { return *inspector_; }

    FileEnv& env() { return env_; }

    // Raises StorageError when called from a thread other than the one that
    // initialised the engine.
    void checkThread() const;

private:
    friend class Box;

    template <class T>
    static std::string typeNameOf() {
        if constexpr (std::is_same_v<T, Value>) {
            return "dynamic";
        } else {
            return readableTypeName(typeid(T));
        }
    }
    std::shared_ptr<Box> openTyped(std::string_view name, std::shared_ptr<const BoxCipher> cipher, std::type_index type,
                                   std::string typeName, const BoxOptions& options);
    std::shared_ptr<Box> lookupTyped(std::string_view name, std::type_index type);
    // A box read from its file and not registered; thread-neutral.
    std::shared_ptr<Box> readBox(std::string_view name, std::shared_ptr<const BoxCipher> cipher, std::type_index type,
                                 std::string typeName, const BoxOptions& options);
    void registerBox(const std::shared_ptr<Box>& box);
    // A box that closed leaves the open boxes.
    void forget(const std::string& name, const Box* box);

    FileEnv& env_;
    std::optional<std::string> home_;
    std::unique_ptr<BoxFileFactory> factory_;
    std::unordered_map<std::string, std::shared_ptr<Box>> open_;
    std::optional<std::thread::id> owner_;
    std::unique_ptr<Inspector> inspector_;
};

// The application's engine.
Pellik& pellik();

}  // namespace pellik
