/*
 * Lifts the process's soft descriptor limit as far as it may go, then turns a descriptor count
 * into a connection cap.
 */
#include "server/descriptor_limit.h"

#include <sys/resource.h>

#include <algorithm>

namespace scores {

std::size_t raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // On failure `limit` keeps the old soft value, which is still in force.
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    // "Unlimited" still ends somewhere; a million connections is more than one process serves.
    constexpr rlim_t kMost = 1'048'576;
    return std::size_t(limit.rlim_cur == RLIM_INFINITY ? kMost : std::min(limit.rlim_cur, kMost));
}

std::size_t connectionCapFor(std::size_t descriptors) {
    // 1,024 gives 896; at 256 or fewer, half: 200 gives 100, and 0 still gives 1.
    return descriptors > 2 * kDescriptorsForTheRest ? descriptors - kDescriptorsForTheRest
                                                    : std::max<std::size_t>(descriptors / 2, 1);
}

}  // namespace scores
