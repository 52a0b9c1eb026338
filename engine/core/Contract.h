#pragma once
// Programmer errors: a broken contract between a caller and the engine (a
// method named for a delayed call that reflect() does not declare, a stale
// handle where the contract says it cannot be). Debug builds stop at the
// fault with its message and place; release builds log it as an error and
// the caller goes on as a no-op. Bad calls that content or a player can
// cause are not contracts: they stay logged no-ops in every build.
//
//     if (!KB_CONTRACT(m, "{}: no such method", path())) return;
#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine::detail {
[[noreturn]] void contractBroken(const std::string& message, const char* file, int line);
}  // namespace engine::detail

#ifdef NDEBUG
#define KB_CONTRACT(cond, ...) (static_cast<bool>(cond) ? true : (::engine::Log::errorf(__VA_ARGS__), false))
#else
#define KB_CONTRACT(cond, ...) \
    (static_cast<bool>(cond) ? true : (::engine::detail::contractBroken(fmt::format(__VA_ARGS__), __FILE__, __LINE__), false))
#endif
