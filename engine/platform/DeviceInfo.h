#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// Facts of the machine the game runs on, read from the real system and
// overridden by a device profile (settings section "device"), so a weak
// phone can be simulated on a desktop.
struct DeviceFacts {
    std::string operatingSystem;  // e.g. "Android OS 8.1.0 / API-27" or "Linux 6.1 Debian 12"
    std::string deviceModel;
    int systemMemoryMB = 0;
    int graphicsMemoryMB = 0;
    float batteryLevel = -1;      // 0..1, -1 when unknown
    std::string productName = "Knockabout";
    std::string version;
    std::string platform = "Linux";  // "Android", "IPhonePlayer", "Linux"
    ScreenOrientation orientation = ScreenOrientation::Portrait;  // from the screen, never a profile's

    // What a device profile may override, by these names.
    static void reflect(Reflector<DeviceFacts>& r) {
        r.field("operatingSystem", &DeviceFacts::operatingSystem)
            .field("deviceModel", &DeviceFacts::deviceModel)
            .field("systemMemoryMB", &DeviceFacts::systemMemoryMB).range(0, 1 << 30).unit("MB")
            .field("graphicsMemoryMB", &DeviceFacts::graphicsMemoryMB).range(0, 1 << 30).unit("MB")
            .field("batteryLevel", &DeviceFacts::batteryLevel).range(-1, 1)
            .field("productName", &DeviceFacts::productName)
            .field("version", &DeviceFacts::version)
            .field("platform", &DeviceFacts::platform);
    }
};

class DeviceInfo {
public:
    // Current facts: the real machine's, then the profile's overrides.
    static const DeviceFacts& facts();
    // Reads the machine again and applies `profile` (a JSON object; may be
    // null); a bad member is logged with `where` and keeps the machine's value.
    static void configure(const nlohmann::json& profile, const std::string& where = "device profile");
    // The renderer reports graphics memory once a context exists.
    static void setGraphicsMemoryMB(int mb);
    static DeviceFacts readMachine();
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Network {
public:
    // A default route in the routing table counts as the local network;
    // setOffline(true) (--offline, the debug menu) forces NotReachable. A
    // switch file, when set and present, decides over both: "off" (the
    // network is gone) or "on"; another process may write it at any time.
    // Each engine has its own switch file, pins and flags (the setters need
    // a running engine; with none, only the routing table answers).
    static NetworkReachability reachability();
    static void setOffline(bool off);
    static bool offline();
    static void setOverride(int reach);  // -1: none
    static void setSwitchFile(const std::string& path);  // empty: none

    // What the system says: the switch file (-1 none, 0 "off", 1 "on") and
    // whether the routing table has a default route.
    struct Sources {
        int switchFile = -1;
        bool route = false;
        bool operator==(const Sources&) const = default;
    };
    static Sources readSources();
    // Pinned sources answer instead of the files until unpinned (null): a
    // session recording pins each frame's reading, a replay the recorded ones.
    static void pinSources(const Sources* s);
};

// Allocator housekeeping standing in for a managed-memory collector.
class Memory {
public:
    enum class Mode { Enabled, Disabled, Manual };
    static long long heapInUse();          // mallinfo2 uordblks + hblkhd
    static void collect();                 // full: malloc_trim(0)
    static bool collectIncremental(unsigned long long nanoseconds);  // bounded trim
    static void setMode(Mode m);
    static Mode mode();
    static unsigned long long incrementalTimeSliceNanoseconds();  // 3 ms
    static int collectCount();             // full collections so far
    static int incrementalCount();
    // Tests replace the heap reading.
    static void setHeapOverride(long long bytes);  // < 0: none
};

// Short vibrations; on a desktop a quiet no-op with a debug line.
class Haptics {
public:
    static void Init();
    static void Pop();
    static int popCount();
};

}  // namespace engine
