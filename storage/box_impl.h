/*
 * Defines the state one box works on, joining the in-memory key index to the store that persists
 * it, with the value type and an open flag alongside. The store is owned here, while the engine
 * and its notice sink are plain pointers and must outlive the box.
 */
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "box_file_store.h"
#include "frame.h"
#include "key_index.h"
#include "pellik/box.h"
#include "pellik/pellik.h"

namespace pellik {

class Pellik;

// What a Box holds: its engine, file backend and key index. Only the
// engine's own sources see it.
struct Box::Impl {
    // The parameters hide the members of the same name, so engine.notices() in the initialisers
    // uses the reference passed in.
    Impl(Pellik& engine, std::string name, std::unique_ptr<BoxFileStore> store, std::type_index valueType,
         std::string valueTypeName)
        : engine(&engine),
          name(std::move(name)),
          notices(&engine.notices()),
          store(std::move(store)),
          index(engine.notices()),
          valueType(valueType),
          valueTypeName(std::move(valueTypeName)) {}

    void checkThread() const;
    void checkOpen() const;
    void writeFrames(std::vector<Frame> frames, WriteSync sync);
    void compactIfDue();
    void runCompaction();
    void markClosed();

    Pellik* engine;
    std::string name;
    NoticeSink* notices;
    std::unique_ptr<BoxFileStore> store;
    KeyIndex index;
    CompactionPolicy policy = defaultCompactionPolicy;
    std::type_index valueType;
    std::string valueTypeName;
    bool open = true;
};

}  // namespace pellik
