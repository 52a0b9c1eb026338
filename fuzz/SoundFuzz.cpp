// A synthesised sound description.
#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundSynth.h"
#include "fuzz/FuzzSupport.h"

// Builds a clip from a parsed document; a refusal must carry an error, and a clip's samples must
// stay in range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    if (!fuzz::document(data, size, doc)) return 0;
    std::string error;
    auto clip = engine::SoundSynth::build(doc, "fuzz", error);
    if (!clip && error.empty()) fuzz::fail("a refused sound without an error");
    // NaN fails both comparisons, so the negated test reports it too.
    if (clip)
        for (float s : clip->samples)
            if (!(s >= -1 && s <= 1)) fuzz::fail("a sample outside -1..1");
    return 0;
}
