#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace resident::host {

// A list of callbacks a widget calls (a button's click, a slider's value).
// A listener added while the event runs waits for the next run; one removed
// while it runs is not called any more.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    ListenerId AddListener(Listener listener) {
        entries_.push_back({next_, std::make_shared<Listener>(std::move(listener))});
        return next_++;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries_.clear(); }
    std::size_t listenerCount() const { return entries_.size(); }

    void Invoke(Args... args) {
        if (entries_.empty()) return;
        std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot)
            if (Registered(e.id)) (*e.fn)(args...);
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> fn;
    };
    bool Registered(ListenerId id) const {
        return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    }
    std::vector<Entry> entries_;
    ListenerId next_ = 1;
};

}  // namespace resident::host
