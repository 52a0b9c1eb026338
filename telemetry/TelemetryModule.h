#pragma once
// The telemetry module's one registration function: the telemetry components.
// Called in order from the program's main (and by tests); calling it again is harmless.

class TelemetryModule {
public:
    static void registerAll();
};
