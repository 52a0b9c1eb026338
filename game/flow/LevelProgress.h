#pragma once
// The progression's saved keys and rules: the list index (`levelNo`) and
// the level number shown (`levleNo_UI`), the next entry of the level list,
// and the debug jump's reading of a typed level number.
#include <string>

class LevelProgress {
public:
    // The saved list index, wrapped into a list of n entries (a warning
    // when it was outside); 0 for an empty list.
    static int SavedListIndex(int n);
    // After the level at index a ends as number b: the next entry, and
    // past the end of the list (b > n) a random one (it may repeat).
    static int NextListIndex(int a, int b, int n);
    static void Save(int listIndex, int levelNumber);
    // A 16-bit signed decimal integer with optional surrounding white space
    // and sign ("  +12 ", "-3"); false for anything else.
    static bool ParseLevelNumber(const std::string& text, int& out);
};
