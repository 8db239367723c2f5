#pragma once
// Who holds the server's connection slots. Each address group (one IPv4 address, one IPv6 /64)
// may hold a share of them, so that one host opening sockets as fast as it can takes its own share
// and leaves the others' alone. A new connection that finds no slot free takes the slot of the
// connection that has waited longest for a next request (of its own group when the group is at its
// share, else of anyone's); when every slot is busy with a request it is refused. Safe to call from
// several threads at once.

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace scores {

class ConnectionSlots {
  public:
    using Id = std::uint64_t;

    // `unshared`: a group held to no share but the total, the proxy in front whose connections
    // carry every player's requests.
    ConnectionSlots(std::size_t total, std::size_t perGroup, std::string unshared = {});

    struct Admission {
        bool admitted = false;
        // The idle connection that gave up its slot for this one: the caller closes it.
        std::optional<Id> displaced;
    };
    // A connection of `group` wants a slot; `id` is the caller's name for it, unique among those
    // admitted and not yet released.
    Admission admit(Id id, const std::string& group);
    // The connection waits for a request of which nothing has arrived, or stops waiting.
    void idle(Id id);
    void busy(Id id);
    // The connection ended; nothing happens when it had been displaced already.
    void release(Id id);

    // No new connection could be admitted now: every slot is held and none of them idle.
    bool full() const;
    std::size_t held() const;
    std::size_t total() const { return total_; }
    std::size_t perGroup() const { return perGroup_; }

  private:
    struct Group {
        std::size_t held = 0;
        std::list<Id> idle;  // longest waiting first
    };
    struct Holder {
        std::string group;
        bool idle = false;
        std::list<Id>::iterator inAll, inGroup;
    };
    void dropLocked(Id id);
    void busyLocked(Holder& holder, Group& group);

    std::size_t total_, perGroup_;
    std::string unshared_;
    mutable std::mutex mutex_;
    std::unordered_map<Id, Holder> holders_;
    std::unordered_map<std::string, Group> groups_;
    std::list<Id> idle_;  // every group's, longest waiting first
};

}  // namespace scores
