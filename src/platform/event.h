#pragma once
// Multicast callback: subscribe returns a Connection that ends the subscription when it is
// destroyed (or disconnected), so a subscriber that dies takes its handlers with it and nothing
// is handed back by hand. Handlers run in subscription order. A handler may disconnect itself or
// any other while the event is raised; one removed during raising is not called afterwards, one
// added during raising waits for the next raise. The event may even die inside its own raise.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lp {

using EventToken = std::uint64_t;

namespace detail {
// What a connection needs of its event, without knowing the handler's signature.
struct EventCoreBase {
    virtual ~EventCoreBase() = default;
    virtual void drop(EventToken token) = 0;
};
}  // namespace detail

// One subscription. Move-only; destroying it (or the event) ends it, whichever comes first.
class [[nodiscard]] Connection {
  public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventCoreBase> core, EventToken token)
        : core_(std::move(core)), token_(token) {}
    Connection(Connection&& other) noexcept
        : core_(std::move(other.core_)), token_(std::exchange(other.token_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            core_ = std::move(other.core_);
            token_ = std::exchange(other.token_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect() {
        if (auto core = core_.lock()) core->drop(token_);
        core_.reset();
        token_ = 0;
    }
    bool connected() const { return token_ != 0 && !core_.expired(); }

  private:
    std::weak_ptr<detail::EventCoreBase> core_;
    EventToken token_ = 0;
};

// Connections kept for as long as their holder lives (a view keeps one for its subscriber).
class Connections {
  public:
    void add(Connection c) { list_.push_back(std::move(c)); }
    void clear() { list_.clear(); }

  private:
    std::vector<Connection> list_;
};

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // Subscribers belong to one event: a copy starts with none, a move takes them along.
    Event(const Event&) : core_(std::make_shared<Core>()) {}
    Event& operator=(const Event&) { return *this; }
    Event(Event&& other) : core_(std::exchange(other.core_, std::make_shared<Core>())) {}
    Event& operator=(Event&& other) {
        core_ = std::exchange(other.core_, std::make_shared<Core>());
        return *this;
    }

    Connection subscribe(Handler handler) {
        const EventToken token = ++core_->lastToken;
        core_->entries.push_back({token, std::move(handler), true});
        return Connection(core_, token);
    }

    // Ends every subscription (their connections then do nothing).
    void clear() {
        for (auto& e : core_->entries) e.live = false;
        if (core_->raising == 0) core_->compact();
    }

    bool hasSubscribers() const {
        for (const auto& e : core_->entries) {
            if (e.live) return true;
        }
        return false;
    }

    void raise(Args... args) {
        const std::shared_ptr<Core> core = core_;  // keeps the list alive if a handler ends us
        ++core->raising;
        const std::size_t count = core->entries.size();  // late subscribers wait for the next
        for (std::size_t i = 0; i < count; ++i) {
            if (!core->entries[i].live) continue;
            Handler h = core->entries[i].handler;  // a copy: the vector may grow while it runs
            h(args...);
        }
        if (--core->raising == 0) core->compact();
    }

  private:
    struct Entry {
        EventToken token;
        Handler handler;
        bool live;
    };
    struct Core final : detail::EventCoreBase {
        std::vector<Entry> entries;
        EventToken lastToken = 0;
        int raising = 0;
        void drop(EventToken token) override {
            for (auto& e : entries) {
                if (e.token == token) e.live = false;
            }
            if (raising == 0) compact();
        }
        void compact() {
            std::erase_if(entries, [](const Entry& e) { return !e.live; });
        }
    };
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace lp
