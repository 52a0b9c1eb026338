/*
 * Installs a factory that makes a new ContentLoader for the engine it is given.
 */
#include "engine/content/ContentModule.h"

#include <memory>

#include "engine/content/Content.h"
#include "engine/core/ContentReader.h"

namespace engine {

void ContentModule::registerAll() {
    ContentReader::install([](Engine& e) -> std::unique_ptr<ContentReader> { return std::make_unique<ContentLoader>(e); });
}

}  // namespace engine
