/*
 * Counts connections against a total and against shares per group and block, all under one mutex
 * that the functions ending in Locked expect to be held. The state calls go through moveLocked,
 * which keeps a waiting connection in the lists of everyone, its group and its block at once, so
 * admit can pick one to displace without a search. dropLocked takes back what admit counted, for a
 * release and a displacement alike.
 */
#include "server/connection_slots.h"

#include <algorithm>

namespace scores {

ConnectionSlots::ConnectionSlots(std::size_t total, std::size_t perGroup, std::string unshared)
    : total_(std::max<std::size_t>(total, 1)),
      perGroup_(std::clamp<std::size_t>(perGroup, 1, std::max<std::size_t>(total, 1))),
      unshared_(std::move(unshared)) {}

ConnectionSlots::Group* ConnectionSlots::atShareLocked(const std::string& key) {
    const auto it = groups_.find(key);
    return it != groups_.end() && it->second.held >= perGroup_ ? &it->second : nullptr;
}

ConnectionSlots::Admission ConnectionSlots::admit(Id id, const std::string& group,
                                                  const std::string& block) {
    std::lock_guard lock(mutex_);
    Admission out;
    const bool shared = unshared_.empty() || group != unshared_;
    // Where room has to be made, if anywhere: the narrowest scope that is at its limit.
    Group* scope = nullptr;
    if (shared) scope = atShareLocked(group);
    if (shared && !scope && !block.empty()) scope = atShareLocked(block);
    // The total comes last: a slot taken from just anyone would leave a full group or block above
    // its share.
    if (!scope && holders_.size() >= total_) scope = &everyone_;
    if (scope) {
        if (scope->idle.empty()) {
            out.hurried = hurryLocked(*scope);
            return out;
        }
        out.displaced = scope->idle.front();
        // This may erase the group that scope points into, so scope must not be used afterwards.
        dropLocked(*out.displaced);
    }
    ++groups_[group].held;
    if (shared && !block.empty()) ++groups_[block].held;
    // An unshared group's block is stored empty because it was not counted, and dropLocked relies
    // on that.
    holders_.emplace(id, Holder{group, shared ? block : std::string(), State::Busy, {}});
    out.admitted = true;
    return out;
}

void ConnectionSlots::moveLocked(Id id, State to) {
    const auto it = holders_.find(id);
    // Repeating a state keeps the connection's place in the queue.
    if (it == holders_.end() || it->second.state == to) return;
    Holder& h = it->second;
    const std::array<Group*, 3> scopes = {&everyone_, &groups_[h.group],
                                          h.block.empty() ? nullptr : &groups_[h.block]};
    for (std::size_t i = 0; i < scopes.size(); ++i) {
        if (!scopes[i]) continue;
        if (h.state != State::Busy) scopes[i]->waiting(h.state).erase(h.at[i]);
        if (to != State::Busy) {
            auto& list = scopes[i]->waiting(to);
            h.at[i] = list.insert(list.end(), id);
        }
    }
    h.state = to;
}

void ConnectionSlots::idle(Id id) {
    std::lock_guard lock(mutex_);
    moveLocked(id, State::Idle);
}

void ConnectionSlots::begun(Id id) {
    std::lock_guard lock(mutex_);
    moveLocked(id, State::Begun);
}

void ConnectionSlots::busy(Id id) {
    std::lock_guard lock(mutex_);
    moveLocked(id, State::Busy);
}

void ConnectionSlots::release(Id id) {
    std::lock_guard lock(mutex_);
    dropLocked(id);
}

void ConnectionSlots::dropLocked(Id id) {
    const auto it = holders_.find(id);
    if (it == holders_.end()) return;
    // Leaves the waiting lists first, while the groups that own them still exist.
    moveLocked(id, State::Busy);
    // Its group always counted it (an empty one too, for a peer whose address was lost before
    // it was taken); its block only when it had one.
    for (const std::string* key : {&it->second.group, &it->second.block}) {
        if (key == &it->second.block && key->empty()) continue;
        const auto g = groups_.find(*key);
        if (--g->second.held == 0) groups_.erase(g);
    }
    holders_.erase(it);
}

std::vector<ConnectionSlots::Id> ConnectionSlots::hurryLocked(Group& scope) {
    // A copy, since moveLocked erases from the list being walked. Becoming busy keeps these from
    // being named again by the next refusal.
    std::vector<Id> slow(scope.begun.begin(), scope.begun.end());
    for (const Id id : slow) moveLocked(id, State::Busy);
    return slow;
}

std::vector<ConnectionSlots::Id> ConnectionSlots::hurryEveryone() {
    std::lock_guard lock(mutex_);
    return hurryLocked(everyone_);
}

bool ConnectionSlots::full() const {
    std::lock_guard lock(mutex_);
    // False is no promise of admission: a group at its share with none idle is still refused.
    return holders_.size() >= total_ && everyone_.idle.empty();
}

std::size_t ConnectionSlots::held() const {
    std::lock_guard lock(mutex_);
    return holders_.size();
}

}  // namespace scores
