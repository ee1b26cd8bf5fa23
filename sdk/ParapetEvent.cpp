/*
 * Publishes each change of subscribers as a fresh copy of an immutable list, while Raise walks the
 * snapshot it loaded.
 */
#include "sdk/ParapetEvent.h"

#include <algorithm>

namespace resident::PTSDKApp {

ParapetEvent::Subscription ParapetEvent::Add(Handler handler) {
    Subscription id = nextId_.fetch_add(1);
    auto current = std::atomic_load(&handlers_);
    std::shared_ptr<const List> next;
    // A failed exchange reloads current, so the copy is rebuilt from the newest list. The handler
    // is copied, not moved, because a retry needs it again.
    do {
        auto copy = std::make_shared<List>(*current);
        copy->push_back({id, handler});
        next = std::move(copy);
    } while (!std::atomic_compare_exchange_weak(&handlers_, &current, next));
    return id;
}

void ParapetEvent::Remove(Subscription subscription) {
    auto current = std::atomic_load(&handlers_);
    std::shared_ptr<const List> next;
    do {
        auto copy = std::make_shared<List>(*current);
        std::erase_if(*copy, [subscription](const Entry& entry) { return entry.id == subscription; });
        next = std::move(copy);
    } while (!std::atomic_compare_exchange_weak(&handlers_, &current, next));
}

bool ParapetEvent::HasSubscribers() const {
    return !std::atomic_load(&handlers_)->empty();
}

// Handlers may subscribe or remove during the walk; this pass still calls the old list.
void ParapetEvent::Raise(const std::string& message) const {
    auto handlers = std::atomic_load(&handlers_);
    for (const auto& entry : *handlers)
        if (entry.handler) entry.handler(message);
}

}  // namespace resident::PTSDKApp
