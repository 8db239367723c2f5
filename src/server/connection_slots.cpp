#include "server/connection_slots.h"

#include <algorithm>

namespace scores {

ConnectionSlots::ConnectionSlots(std::size_t total, std::size_t perGroup, std::string unshared)
    : total_(std::max<std::size_t>(total, 1)),
      perGroup_(std::clamp<std::size_t>(perGroup, 1, std::max<std::size_t>(total, 1))),
      unshared_(std::move(unshared)) {}

ConnectionSlots::Admission ConnectionSlots::admit(Id id, const std::string& group) {
    std::lock_guard lock(mutex_);
    Admission out;
    const auto known = groups_.find(group);
    if (known != groups_.end() && known->second.held >= perGroup_ &&
        (unshared_.empty() || group != unshared_)) {
        // The group is at its share: only one of its own idle connections can make room.
        if (known->second.idle.empty()) return out;
        out.displaced = known->second.idle.front();
    } else if (holders_.size() >= total_) {
        if (idle_.empty()) return out;
        out.displaced = idle_.front();
    }
    if (out.displaced) dropLocked(*out.displaced);
    ++groups_[group].held;
    holders_.emplace(id, Holder{group, false, {}, {}});
    out.admitted = true;
    return out;
}

void ConnectionSlots::idle(Id id) {
    std::lock_guard lock(mutex_);
    const auto it = holders_.find(id);
    if (it == holders_.end() || it->second.idle) return;
    Holder& h = it->second;
    Group& g = groups_[h.group];
    h.idle = true;
    h.inAll = idle_.insert(idle_.end(), id);
    h.inGroup = g.idle.insert(g.idle.end(), id);
}

void ConnectionSlots::busy(Id id) {
    std::lock_guard lock(mutex_);
    const auto it = holders_.find(id);
    if (it != holders_.end()) busyLocked(it->second, groups_[it->second.group]);
}

void ConnectionSlots::busyLocked(Holder& h, Group& g) {
    if (!h.idle) return;
    idle_.erase(h.inAll);
    g.idle.erase(h.inGroup);
    h.idle = false;
}

void ConnectionSlots::release(Id id) {
    std::lock_guard lock(mutex_);
    dropLocked(id);
}

void ConnectionSlots::dropLocked(Id id) {
    const auto it = holders_.find(id);
    if (it == holders_.end()) return;
    const auto g = groups_.find(it->second.group);
    busyLocked(it->second, g->second);
    if (--g->second.held == 0) groups_.erase(g);
    holders_.erase(it);
}

bool ConnectionSlots::full() const {
    std::lock_guard lock(mutex_);
    return holders_.size() >= total_ && idle_.empty();
}

std::size_t ConnectionSlots::held() const {
    std::lock_guard lock(mutex_);
    return holders_.size();
}

}  // namespace scores
