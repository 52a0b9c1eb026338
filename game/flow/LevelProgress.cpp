/*
 * Stores the place in the level list unchecked and repairs it on reading, picks the entry that
 * follows, and parses typed level numbers.
 */
#include "game/flow/LevelProgress.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "engine/Prelude.h"
#include "game/flow/SavedKeys.h"

namespace {
int positiveModulo(int v, int n) {
    // In C++ the remainder takes the sign of v: -1 % 5 is -1, lifted here to 4. Needs n above 0,
    // which SavedListIndex has checked.
    int m = v % n;
    return m < 0 ? m + n : m;
}
}  // namespace

int LevelProgress::SavedListIndex(int n) {
    int saved = PreferenceStore::GetInt(SavedKeys::levelNo, SavedKeys::levelNoDefault);
    if (n <= 0) return 0;
    if (saved >= 0 && saved < n) return saved;
    int wrapped = positiveModulo(saved, n);
    Log::warningf("saved key \"{}\" = {} is outside the level list of {} entries; playing entry {}",
                  SavedKeys::levelNo, saved, n, wrapped);
    return wrapped;
}

// With n = 5, a = 4 and b = 5 wrap to entry 0, while b = 6 draws at random.
int LevelProgress::NextListIndex(int a, int b, int n) { return b > n ? Random::Range(0, n) : (a + 1) % n; }

void LevelProgress::Save(int listIndex, int levelNumber) {
    PreferenceStore::SetInt(SavedKeys::levelNo, listIndex);
    PreferenceStore::SetInt(SavedKeys::levleNo_UI, levelNumber);
}

bool LevelProgress::ParseLevelNumber(const std::string& text, int& out) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b < e && text[b] == '+') ++b;  // from_chars takes '-' but not '+'
    if (b >= e) return false;
    int16_t v = 0;
    // Reading into 16 bits makes "40000" fail with an error code instead of being cut; p short of
    // the end rejects "12a".
    auto [p, ec] = std::from_chars(text.data() + b, text.data() + e, v);
    if (ec != std::errc() || p != text.data() + e) return false;
    out = v;
    return true;
}
