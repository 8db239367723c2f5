#include "runtime/context.h"

#include <ostream>

namespace rt {

void tellOperator(const Context& ctx, const std::string& line) {
    if (ctx.diagnostics) *ctx.diagnostics << "kalvorin: " << line << "\n";
}

}  // namespace rt
