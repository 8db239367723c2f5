/*
 * Picks the destination anew on each call, so diagnostics may be set later.
 */
#include "runtime/context.h"

#include <ostream>

#include "runtime/operator_log.h"

namespace rt {

void tellOperator(const Context& ctx, const std::string& line) {
    if (ctx.diagnostics)
        writeLine(*ctx.diagnostics, line);
    else
        tellOperator(line);
}

}  // namespace rt
