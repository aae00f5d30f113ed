#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "pellik/key.h"
#include "pellik/notice_sink.h"
#include "pellik/value.h"

namespace pellik {

// One change of a box: a key written (its new value) or deleted (the value
// it held).
struct BoxChange {
    Key key;
    Value value;
    bool deleted = false;

    friend bool operator==(const BoxChange&, const BoxChange&) = default;
};

// The broadcast stream of a box's changes. Events are queued when a write
// changes the index and handed to the listeners when the write's call is
// over (deliver()), never from inside the engine's own work: a listener may
// therefore read and write the box itself. A listener gets only the events
// queued while it was subscribed. An exception thrown by a listener is
// printed and goes no further: the write it reports has already happened.
class ChangeStream {
public:
    using Listener = std::function<void(const BoxChange&)>;

    // Cancels its subscription when cancelled or destroyed.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        ~Subscription() { cancel(); }
        void cancel();

    private:
        friend class ChangeStream;
        struct Entry;
        explicit Subscription(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
        std::shared_ptr<Entry> entry_;
    };

    // A listener's failure is reported to `notices`, which must outlive the
    // stream.
    explicit ChangeStream(NoticeSink& notices = standardOutputNotices());

    // `onDone` runs once when the stream is closed. Subscribing to a closed
    // stream yields a subscription that only gets `onDone`, at once.
    Subscription listen(Listener onChange, std::function<void()> onDone = {});

    bool hasListeners() const;
    // Queues `change` for the listeners subscribed now; deliver() hands it
    // to them.
    void enqueue(BoxChange change);
    // Hands every queued event to its listeners, in the order queued. Calls
    // made while delivering (from a listener) return at once: the outer
    // delivery goes on with whatever they queued.
    void deliver();
    // Delivers what is queued, then ends the stream for every listener.
    void close();
    bool isClosed() const { return closed_; }

private:
    struct Queued {
        std::uint64_t sequence;
        BoxChange change;
    };

    NoticeSink* notices_;
    std::vector<std::shared_ptr<Subscription::Entry>> listeners_;
    std::deque<Queued> queue_;
    std::uint64_t sequence_ = 0;
    bool delivering_ = false;
    bool closed_ = false;
};

struct ChangeStream::Subscription::Entry {
    Listener onChange;
    std::function<void()> onDone;
    std::uint64_t since = 0;
    bool cancelled = false;
};

}  // namespace pellik
