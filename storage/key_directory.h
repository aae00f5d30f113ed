#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellik {

// A hash index from keys to the nodes that hold them, for lookups that need
// no order. Open addressing with linear probing over node pointers, each
// beside its key's hash: a probe reads a node only when the hashes match,
// and growing the table reads no node at all. An insert allocates nothing
// but the occasional doubling of the table, and removal shifts later entries
// back instead of leaving tombstones.
//
// `KeyOf` gives a node's key; `Hash` hashes keys and `Equal` compares them.
template <class Node, class Key, class KeyOf, class Hash, class Equal>
class KeyDirectory {
public:
    KeyDirectory() : slots_(16) {}

    size_t size() const { return count_; }

    Node* find(const Key& key) const { return find(key, hash_(key)); }

    // Precondition: no node with the same key is present.
    void insert(Node* node) { insert(node, hash_(keyOf_(*node))); }
    // The same with the hash of the node's key, as hashOf gave it.
    void insert(Node* node, std::uint64_t hash) {
        if ((count_ + 1) * 4 > slots_.size() * 3) grow();
        place(Slot{hash, node});
        ++count_;
    }
    std::uint64_t hashOf(const Key& key) const { return hash_(key); }
    // find with the key's hash, as hashOf gave it.
    Node* find(const Key& key, std::uint64_t h) const {
        for (size_t i = slotOf(h);; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (slot.node == nullptr) return nullptr;
            if (slot.hash == h && equal_(keyOf_(*slot.node), key)) return slot.node;
        }
    }

    // Removes the node with `key`; returns it, or nullptr when absent.
    Node* erase(const Key& key) {
        const std::uint64_t h = hash_(key);
        size_t i = slotOf(h);
        while (true) {
            const Slot& slot = slots_[i];
            if (slot.node == nullptr) return nullptr;
            if (slot.hash == h && equal_(keyOf_(*slot.node), key)) break;
            i = (i + 1) & mask();
        }
        Node* removed = slots_[i].node;
        // Backward shift: move up every later entry of the run that may
        // live at the freed slot, so that no probe sequence is broken.
        size_t hole = i;
        for (size_t j = (i + 1) & mask(); slots_[j].node != nullptr; j = (j + 1) & mask()) {
            const size_t home = slotOf(slots_[j].hash);
            const bool between = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (between) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot{};
        --count_;
        return removed;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        Node* node = nullptr;
    };

    size_t mask() const { return slots_.size() - 1; }
    size_t slotOf(std::uint64_t hash) const {
        // Fibonacci hashing spreads runs of consecutive integer keys.
        return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    void place(Slot slot) {
        size_t i = slotOf(slot.hash);
        while (slots_[i].node != nullptr) i = (i + 1) & mask();
        slots_[i] = slot;
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        --shift_;
        for (const Slot& slot : old) {
            if (slot.node != nullptr) place(slot);
        }
    }

    std::vector<Slot> slots_;
    int shift_ = 64 - 4;  // log2 of 16 slots
    size_t count_ = 0;
    KeyOf keyOf_;
    Hash hash_;
    Equal equal_;
};

}  // namespace pellik
