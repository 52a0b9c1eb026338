// An animator controller description (clips it names come from content/).
#include "engine/animation/AnimatorController.h"
#include "fuzz/FuzzSupport.h"

// Passes each input that parses as JSON to the controller parser and aborts if a refusal has no
// error text or an accepted controller is inconsistent.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    nlohmann::json doc;
    if (!fuzz::document(data, size, doc)) return 0;
    std::string error;
    auto c = engine::AnimatorController::parse(doc, "fuzz", error);
    if (!c && error.empty()) fuzz::fail("a refused controller without an error");
    // With three states, a defaultState of 0 to 2 passes; -1 or 3 aborts.
    if (c && (c->states.empty() || c->defaultState < 0 || c->defaultState >= int(c->states.size())))
        fuzz::fail("a controller whose default state is not one of its states");
    return 0;
}
