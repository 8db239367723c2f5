#pragma once
// Who holds the server's connection slots. Each address group (one IPv4 address, one IPv6 /64)
// may hold a share of them, and so may each wider block (an IPv6 /48) in all, so that one host
// opening sockets as fast as it can takes its own share and leaves the others' alone. A new
// connection that finds no slot free takes the slot of the connection that has waited longest
// for a next request of which nothing has arrived: of its own group when the group is at its
// share, of its block when the block is, else of anyone's. When none is waiting so it is refused,
// and the connections of that scope partway through a request's head are named to the caller, to
// be given a short while to finish it. A connection with a whole head in is never displaced.
// Safe to call from several threads at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
        // Refused: the connections that could give way once their head ran out of time. Each is
        // named once; the caller shortens their deadline.
        std::vector<Id> hurried;
    };
    // A connection of `group` (and of `block`, when not empty) wants a slot; `id` is the caller's
    // name for it, unique among those admitted and not yet released. It starts busy.
    Admission admit(Id id, const std::string& group, const std::string& block = {});
    // The connection waits for a request of which nothing has arrived.
    void idle(Id id);
    // Part of a request's head has come.
    void begun(Id id);
    // The request's head is in (or the connection is between reading and waiting): it keeps its
    // slot until it ends or is idle again.
    void busy(Id id);
    // The connection ended; nothing happens when it had been displaced already.
    void release(Id id);

    // No new connection could be admitted now: every slot is held and none of them idle.
    bool full() const;
    // The server is full and new connections wait: the heads begun and not yet named, named as
    // by a refusal.
    std::vector<Id> hurryEveryone();
    std::size_t held() const;
    std::size_t total() const { return total_; }
    std::size_t perGroup() const { return perGroup_; }

  private:
    enum class State { Busy, Idle, Begun };
    struct Group {
        std::size_t held = 0;
        // Longest waiting first.
        std::list<Id> idle, begun;
        std::list<Id>& waiting(State s) { return s == State::Idle ? idle : begun; }
    };
    struct Holder {
        std::string group, block;
        State state = State::Busy;
        // Where it stands in the lists of its state: everyone's, its group's, its block's.
        std::array<std::list<Id>::iterator, 3> at{};
    };
    Group* atShareLocked(const std::string& key);
    std::vector<Id> hurryLocked(Group& scope);
    void moveLocked(Id id, State to);
    void dropLocked(Id id);

    std::size_t total_, perGroup_;
    std::string unshared_;
    mutable std::mutex mutex_;
    std::unordered_map<Id, Holder> holders_;
    std::unordered_map<std::string, Group> groups_;  // groups and blocks, by name
    Group everyone_;                                 // its `held` unused: holders_.size()
};

}  // namespace scores
