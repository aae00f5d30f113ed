/*
 * Passes box changes to listeners in two steps: enqueue numbers and stores a change, and deliver
 * later hands the stored ones out in order. A Subscription shares its entry with the stream, so a
 * cancellation takes effect even during a delivery. Exceptions from callbacks are turned into
 * notices and do not stop the remaining listeners.
 */
#include "pellik/change_stream.h"

#include <exception>

namespace pellik {

namespace {

template <class F>
void callGuarded(NoticeSink& notices, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        notices.notice(std::string("A box change listener failed: ") + e.what());
    } catch (...) {
        notices.notice("A box change listener failed.");
    }
}

}  // namespace

ChangeStream::Subscription& ChangeStream::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Without this the listener held so far would stay subscribed with no handle left to
        // cancel it.
        cancel();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void ChangeStream::Subscription::cancel() {
    if (entry_) {
        entry_->cancelled = true;
        entry_->onChange = nullptr;
        entry_->onDone = nullptr;
        entry_.reset();
    }
}

ChangeStream::ChangeStream(NoticeSink& notices) : notices_(&notices) {}

ChangeStream::Subscription ChangeStream::listen(Listener onChange, std::function<void()> onDone) {
    auto entry = std::make_shared<Subscription::Entry>();
    entry->onChange = std::move(onChange);
    entry->onDone = std::move(onDone);
    // Changes numbered up to here predate the subscription, even if still queued: with since at 5,
    // change 5 is skipped and 6 is delivered.
    entry->since = sequence_;
    if (closed_) {
        if (entry->onDone) callGuarded(*notices_, entry->onDone);
        entry->cancelled = true;
        return Subscription(entry);
    }
    listeners_.push_back(entry);
    return Subscription(entry);
}

bool ChangeStream::hasListeners() const {
    for (const auto& l : listeners_) {
        if (!l->cancelled) return true;
    }
    return false;
}

void ChangeStream::enqueue(BoxChange change) {
    if (closed_) return;
    ++sequence_;
    // Nobody subscribed now could ever receive it.
    if (!hasListeners()) return;
    queue_.push_back(Queued{sequence_, std::move(change)});
}

void ChangeStream::deliver() {
    // A listener may cause a nested call. It returns at once, and the outer loop picks up whatever
    // was enqueued, which keeps the order.
    if (delivering_) return;
    delivering_ = true;
    while (!queue_.empty()) {
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        // Copy: a listener may subscribe or cancel while it runs.
        const auto listeners = listeners_;
        for (const auto& l : listeners) {
            if (l->cancelled || l->since >= next.sequence || !l->onChange) continue;
            // A listener that cancels itself clears the entry's onChange while running; this copy
            // keeps the function alive until it returns.
            const Listener onChange = l->onChange;
            callGuarded(*notices_, [&] { onChange(next.change); });
        }
    }
    std::erase_if(listeners_, [](const auto& l) { return l->cancelled; });
    delivering_ = false;
}

void ChangeStream::close() {
    if (closed_) return;
    // Runs before closed_ is set, so changes that listeners enqueue meanwhile are still accepted.
    deliver();
    closed_ = true;
    auto listeners = std::move(listeners_);
    listeners_.clear();
    for (const auto& l : listeners) {
        if (l->cancelled) continue;
        l->cancelled = true;
        if (l->onDone) {
            const auto onDone = std::move(l->onDone);
            callGuarded(*notices_, onDone);
        }
        l->onChange = nullptr;
    }
}

}  // namespace pellik
