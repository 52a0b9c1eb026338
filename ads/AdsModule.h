#pragma once
// The ads module's one registration function: the ad layer's components.
// Called in order from the program's main (and by tests); calling it again is harmless.

class AdsModule {
public:
    static void registerAll();
};
