/*
 * Resolves a stored list of keys into the records they name in another box. Nothing is looked up
 * until the records are first needed: objects() then finds the box through the engine, copies the
 * records and keeps them. The other operations work on that copy, while toValue() still writes the
 * original box name and keys.
 */
#include "pellik/pellik_list.h"

#include "pellik/box.h"
#include "pellik/pellik.h"
#include "pellik/storage_error.h"

namespace pellik {

PellikList::PellikList(Pellik& engine, std::string boxName, std::vector<Key> keys)
    : engine_(&engine), boxName_(std::move(boxName)), keys_(std::move(keys)) {}

PellikList PellikList::fromValue(Pellik& engine, const Value& refs) {
    const ObjectRefList& list = refs.asObjectRefList();
    return PellikList(engine, list.boxName, list.keys);
}

Value PellikList::toValue() const { return Value(ObjectRefList{boxName_, keys_}); }

std::shared_ptr<Box> PellikList::resolveListBox() {
    // Once found, the box is kept for good, even if it is closed and another is opened under its
    // name.
    if (box_) return box_;
    auto box = engine_->findOpenBox(boxName_);
    if (!box) {
        throw StorageError("To use this list, you have to open the box \"" + boxName_ + "\" first.");
    }
    box_ = std::move(box);
    return box_;
}

std::vector<Value>& PellikList::objects() {
    if (objects_) return *objects_;
    std::vector<Value> records;
    records.reserve(keys_.size());
    for (const Key& key : keys_) {
        // Resolving inside the loop means that a list without keys never needs its box to be open.
        const auto box = resolveListBox();
        if (!box->isOpen()) throw StorageError("Box has already been closed.");
        if (box->containsKey(key)) records.push_back(box->get(key));
    }
    // Stored only after the whole loop succeeded, so a failed attempt leaves nothing behind and
    // can be repeated.
    objects_ = std::move(records);
    return *objects_;
}

const Value& PellikList::at(std::size_t index) {
    auto& records = objects();
    if (index >= records.size()) {
        throw StorageError("Index out of range: index " + std::to_string(index) + ", length " +
                           std::to_string(records.size()) + ".");
    }
    return records[index];
}

std::vector<Value> PellikList::sublist(std::size_t start, std::optional<std::size_t> end) {
    auto& records = objects();
    const std::size_t stop = end.value_or(records.size());
    // start may equal the length: with 4 records, 4..4 is an empty range and 2..5 is refused.
    if (start > stop || stop > records.size()) {
        throw StorageError("Range out of bounds: " + std::to_string(start) + ".." + std::to_string(stop) + ", length " +
                           std::to_string(records.size()) + ".");
    }
    return {records.begin() + static_cast<std::ptrdiff_t>(start), records.begin() + static_cast<std::ptrdiff_t>(stop)};
}

// Growing appends null values; the stored keys do not change.
void PellikList::setLength(std::size_t length) { objects().resize(length); }

Value PellikList::removeLast() {
    auto& records = objects();
    if (records.empty()) throw StorageError("No element");
    Value last = std::move(records.back());
    records.pop_back();
    return last;
}

std::string lazyListBoxMessage(const std::string& boxName) {
    return "The box \"" + boxName + "\" is a lazy box. You can only use PellikLists with normal boxes.";
}

}  // namespace pellik
