#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pellik/key.h"
#include "pellik/value.h"

namespace pellik {

class Box;
class Pellik;

// A list of records that live in a box, held by reference: the box's name
// and the records' keys. The codec stores it as a reference list
// (ObjectRefList); fromValue turns what it read back into a list.
//
// The list resolves itself on first read: it finds its box among the
// engine's open boxes, then takes the value of every key the box still
// holds, in list order. Keys the box no longer holds are left out, so the
// list may be shorter than its keys. Both the box and the records are
// resolved once and kept: later writes to the box do not show in the list,
// and closing the box afterwards does not take the records away.
//
// Like the engine, a list is used from the engine's thread only. `engine`
// must outlive the list.
class PellikList {
public:
    PellikList(Pellik& engine, std::string boxName, std::vector<Key> keys);
    // The list a reference list read from a box stands for. StorageError
    // when `refs` is not a reference list.
    static PellikList fromValue(Pellik& engine, const Value& refs);
    // The reference list to store: the box name and the keys as given (not
    // the records, and not only the keys that resolved).
    Value toValue() const;

    // The box name as given (not lower-cased).
    const std::string& boxName() const { return boxName_; }
    const std::vector<Key>& keys() const { return keys_; }

    // The box of the list, found once among the open boxes by its
    // lower-cased name. StorageError "To use this list, you have to open the
    // box "name" first." when no such box is open.
    std::shared_ptr<Box> resolveListBox();
    // The records, built once (see above). StorageError "Box has already
    // been closed." when the box closed before the records were read, and
    // whatever the box lookup raises.
    std::vector<Value>& objects();

    std::size_t length() { return objects().size(); }
    bool isEmpty() { return objects().empty(); }
    // StorageError naming the index and the length when out of range.
    const Value& at(std::size_t index);
    std::vector<Value>::iterator begin() { return objects().begin(); }
    std::vector<Value>::iterator end() { return objects().end(); }
    // The records from `start` up to (not including) `end`, or to the end
    // of the list when `end` is absent; StorageError unless
    // 0 <= start <= end <= length.
    std::vector<Value> sublist(std::size_t start, std::optional<std::size_t> end = std::nullopt);
    // Shortens the list, or lengthens it with null records.
    void setLength(std::size_t length);
    // Removes and returns the last record; StorageError "No element" when
    // the list is empty.
    Value removeLast();

private:
    Pellik* engine_;
    std::string boxName_;
    std::vector<Key> keys_;
    std::shared_ptr<Box> box_;
    std::optional<std::vector<Value>> objects_;
};

// The message of a list whose box is a lazy box. This engine opens normal
// boxes only, so a list never meets one; the text is kept for tools and
// callers that tell the two apart.
std::string lazyListBoxMessage(const std::string& boxName);

}  // namespace pellik
