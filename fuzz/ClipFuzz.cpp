// A keyframe clip description.
#include "engine/animation/AnimationClip.h"
#include "fuzz/FuzzSupport.h"

// Passes each input that parses as JSON to the clip parser and aborts on a silent refusal or a bad
// length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    nlohmann::json doc;
    if (!fuzz::document(data, size, doc)) return 0;
    std::string error;
    auto clip = engine::AnimationClip::parse(doc, "fuzz", error);
    if (!clip && error.empty()) fuzz::fail("a refused clip without an error");
    // The negated form also catches NaN, which length <= 0 would miss.
    if (clip && !(clip->length > 0)) fuzz::fail("a clip without a positive length");
    return 0;
}
