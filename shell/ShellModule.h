#pragma once
// The shell module's one registration function: the shell's components.
// Called in order from the program's main (and by tests); calling it again is harmless.

class ShellModule {
public:
    static void registerAll();
};
