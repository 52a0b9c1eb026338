#pragma once
// Shared set-up of the fuzz programs: one quiet engine on the shipped content
// (templates, clips and materials that inputs name resolve as in the game).
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace fuzz {

engine::Engine& quietEngine();
std::string text(const uint8_t* data, size_t size);
// Parses with the readers' own limits; false for input that is not a document.
bool document(const uint8_t* data, size_t size, nlohmann::json& out);
// Stops the run with a message (libFuzzer keeps the input as a crash).
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz
