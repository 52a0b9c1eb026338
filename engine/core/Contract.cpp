#include "engine/core/Contract.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void contractBroken(const std::string& message, const char* file, int line) {
    Log::error(message);  // the log file and listeners keep it too
    std::fprintf(stderr, "%s:%d: broken contract: %s\n", file, line, message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
