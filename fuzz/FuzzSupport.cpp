#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"
#include "tests/support/Modules.h"

namespace fuzz {

engine::Engine& quietEngine() {
    static engine::Engine* e = [] {
        testing_support::registerModules();  // what the program links, as the game's main does
        engine::Log::setConsoleEnabled(false);
        engine::EngineConfig c;
        c.contentDir = KB_CONTENT_DIR;
        return new engine::Engine(c);  // lives for the process, as the game's does
    }();
    return *e;
}

std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

bool document(const uint8_t* data, size_t size, nlohmann::json& out) {
    std::string error;
    return engine::JsonDocument::parse(text(data, size), out, error);
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
