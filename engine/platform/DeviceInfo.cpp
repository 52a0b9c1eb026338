#include "engine/platform/DeviceInfo.h"

#include <malloc.h>
#include <sys/utsname.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Contract.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PerEngine.h"
#include "engine/core/RecordCodec.h"
#include "engine/core/SafeFile.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
DeviceFacts& current() {
    static DeviceFacts f = DeviceInfo::readMachine();
    return f;
}
std::string readLine(const std::string& path) {
    std::ifstream f(path);
    std::string s;
    std::getline(f, s);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}
}  // namespace

DeviceFacts DeviceInfo::readMachine() {
    DeviceFacts f;
    std::string pretty;
    std::ifstream os("/etc/os-release");
    for (std::string line; std::getline(os, line);)
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            pretty = line.substr(12);
            if (pretty.size() >= 2 && pretty.front() == '"') pretty = pretty.substr(1, pretty.size() - 2);
        }
    utsname u{};
    uname(&u);
    f.operatingSystem = std::string(u.sysname) + " " + u.release + (pretty.empty() ? "" : " " + pretty);
    f.deviceModel = readLine("/sys/devices/virtual/dmi/id/product_name");
    if (f.deviceModel.empty()) f.deviceModel = std::string(u.machine) + " desktop";
    std::ifstream mem("/proc/meminfo");
    for (std::string key; mem >> key;) {
        long kb = 0;
        mem >> kb;
        if (key == "MemTotal:") {
            f.systemMemoryMB = int(kb / 1024);
            break;
        }
        std::string rest;
        std::getline(mem, rest);
    }
    f.graphicsMemoryMB = 1024;  // until a GL context reports its own
    f.batteryLevel = -1;
    std::error_code ec;
    if (fs::exists("/sys/class/power_supply", ec)) {
        for (auto& e : fs::directory_iterator("/sys/class/power_supply", ec)) {
            if (readLine((e.path() / "type").string()) != "Battery") continue;
            std::string cap = readLine((e.path() / "capacity").string());
            if (!cap.empty()) {
                try {
                    f.batteryLevel = std::stof(cap) / 100.f;
                } catch (...) {
                }
                break;
            }
        }
    }
#ifdef KB_VERSION
    f.version = KB_VERSION;
#endif
    f.platform = "Linux";
    return f;
}

const DeviceFacts& DeviceInfo::facts() {
    DeviceFacts& f = current();
    f.orientation = Screen::portrait() ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    return f;
}

namespace {
bool g_gfxFromProfile = false;  // a profile's figure wins over the driver's
}
void DeviceInfo::setGraphicsMemoryMB(int mb) {
    if (mb > 0 && !g_gfxFromProfile) current().graphicsMemoryMB = mb;
}

void DeviceInfo::configure(const nlohmann::json& profile, const std::string& where) {
    DeviceFacts f = readMachine();
    RecordCodec::readLogged(f, profile, where);
    g_gfxFromProfile = profile.is_object() && profile.contains("graphicsMemoryMB");
    current() = f;
}

// ---------------------------------------------------------------- network
namespace {
// Each engine's view of the network (its data folder's switch file, its
// --offline, a recording's pins); with no engine yet, none of them.
struct NetworkState {
    bool offline = false;
    int reachOverride = -1;
    std::string switchFile;
    bool pinned = false;
    Network::Sources pins;
    std::string saidError, warnedWord;  // each said once until it changes
};
NetworkState* networkState() {
    Engine* e = Engine::currentOrNull();
    return e ? &PerEngine<NetworkState, Network>::of(*e) : nullptr;
}
NetworkState& networkStateToSet(const char* call) {
    static NetworkState none;  // written only when the contract is broken in a release build
    NetworkState* n = networkState();
    return KB_CONTRACT(n, "Network::{}: no engine is running to take it", call) ? *n : none;
}

// -1: no switch file (or an unreadable one), 0: "off", 1: "on".
int switchState(NetworkState& n) {
    if (n.switchFile.empty()) return -1;
    std::string text, error;
    bool missing = false;
    // Read every frame: a FIFO or a link here must neither block nor lead out of the folder.
    if (!SafeFile::readText(n.switchFile, SafeFile::Links::Refuse, text, error, &missing, 64)) {
        if (!missing && n.saidError != error) Log::warningf("network switch {}; ignored", error);
        n.saidError = missing ? std::string() : error;
        return -1;
    }
    std::istringstream f(text);
    std::string word;
    if (!(f >> word)) return -1;
    if (word == "off") return 0;
    if (word == "on") return 1;
    if (n.warnedWord != word) {
        n.warnedWord = word;
        Log::warningf("network switch {}: \"{}\" is neither \"on\" nor \"off\"; ignored", n.switchFile, word);
    }
    return -1;
}

bool defaultRoute() {
    std::ifstream f("/proc/net/route");
    std::string line;
    std::getline(f, line);  // header
    while (std::getline(f, line)) {
        std::istringstream ss(line);
        std::string iface, dest;
        ss >> iface >> dest;
        if (dest == "00000000" && iface != "lo") return true;
    }
    return false;
}
}  // namespace

