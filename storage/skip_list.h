#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif

namespace pellik {

// An ordered map on an indexable skip list: every link also stores its width,
// the number of level-0 steps it spans, so positions are known without a walk
// of the whole list. The head stands at position 0, the first record at 1.
//
// Levels are drawn from a fair bit source seeded afresh per list; a node gets
// one more level per 0 bit, at most 12 levels, and the list grows by at most
// one level per insert. `Compare` is a callable returning <0, 0 or >0.
//
// A node keeps its key beside its value, unless `KeyOf` is given: a callable
// that reads the key out of a value, so that a value holding its own key
// does not store it twice. Such a list is filled through insertValue.
//
// Not thread-safe: the owner serialises every call.
struct KeyBesideValue {};

namespace skip_list_detail {
// The level count may sit in the value's tail padding (a frame leaves two
// bytes there), so that it adds nothing to the node.
template <class Key, class Value>
struct KeyAndValue {
    Key key;
    [[no_unique_address]] Value value;
    std::uint8_t levels;
};
template <class Value>
struct ValueOnly {
    [[no_unique_address]] Value value;
    std::uint8_t levels;
};
}  // namespace skip_list_detail

template <class Key, class Value, class Compare, class KeyOf = KeyBesideValue>
class IndexableSkipList {
    static constexpr bool kKeyInValue = !std::is_same_v<KeyOf, KeyBesideValue>;

public:
    static constexpr int kMaxHeight = 12;

