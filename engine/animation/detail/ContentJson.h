#pragma once
// Reads one animation asset file, content/<folder>/<name>.json. Internal to
// engine/animation.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::detail {

// Fills `file` with the path it tried and `doc` with the parsed document
// (comments allowed). On failure returns false with `error` set: "no <what>
// "<name>" (<file> not found)" or "<file>: not valid JSON: ...".
bool readContentJson(std::string_view folder, const std::string& name, std::string_view what,
                     nlohmann::json& doc, std::string& file, std::string& error);

}  // namespace engine::detail
