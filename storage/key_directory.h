#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellik {

// A hash index from keys to the nodes that hold them, for lookups that need
// no order. Open addressing with linear probing over node pointers only (the
// key is read from the node), so an insert allocates nothing but the
// occasional doubling of the table, and removal shifts later entries back
// instead of leaving tombstones.
//
// `Node` must have a `key` member; `Hash` hashes keys and `Equal` compares
// them.
template <class Node, class Key, class Hash, class Equal>
class KeyDirectory {
public:
    KeyDirectory() : slots_(16, nullptr) {}

    size_t size() const { return count_; }

    // Makes room for `n` nodes in all, so that inserting them never grows
    // the table on the way.
    void reserve(size_t n) {
        while (n * 4 > slots_.size() * 3) grow();
    }

    Node* find(const Key& key) const {
        for (size_t i = slotOf(key);; i = (i + 1) & mask()) {
            Node* n = slots_[i];
            if (n == nullptr) return nullptr;
            if (equal_(n->key, key)) return n;
        }
    }

    // Precondition: no node with the same key is present.
    void insert(Node* node) {
        if ((count_ + 1) * 4 > slots_.size() * 3) grow();
        place(node);
        ++count_;
    }

    // Removes the node with `key`; returns it, or nullptr when absent.
    Node* erase(const Key& key) {
        size_t i = slotOf(key);
        while (true) {
            Node* n = slots_[i];
            if (n == nullptr) return nullptr;
            if (equal_(n->key, key)) break;
            i = (i + 1) & mask();
        }
        Node* removed = slots_[i];
        // Backward shift: move up every later entry of the run that may
        // live at the freed slot, so that no probe sequence is broken.
        size_t hole = i;
        for (size_t j = (i + 1) & mask(); slots_[j] != nullptr; j = (j + 1) & mask()) {
            const size_t home = slotOf(slots_[j]->key);
            const bool between = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (between) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = nullptr;
        --count_;
        return removed;
    }

private:
    size_t mask() const { return slots_.size() - 1; }
    size_t slotOf(const Key& key) const {
        // Fibonacci hashing spreads runs of consecutive integer keys.
        const std::uint64_t h = static_cast<std::uint64_t>(hash_(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> shift_);
    }
    void place(Node* node) {
        size_t i = slotOf(node->key);
        while (slots_[i] != nullptr) i = (i + 1) & mask();
        slots_[i] = node;
    }
    void grow() {
        std::vector<Node*> old(slots_.size() * 2, nullptr);
        old.swap(slots_);
        --shift_;
        for (Node* n : old) {
            if (n != nullptr) place(n);
        }
    }

    std::vector<Node*> slots_;
    int shift_ = 64 - 4;  // log2 of 16 slots
    size_t count_ = 0;
    Hash hash_;
    Equal equal_;
};

}  // namespace pellik