    struct Node;
    struct Link {
        Node* next = nullptr;
        int64_t width = 0;
    };
    struct Node : std::conditional_t<kKeyInValue, skip_list_detail::ValueOnly<Value>,
                                     skip_list_detail::KeyAndValue<Key, Value>> {
        Link* links() { return reinterpret_cast<Link*>(this + 1); }
        const Link* links() const { return reinterpret_cast<const Link*>(this + 1); }
        const Node* nextNode() const { return links()[0].next; }
    };
    static_assert(sizeof(Node) % alignof(Link) == 0);
    static_assert(sizeof(Link) % alignof(Node) == 0 && alignof(Node) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    explicit IndexableSkipList(Compare compare = Compare(), uint64_t seed = std::random_device{}())
        : compare_(std::move(compare)), random_(seed) {
        // The head's key and value are never looked at; a key type without
        // a default needs some value there all the same.
        Value headValue{};
        if constexpr (kKeyInValue) {
            head_ = makeNode(kMaxHeight, std::move(headValue));
        } else {
            Key headKey = [] {
                if constexpr (std::is_default_constructible_v<Key>) {
                    return Key();
                } else {
                    return Key(0);
                }
            }();
            head_ = makeNode(kMaxHeight, std::move(headKey), std::move(headValue));
        }
        tail_.fill(head_);
        tailPos_.fill(0);
    }
    ~IndexableSkipList() {
        Node* n = head_;
        while (n != nullptr) {
            Node* next = n->links()[0].next;
            n->~Node();
            n = next;
        }
        for (auto& [block, size] : blocks_) unpoison(block.get(), size);
    }
    IndexableSkipList(const IndexableSkipList&) = delete;
    IndexableSkipList& operator=(const IndexableSkipList&) = delete;

    int64_t size() const { return length_; }
    int height() const { return height_; }

    static const Key& keyOf(const Node& node) {
        if constexpr (kKeyInValue) {
            return KeyOf{}(node.value);
        } else {
            return node.key;
        }
    }

    // The node holding `key`, or nullptr.
    const Node* findNode(const Key& key) const {
        const Node* x = head_;
        for (int k = height_ - 1; k >= 0; --k) {
            const Node* next;
            while ((next = x->links()[k].next) != nullptr && compare_(keyOf(*next), key) < 0) x = next;
        }
        const Node* candidate = x->links()[0].next;
        if (candidate != nullptr && compare_(keyOf(*candidate), key) == 0) return candidate;
        return nullptr;
    }
    Value* find(const Key& key) {
        Node* node = const_cast<Node*>(findNode(key));
        return node != nullptr ? &node->value : nullptr;
    }

    // Inserts or replaces; returns the value that was replaced, if any. A
    // replacement keeps the node, so length, widths and height do not change.
    // `where`, when given, receives the node that holds the key afterwards.
    std::optional<Value> insert(Key key, Value value, Node** where = nullptr) requires(!kKeyInValue) {
        const Key& at = key;
        return insertNode(at, value, where,
                          [&](int levels) { return makeNode(levels, std::move(key), std::move(value)); });
    }
    // The same for a list whose values hold their keys.
    std::optional<Value> insertValue(Value&& value, Node** where = nullptr) requires kKeyInValue {
        const Key& at = KeyOf{}(value);
        return insertNode(at, value, where, [&](int levels) { return makeNode(levels, std::move(value)); });
    }

private:
    // `make(levels)` builds the new node; `key` stays valid until it did.
    template <class Make>
    std::optional<Value> insertNode(const Key& key, Value& value, Node** where, Make&& make) {
        std::array<Node*, kMaxHeight> located;
        std::array<int64_t, kMaxHeight> locatedPos;
        Node** pred = located.data();
        int64_t* predPos = locatedPos.data();
        const Node* last = tail_[0];
        const bool appending = last != head_ && compare_(keyOf(*last), key) < 0;
        if (appending) {
            // Appending after the largest key, the common case when a box file is
            // loaded or ids grow: the rightmost nodes are the predecessors (and
            // above the height they are the head at position 0).
            pred = tail_.data();
            predPos = tailPos_.data();
        } else if (followsFinger(key)) {
            // Right after the key inserted last and before its successor, as
            // integer ids inserted in order below a box's string keys are:
            // the last insert's predecessors are this one's as well (used in
            // place: each is read before the finger moves on past it).
            pred = finger_.data();
            predPos = fingerPos_.data();
        } else {
            locate(key, located, locatedPos);
            Node* candidate = pred[0]->links()[0].next;
            if (candidate != nullptr && compare_(keyOf(*candidate), key) == 0) {
                std::optional<Value> old(std::move(candidate->value));
                candidate->value = std::move(value);
                if (where != nullptr) *where = candidate;
                return old;
            }
        }

        int level = 0;
        while (true) {
            if (nextBit()) break;
            if (level >= kMaxHeight - 1) break;
            ++level;
        }
        if (level >= height_) {
            level = height_;
            pred[height_] = head_;
            predPos[height_] = 0;
            ++height_;
        }

        Node* node = make(level + 1);
        const int64_t p = predPos[0] + 1;
        for (int k = 0; k <= level; ++k) {
            Link& own = node->links()[k];
            Link& before = pred[k]->links()[k];
            own.width = p - predPos[k];
            own.next = before.next;
            before.next = node;
            if (own.next != nullptr) own.next->links()[k].width -= own.width - 1;
        }
        ++length_;
        if (where != nullptr) *where = node;
        if (appending) {
            // Nothing lies to the right: no link above the node's levels
            // spans it, and it is the rightmost node of each of its levels.
            for (int k = 0; k <= level; ++k) {
                tail_[k] = node;
                tailPos_[k] = p;
            }
            // The next append needs no finger.
            fingerValid_ = false;
            return std::nullopt;
        }
        for (int k = 0; k < height_; ++k) {
            finger_[k] = k <= level ? node : pred[k];
            fingerPos_[k] = k <= level ? p : predPos[k];
        }
        fingerValid_ = true;
        for (int k = level + 1; k < height_; ++k) {
            Node* next = pred[k]->links()[k].next;
            if (next != nullptr) next->links()[k].width += 1;
        }
        for (int k = 0; k < height_; ++k) {
            if (k <= level && node->links()[k].next == nullptr) {
                tail_[k] = node;
                tailPos_[k] = p;
            } else if (tail_[k] != head_ && tailPos_[k] >= p) {
                tailPos_[k] += 1;
            }
        }
        return std::nullopt;
    }

public:
    // Removes `key`; returns its value, or nothing when it was absent.
    std::optional<Value> erase(const Key& key) {
        std::array<Node*, kMaxHeight> pred;
        std::array<int64_t, kMaxHeight> predPos;
        locate(key, pred, predPos);
        Node* node = pred[0]->links()[0].next;
        if (node == nullptr || compare_(keyOf(*node), key) != 0) return std::nullopt;
        fingerValid_ = false;
        const int64_t p = predPos[0] + 1;
        const int oldHeight = height_;
        for (int k = 0; k < oldHeight; ++k) {
            Link& before = pred[k]->links()[k];
            if (k < node->levels) {
                const Link& own = node->links()[k];
                before.next = own.next;
                if (own.next != nullptr) own.next->links()[k].width += own.width - 1;
            } else if (before.next != nullptr) {
                before.next->links()[k].width -= 1;
            }
        }
        if (node->levels - 1 == height_ - 1 && height_ > 1 && head_->links()[height_ - 1].next == nullptr) {
            --height_;
        }
        for (int k = 0; k < oldHeight; ++k) {
            if (tail_[k] == node) {
                tail_[k] = pred[k];
                tailPos_[k] = predPos[k];
            } else if (tailPos_[k] > p) {
                tailPos_[k] -= 1;
            }
        }
        for (int k = height_; k < kMaxHeight; ++k) {
            tail_[k] = head_;
            tailPos_[k] = 0;
        }
        --length_;
        std::optional<Value> removed(std::move(node->value));
        freeNode(node);
        return removed;
    }

    // The node at 0-based position `index` (in key order), or nullptr.
    const Node* nodeAt(int64_t index) const {
        if (index < 0 || index >= length_) return nullptr;
        const int64_t target = index + 1;
        const Node* x = head_;
        int64_t pos = 0;
        for (int k = height_ - 1; k >= 0; --k) {
            const Node* next;
            while ((next = x->links()[k].next) != nullptr && pos + next->links()[k].width <= target) {
                pos += next->links()[k].width;
                x = next;
            }
            if (pos == target) return x;
        }
        return nullptr;
    }

    // Level-0 iteration in key order.
    const Node* first() const { return head_->links()[0].next; }

    template <class F>
    void forEach(F&& f) const {
        for (const Node* n = first(); n != nullptr; n = n->nextNode()) f(keyOf(*n), n->value);
    }

    template <class F>
    void forEachMutable(F&& f) {
        for (Node* n = head_->links()[0].next; n != nullptr; n = n->links()[0].next) f(keyOf(*n), n->value);
    }

    // Checks every structural promise: keys strictly increasing, height within
    // bounds and no node above it, every link's width equal to the distance from
    // its predecessor on that level. Returns an empty string when all hold.
    std::string checkStructure() const {
        std::ostringstream err;
        if (height_ < 1 || height_ > kMaxHeight) err << "height " << height_ << " out of range; ";
        for (int k = height_; k < kMaxHeight; ++k) {
            if (head_->links()[k].next != nullptr) err << "head links above height at " << k << "; ";
        }
        std::unordered_map<const Node*, int64_t> position;
        int64_t pos = 0;
        std::array<int64_t, kMaxHeight> levelCount{};
        for (const Node* n = first(); n != nullptr; n = n->nextNode()) {
            ++pos;
            position[n] = pos;
            if (n->levels < 1 || n->levels > height_)
                err << "node at " << pos << " has " << int{n->levels} << " levels; ";
            for (int k = 0; k < n->levels && k < kMaxHeight; ++k) ++levelCount[k];
            const Node* next = n->nextNode();
            if (next != nullptr && compare_(keyOf(*n), keyOf(*next)) >= 0)
                err << "keys out of order at " << pos << "; ";
        }
        if (pos != length_) err << "length " << length_ << " but " << pos << " nodes; ";
        for (int k = 0; k < height_; ++k) {
            int64_t prev = 0;
            int64_t count = 0;
            for (const Node* n = head_->links()[k].next; n != nullptr; n = n->links()[k].next) {
                ++count;
                auto it = position.find(n);
                if (it == position.end()) {
                    err << "level " << k << " links a node missing from level 0; ";
                    break;
                }
                if (n->links()[k].width != it->second - prev) {
                    err << "level " << k << " width " << n->links()[k].width << " at position " << it->second
                        << " should be " << (it->second - prev) << "; ";
                }
                if (it->second <= prev) err << "level " << k << " goes backwards; ";
                prev = it->second;
            }
            if (count != levelCount[k])
                err << "level " << k << " links " << count << " of " << levelCount[k] << " nodes; ";
        }
        return err.str();
    }

private:
    void locate(const Key& key, std::array<Node*, kMaxHeight>& pred, std::array<int64_t, kMaxHeight>& predPos) const {
        Node* x = head_;
        int64_t pos = 0;
        for (int k = height_ - 1; k >= 0; --k) {
            Node* next;
            while ((next = x->links()[k].next) != nullptr && compare_(keyOf(*next), key) < 0) {
                pos += next->links()[k].width;
                x = next;
            }
            pred[k] = x;
            predPos[k] = pos;
        }
    }

    // Whether `key` lies between the node inserted last and its successor,
    // with nothing removed since.
    bool followsFinger(const Key& key) const {
        if (!fingerValid_ || compare_(keyOf(*finger_[0]), key) >= 0) return false;
        const Node* next = finger_[0]->links()[0].next;
        return next == nullptr || compare_(key, keyOf(*next)) < 0;
    }

    bool nextBit() {
        if (bitsLeft_ == 0) {
            bits_ = random_();
            bitsLeft_ = 64;
        }
        const bool bit = (bits_ & 1u) != 0;
        bits_ >>= 1;
        --bitsLeft_;
        return bit;
    }

    static constexpr size_t nodeBytes(int levels) { return sizeof(Node) + sizeof(Link) * static_cast<size_t>(levels); }

    // Nodes live in blocks owned by the list, not one heap allocation each:
    // loading a box makes one node per record, and closing it frees them
    // all. A removed node's memory waits on the free list of its height for
    // the next node of that height; the blocks go with the list.
    void* takeMemory(int levels) {
        const size_t bytes = nodeBytes(levels);
        if (Node* reused = free_[static_cast<size_t>(levels)]) {
            unpoison(reused, bytes);
            free_[static_cast<size_t>(levels)] = reused->links()[0].next;
            return reused;
        }
        if (blockLeft_ < bytes) {
            // Blocks double from a few nodes up to 64 KiB, so that a small box
            // holds little memory and a large one few blocks.
            nextBlock_ = std::min<size_t>(std::max<size_t>(nextBlock_ * 2, 1024), 65536);
            const size_t size = std::max(nextBlock_, bytes);
            blocks_.emplace_back(new std::byte[size], size);
            blockAt_ = blocks_.back().first.get();
            blockLeft_ = size;
        }
        void* memory = blockAt_;
        blockAt_ += bytes;
        blockLeft_ -= bytes;
        return memory;
    }
    void giveBack(void* memory, int levels) {
        Node* node = static_cast<Node*>(memory);
        node->links()[0].next = free_[static_cast<size_t>(levels)];
        free_[static_cast<size_t>(levels)] = node;
        // The key and value are gone; only the free-list link stays readable
        // to the list, and the sanitizer build catches any other use.
        poison(reinterpret_cast<std::byte*>(node), sizeof(Node));
        if (levels > 1)
            poison(reinterpret_cast<std::byte*>(&node->links()[1]), sizeof(Link) * static_cast<size_t>(levels - 1));
    }

    // `parts`: the key and the value, or the value alone when it holds the key.
    template <class... Parts>
    Node* makeNode(int levels, Parts&&... parts) {
        void* memory = takeMemory(levels);
        Node* node;
        if constexpr ((std::is_nothrow_move_constructible_v<std::remove_reference_t<Parts>> && ...)) {
            node = new (memory) Node{{std::move(parts)..., static_cast<std::uint8_t>(levels)}};
        } else {
            try {
                node = new (memory) Node{{std::move(parts)..., static_cast<std::uint8_t>(levels)}};
            } catch (...) {
                // Nothing was built there; the memory goes straight back.
                new (&static_cast<Node*>(memory)->links()[0]) Link();
                giveBack(memory, levels);
                throw;
            }
        }
        for (int k = 0; k < levels; ++k) new (&node->links()[k]) Link();
        return node;
    }
    void freeNode(Node* node) {
        const int levels = node->levels;
        node->~Node();
        giveBack(node, levels);
    }

#if defined(__SANITIZE_ADDRESS__)
#define PELLIK_SKIP_LIST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLIK_SKIP_LIST_ASAN 1
#endif
#endif
#ifdef PELLIK_SKIP_LIST_ASAN
    static void poison(const void* at, size_t n) { __asan_poison_memory_region(at, n); }
    static void unpoison(const void* at, size_t n) { __asan_unpoison_memory_region(at, n); }
#else
    static void poison(const void*, size_t) {}
    static void unpoison(const void*, size_t) {}
#endif

    std::vector<std::pair<std::unique_ptr<std::byte[]>, size_t>> blocks_;
    std::byte* blockAt_ = nullptr;
    size_t blockLeft_ = 0;
    size_t nextBlock_ = 0;
    // Free node memory by height, chained through the first link.
    std::array<Node*, kMaxHeight + 1> free_{};
    Compare compare_;
    std::mt19937_64 random_;
    uint64_t bits_ = 0;
    int bitsLeft_ = 0;
    Node* head_;
    int height_ = 1;
    int64_t length_ = 0;
    // Rightmost node on each level (the head when a level is empty) and its
    // position; they let an append skip the search.
    std::array<Node*, kMaxHeight> tail_;
    std::array<int64_t, kMaxHeight> tailPos_;
    // The predecessors of the node inserted last (when that was no append),
    // and itself on its own levels, with their positions: where an insert of
    // the next key in order starts. Any removal makes them stale.
    std::array<Node*, kMaxHeight> finger_{};
    std::array<int64_t, kMaxHeight> fingerPos_{};
    bool fingerValid_ = false;
};

}  // namespace pellik
