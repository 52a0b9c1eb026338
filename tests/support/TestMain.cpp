// The main of every test program: the same environment whether ctest runs
// one discovered test or a developer runs the program by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/Holder.h"
#include "tests/support/Modules.h"

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);        // no sound card needed, nothing heard
    setenv("KB_CONTENT_DIR", KB_CONTENT_DIR, 1);  // this tree's shipped content
    testing_support::registerModules();           // what the program links, as main would
    engine::TypeRegistry::add<testing_support::Holder>();  // named by tests/fixtures
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
