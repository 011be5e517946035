#pragma once
// Multicast callback: subscribe / unsubscribe by token, raise in subscription order.
// A handler may unsubscribe itself or any other handler while the event is raised; a handler
// removed during raising is not called afterwards, one added during raising waits for the
// next raise.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lp {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    EventToken subscribe(Handler handler) {
        const EventToken token = ++lastToken_;
        entries_.push_back({token, std::move(handler), true});
        return token;
    }

    void unsubscribe(EventToken token) {
        for (auto& e : entries_) {
            if (e.token == token) e.live = false;
        }
        if (raising_ == 0) compact();
    }

    void clear() {
        for (auto& e : entries_) e.live = false;
        if (raising_ == 0) compact();
    }

    bool hasSubscribers() const {
        for (const auto& e : entries_) {
            if (e.live) return true;
        }
        return false;
    }

    void raise(Args... args) {
        ++raising_;
        const std::size_t count = entries_.size();  // late subscribers wait for the next raise
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries_[i].live) continue;
            Handler h = entries_[i].handler;  // a copy: the vector may grow while it runs
            h(args...);
        }
        if (--raising_ == 0) compact();
    }

  private:
    struct Entry {
        EventToken token;
        Handler handler;
        bool live;
    };
    void compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    }
    std::vector<Entry> entries_;
    EventToken lastToken_ = 0;
    int raising_ = 0;
};

}  // namespace lp
