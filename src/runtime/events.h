#pragma once
// Event dispatch with owned registrations.
//
// A handler is registered for an (event, handler) pair: registering a pair that is already there
// adds nothing, handlers run in registration order, and a handler registered while the event is
// being dispatched does not receive that same dispatch. Every registration belongs to a Scope; when
// the Scope is destroyed its registrations are removed, so an event can never call into an object
// that is gone.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace rt {

// Identifies a handler for deduplication: the object it belongs to plus the member function (or any
// other token that names the handler).
struct HandlerKey {
    const void* object = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method{};
    bool operator==(const HandlerKey&) const = default;

    template <class T, class M>
    static HandlerKey of(const T* obj, M T::*method) {
        static_assert(sizeof(method) <= sizeof(HandlerKey::method));
        HandlerKey k;
        k.object = obj;
        std::memcpy(k.method.data(), &method, sizeof(method));
        return k;
    }
    // A handler named by an object and a small number (for lambdas that have no member function).
    static HandlerKey token(const void* obj, unsigned tag = 0) {
        HandlerKey k;
        k.object = obj;
        std::memcpy(k.method.data(), &tag, sizeof(tag));
        return k;
    }
};

class Scope;

namespace detail {
struct SignalCore {
    virtual ~SignalCore() = default;
    virtual void removeKey(const HandlerKey& key) = 0;
};
}  // namespace detail

// Owns registrations. Destroying (or clear()-ing) a Scope removes every handler it registered.
class Scope {
  public:
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { clear(); }

    void clear() {
        auto regs = std::move(registrations_);
        registrations_.clear();
        for (auto& r : regs)
            if (auto core = r.core.lock()) core->removeKey(r.key);
    }

  private:
    template <class...>
    friend class Signal;
    struct Registration {
        std::weak_ptr<detail::SignalCore> core;
        HandlerKey key;
    };
    void remember(std::weak_ptr<detail::SignalCore> core, const HandlerKey& key) {
        registrations_.push_back({std::move(core), key});
    }
    void forget(const detail::SignalCore* core, const HandlerKey& key) {
        std::erase_if(registrations_, [&](const Registration& r) {
            return r.key == key && r.core.lock().get() == core;
        });
    }
    std::vector<Registration> registrations_;
};

template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    Signal() : core_(std::make_shared<Core>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    // A dispatch under way when the signal dies runs none of the remaining handlers.
    ~Signal() {
        core_->slots.clear();
        core_->owners.clear();
    }

    // Registers obj->method, owned by `owner`. Registering the same pair again adds nothing.
    template <class T, class M>
    void add(Scope& owner, T* obj, M T::*method) {
        add(owner, HandlerKey::of(obj, method), [obj, method](Args... a) {
            if constexpr (std::is_invocable_v<decltype(method), T*, Args...>)
                (obj->*method)(a...);
            else
                (obj->*method)();
        });
    }
    void add(Scope& owner, const HandlerKey& key, Handler fn) {
        if (core_->find(key) != core_->slots.end()) return;
        core_->slots.push_back({key, std::make_shared<Handler>(std::move(fn)), core_->generation});
        owner.remember(core_, key);
        core_->owners.push_back({key, &owner});
    }

    template <class T, class M>
    void remove(T* obj, M T::*method) {
        remove(HandlerKey::of(obj, method));
    }
    void remove(const HandlerKey& key) {
        for (auto& o : core_->owners)
            if (o.key == key) o.scope->forget(core_.get(), key);
        core_->removeKey(key);
    }

    template <class T, class M>
    bool has(T* obj, M T::*method) const {
        return has(HandlerKey::of(obj, method));
    }
    bool has(const HandlerKey& key) const { return core_->find(key) != core_->slots.end(); }
    bool empty() const { return core_->slots.empty(); }
    size_t size() const { return core_->slots.size(); }

    // Runs the handlers registered before this call, in order. A handler removed meanwhile is
    // skipped; one added meanwhile waits for the next dispatch.
    void emit(Args... args) {
        auto core = core_;  // the signal's owner may be destroyed by a handler
        const unsigned gen = ++core->generation;
        std::vector<std::pair<HandlerKey, std::weak_ptr<Handler>>> snapshot;
        snapshot.reserve(core->slots.size());
        for (auto& s : core->slots)
            if (s.addedIn < gen) snapshot.emplace_back(s.key, s.fn);
        for (auto& [key, weak] : snapshot) {
            auto fn = weak.lock();
            if (!fn) continue;
            (*fn)(args...);
        }
    }

  private:
    struct Slot {
        HandlerKey key;
        std::shared_ptr<Handler> fn;
        unsigned addedIn;
    };
    struct OwnerRef {
        HandlerKey key;
        Scope* scope;
    };
    struct Core : detail::SignalCore {
        std::vector<Slot> slots;
        std::vector<OwnerRef> owners;
        unsigned generation = 0;
        typename std::vector<Slot>::iterator find(const HandlerKey& key) {
            return std::find_if(slots.begin(), slots.end(),
                                [&](const Slot& s) { return s.key == key; });
        }
        void removeKey(const HandlerKey& key) override {
            std::erase_if(slots, [&](const Slot& s) { return s.key == key; });
            std::erase_if(owners, [&](const OwnerRef& o) { return o.key == key; });
        }
    };
    std::shared_ptr<Core> core_;
};

}  // namespace rt
