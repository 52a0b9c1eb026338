#pragma once
// The sdk module's one registration function: the sandbox services' drawn components.
// Called in order from the program's main (and by tests); calling it again is harmless.

class SdkModule {
public:
    static void registerAll();
};
