#include "runtime/warn_once.h"

#include <mutex>
#include <set>

#include "runtime/operator_log.h"

namespace rt {

bool warnOnce(const std::string& key, const std::string& message) {
    // Sound loading may report from any thread that plays, so the set is guarded.
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard lock(mutex);
    if (!seen.insert(key).second) return false;
    tellOperator(message);
    return true;
}

}  // namespace rt
