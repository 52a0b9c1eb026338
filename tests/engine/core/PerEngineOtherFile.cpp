// The other file of PerEngine.UnnamedNamespaceServicesOfOneNameStayApart:
// its own Probe, named as the test file's.
#include <string>

#include "engine/core/Engine.h"

namespace {
struct Probe {
    explicit Probe(engine::Engine&) {}
    std::string text = "other";
    int value = 2;
};
}  // namespace

int& probeOfTheOtherFile(engine::Engine& e) { return e.service<Probe>().value; }