Network::Sources Network::readSources() {
    NetworkState* n = networkState();
    return {n ? switchState(*n) : -1, defaultRoute()};
}
void Network::pinSources(const Sources* s) {
    NetworkState& n = networkStateToSet("pinSources");
    n.pinned = s != nullptr;
    if (s) n.pins = *s;
}

NetworkReachability Network::reachability() {
    NetworkState* n = networkState();
    if (!n) return defaultRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
    int sw = n->pinned ? n->pins.switchFile : switchState(*n);
    if (sw == 0) return NetworkReachability::NotReachable;
    if (n->offline && sw != 1) return NetworkReachability::NotReachable;
    if (n->reachOverride >= 0) return NetworkReachability(n->reachOverride);
    bool route = n->pinned ? n->pins.route : defaultRoute();
    return route ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}
void Network::setOffline(bool off) { networkStateToSet("setOffline").offline = off; }
bool Network::offline() {
    NetworkState* n = networkState();
    return n && n->offline;
}
void Network::setSwitchFile(const std::string& path) { networkStateToSet("setSwitchFile").switchFile = path; }
void Network::setOverride(int reach) { networkStateToSet("setOverride").reachOverride = reach; }

// ---------------------------------------------------------------- memory
namespace {
Memory::Mode g_mode = Memory::Mode::Enabled;
long long g_heapOverride = -1;
int g_full = 0, g_incremental = 0;
}  // namespace

namespace {
// mallinfo2 walks every free chunk: 30 to 150 us on a fragmented heap (a
// few thousand chunks after some levels), about 1 % of the physics at a
// reading every two seconds. So a reading is kept for ten seconds of real
// time unless a full collection just ran: steps of 8 MiB and a 128 MiB
// ceiling need no finer reading, and trimming a little later frees the same.
long long g_heapCached = -1;
long long g_freeCached = 0;  // free bytes inside the heap at the same reading
uint64_t g_reading = 0;      // counts readings
uint64_t g_trimmedAt = 0;    // the reading the last incremental trim acted on
double g_heapReadAt = -1;
// Below this much free memory in the heap a trim gives back next to nothing,
// yet walks every free chunk and makes the next allocations fault pages in.
constexpr long long kWorthTrimming = 8ll << 20;
constexpr double kReadingKept = 10.0;  // seconds of real time
}  // namespace

long long Memory::heapInUse() {
    if (g_heapOverride >= 0) return g_heapOverride;
    Engine* e = Engine::currentOrNull();
    double now = e ? e->realTime() : -1;
    if (g_heapCached >= 0 && now >= 0 && now >= g_heapReadAt && now - g_heapReadAt < kReadingKept) return g_heapCached;
    struct mallinfo2 mi = mallinfo2();
    g_heapCached = static_cast<long long>(mi.uordblks) + static_cast<long long>(mi.hblkhd);
    g_freeCached = static_cast<long long>(mi.fordblks);
    g_heapReadAt = now;
    ++g_reading;
    return g_heapCached;
}

void Memory::collect() {
    ++g_full;
    malloc_trim(0);
    g_heapCached = -1;
}

bool Memory::collectIncremental(unsigned long long nanoseconds) {
    ++g_incremental;
    // A bounded step: at most once per reading, only when that reading saw
    // enough free memory to give back, and then above a generous pad; the
    // budget is the caller's time slice. Trimming leaves the bytes in use as
    // they were, so the reading stays valid.
    (void)nanoseconds;
    if (g_heapOverride < 0 && g_heapCached >= 0) {
        if (g_freeCached < kWorthTrimming || g_trimmedAt == g_reading) return false;
        g_trimmedAt = g_reading;
    }
    return malloc_trim(64u << 20) != 0;
}

void Memory::setMode(Mode m) {
    g_mode = m;
    // Disabled: no trimming behind the game's back; glibc trims on free above
    // the threshold unless told otherwise.
    mallopt(M_TRIM_THRESHOLD, m == Mode::Enabled ? 128 * 1024 : 1 << 30);
}
Memory::Mode Memory::mode() { return g_mode; }
unsigned long long Memory::incrementalTimeSliceNanoseconds() { return 3'000'000; }
int Memory::collectCount() { return g_full; }
int Memory::incrementalCount() { return g_incremental; }
void Memory::setHeapOverride(long long bytes) { g_heapOverride = bytes; }

// ---------------------------------------------------------------- haptics
namespace {
int g_pops = 0;
bool g_hapticsInit = false;
}  // namespace
void Haptics::Init() {
    if (g_hapticsInit) return;
    g_hapticsInit = true;
    Log::info("Haptics: no vibration motor on this device; pops are silent");
}
void Haptics::Pop() { ++g_pops; }
int Haptics::popCount() { return g_pops; }

}  // namespace engine
