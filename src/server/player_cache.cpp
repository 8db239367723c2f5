/*
 * Answers lookups from a map under a shared lock and changes it under an exclusive one. A lookup
 * hands out the era with the ids it lacks, and remember() takes the database's answer back with
 * that era. Emptying the map raises the era, so answers to earlier lookups are dropped.
 */
#include "server/player_cache.h"

#include <mutex>

namespace scores {

PlayerCache::PlayerCache(std::size_t most) : most_(most) {}

PlayerCache::Lookup PlayerCache::lookup(const std::vector<std::string>& ids) const {
    Lookup out;
    std::shared_lock lock(mutex_);
    if (!hearing_) return out;
    out.used = true;
    out.era = era_;
    for (const std::string& id : ids) {
        // An id remembered as no one's goes into neither list, so it is not asked for again.
        const auto it = players_.find(id);
        if (it == players_.end())
            out.missing.push_back(id);
        else if (it->second)
            out.found.push_back({id, it->second->username, it->second->points});
    }
    return out;
}

void PlayerCache::remember(std::uint64_t era, const std::vector<std::string>& asked,
                           const std::vector<Player>& rows) {
    std::unordered_map<std::string, const Player*> byId;
    for (const Player& p : rows) byId.emplace(p.id, &p);
    std::unique_lock lock(mutex_);
    if (!hearing_ || era != era_) return;
    // Counts ids already held as new: with most_ 10, 8 held and 3 asked, all is forgotten and
    // these rows are not kept.
    if (players_.size() + asked.size() > most_) return forget();
    for (const std::string& id : asked) {
        const auto row = byId.find(id);
        // try_emplace leaves an entry a commit wrote meanwhile as it is.
        players_.try_emplace(
            id, row == byId.end()
                    ? std::nullopt
                    : std::optional<Shown>(Shown{row->second->username, row->second->points}));
    }
}

void PlayerCache::write(const Player& player) {
    std::unique_lock lock(mutex_);
    if (!hearing_) return;
    // Emptied before the insert, so the committed row itself stays.
    if (players_.size() >= most_) forget();
    players_.insert_or_assign(player.id, Shown{player.username, player.points});
}

void PlayerCache::hearing(bool everyCommit) {
    std::unique_lock lock(mutex_);
    hearing_ = everyCommit;
    forget();
}

bool PlayerCache::inUse() const {
    std::shared_lock lock(mutex_);
    return hearing_;
}

void PlayerCache::forget() {
    players_.clear();
    ++era_;
}

}  // namespace scores
