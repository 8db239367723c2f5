#pragma once
// Every connection is a file descriptor, so the number of connections the server can hold follows
// from the process's descriptor limit. Distributions start programs with a low soft limit (often
// 1,024) below a much higher hard one; past the limit, accepting fails and every client waits.

#include <cstddef>

namespace scores {

// Descriptors kept back from the connections for everything else the server opens: the database
// and its journal, PostgreSQL and token-check connections, the log, the listening socket.
constexpr std::size_t kDescriptorsForTheRest = 128;

// Raises the soft descriptor limit to the hard one where it is lower; returns the limit now in
// force.
std::size_t raiseDescriptorLimit();

// The connections that fit under `descriptors`, leaving kDescriptorsForTheRest for the rest.
std::size_t connectionCapFor(std::size_t descriptors);

}  // namespace scores
