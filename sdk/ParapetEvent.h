#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace resident::PTSDKApp {

// A multicast callback taking a text. Subscribing and removing swap in a new
// handler list with compare-and-swap, so both are safe from any thread while
// raising reads a consistent list.
class ParapetEvent {
public:
    using Handler = std::function<void(const std::string&)>;
    using Subscription = std::uint64_t;

    Subscription Add(Handler handler);
    void Remove(Subscription subscription);
    bool HasSubscribers() const;
    void Raise(const std::string& message) const;

private:
    struct Entry {
        Subscription id;
        Handler handler;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> handlers_ = std::make_shared<const List>();
    std::atomic<Subscription> nextId_{1};
};

}  // namespace resident::PTSDKApp
