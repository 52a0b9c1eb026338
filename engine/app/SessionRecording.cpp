/*
 * Converts a recorded session to and from text with one JSON object per line: a header, frame
 * lines in frame order, and an end line if the run got that far. The functions ending in Json each
 * build one line for the recorder to write; read() loads a whole file into the header fields and
 * the per-frame map. The small readers before it check one key each and throw Bad, which read()
 * turns into an error with path and line. Both directions share key names and kKindNames, so a
 * change to one side needs its match on the other.
 */
#include "engine/app/SessionRecording.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/JsonDocument.h"
#include "engine/core/SafeFile.h"

namespace engine {

namespace {
using json = nlohmann::json;
using Kind = InputService::Kind;

// Event kinds by their names in the file, in Kind order.
constexpr const char* kKindNames[] = {"down", "up", "move", "scroll", "touch", "keydown", "keyup", "cancel"};

// A reading error: the line's text is on the caller.
struct Bad {
    std::string why;
};

const json& need(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) throw Bad{fmt::format("\"{}\" is missing", key)};
    return *it;
}
// A NaN or infinity can't come back through here: the JSON library writes those as null, which is
// refused as not a number.
double number(const json& j, const char* key) {
    const json& v = need(j, key);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw Bad{fmt::format("\"{}\" must be a number, got {}", key, JsonDocument::brief(v))};
    return v.get<double>();
}
long long integer(const json& j, const char* key, long long min, long long max) {
    const json& v = need(j, key);
    // The test is on the JSON type, not the value, so 3 passes and 3.0 is refused.
    if (!v.is_number_integer()) throw Bad{fmt::format("\"{}\" must be a whole number, got {}", key, JsonDocument::brief(v))};
    long long x = v.is_number_unsigned() ? (v.get<uint64_t>() > uint64_t(INT64_MAX) ? max + 1 : static_cast<long long>(v.get<uint64_t>()))
                                         : v.get<long long>();
    if (x < min || x > max) throw Bad{fmt::format("\"{}\" must be from {} to {}, got {}", key, min, max, JsonDocument::brief(v))};
    return x;
}
bool boolean(const json& j, const char* key) {
    const json& v = need(j, key);
    if (!v.is_boolean()) throw Bad{fmt::format("\"{}\" must be true or false, got {}", key, JsonDocument::brief(v))};
    return v.get<bool>();
}
// The key itself must be present; null is how the header says there was no such file, which
// differs from an empty one.
std::optional<std::string> textOrNull(const json& j, const char* key) {
    const json& v = need(j, key);
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw Bad{fmt::format("\"{}\" must be text or null, got {}", key, JsonDocument::brief(v))};
    return v.get<std::string>();
}
const json& object(const json& j, const char* key) {
    const json& v = need(j, key);
    if (!v.is_object()) throw Bad{fmt::format("\"{}\" must be an object, got {}", key, JsonDocument::brief(v))};
    return v;
}

// Accepts just the form hashText() writes, lower case and zero-padded. As a valid hash is never
// empty, read() can take an empty check to mean that a frame has no hash.
std::string hashFrom(const json& j, const char* key) {
    const json& h = need(j, key);
    if (!h.is_string() || h.get<std::string>().size() != 16 ||
        h.get<std::string>().find_first_not_of("0123456789abcdef") != std::string::npos)
        throw Bad{fmt::format("\"{}\" must be 16 hex digits, got {}", key, JsonDocument::brief(h))};
    return h.get<std::string>();
}

// Every recorded frame writes at least its "check" line, so by line L no
// more than L frames can have been recorded: a frame number past that
// would replay days of frames that the file does not hold.
void heldBy(long frame, long lineNo) {
    if (frame > lineNo)
        throw Bad{fmt::format("frame {} is past what the recording holds (by line {}, at most {} frames, one line each)", frame,
                              lineNo, lineNo)};
}

// Serves the header and the frame lines, which use the same key. Sizes are compared as long long
// before they are narrowed to int, so a huge number is refused instead of wrapping into range.
SessionRecording::ScreenSize screenFrom(const json& j) {
    const json& v = need(j, "screen");
    if (!v.is_array() || v.size() != 3 || !v[0].is_number_integer() || !v[1].is_number_integer() || !v[2].is_number() ||
        v[0].get<long long>() < 1 || v[1].get<long long>() < 1 || v[0].get<long long>() > 100000 || v[1].get<long long>() > 100000)
        throw Bad{"\"screen\" must be [width, height, dpi] with sizes from 1 to 100000, got " + JsonDocument::brief(v)};
    return {v[0].get<int>(), v[1].get<int>(), v[2].get<float>()};
}
Network::Sources networkFrom(const json& j) {
    const json& v = need(j, "network");
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_boolean() || v[0].get<long long>() < -1 ||
        v[0].get<long long>() > 1)
        throw Bad{"\"network\" must be [switch file -1, 0 or 1, default route true or false], got " + JsonDocument::brief(v)};
    return {v[0].get<int>(), v[1].get<bool>()};
}

InputService::Event eventFrom(const json& j) {
    const json& k = need(j, "in");
    int kind = -1;
    if (k.is_string())
        for (int i = 0; i < int(std::size(kKindNames)); ++i)
            if (k.get<std::string>() == kKindNames[i]) kind = i;
    if (kind < 0)
        throw Bad{"\"in\" must name an input event (down, up, move, scroll, touch, keydown, keyup, cancel), got " +
                  JsonDocument::brief(k)};
    // The name's index in the table is the enum value ("scroll" is at 3, so it becomes Kind(3)),
    // which is why the table must keep the enum's order.
    InputService::Event ev{Kind(kind)};
    switch (ev.kind) {
    case Kind::MouseDown:
    case Kind::MouseUp:
        // Button events carry a position as well, hence the fall through to the shared x and y.
        ev.button = int(integer(j, "b", 0, InputService::kMouseButtons - 1));
        [[fallthrough]];
    case Kind::MouseMove:
    case Kind::Scroll:
    case Kind::TouchEvent:
        ev.pos = Vec2(float(number(j, "x")), float(number(j, "y")));
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        ev.key = KeyCode(integer(j, "key", 1, kKeyCodeCount - 1));
        break;
    case Kind::CancelAll:
        break;
    }
    if (ev.kind == Kind::TouchEvent) {
        ev.id = integer(j, "id", INT64_MIN, INT64_MAX);
        // Canceled is the upper limit here, so a phase numbered above it would be refused.
        ev.phase = TouchPhase(integer(j, "phase", 0, int(TouchPhase::Canceled)));
    }
    return ev;
}
}  // namespace

// Padded to 16 digits because hashFrom() insists on that length: 255 becomes "00000000000000ff".
std::string SessionRecording::hashText(uint64_t hash) { return fmt::format("{:016x}", hash); }

// read() requires every key written here, so a recording that lacks one, such as a newly added
// key, no longer loads.
json SessionRecording::headerJson() const {
    json h = json::object();
    h["session"] = kVersion;
    h["seed"] = seed;
    h["headless"] = headless;
    h["interactive"] = interactive;
    h["steadyClock"] = steadyClock;
    h["render"] = render;
    h["frameTime"] = frameTime;
    h["screen"] = {screen.width, screen.height, screen.dpi};
    h["offline"] = offline;
    h["network"] = {network.switchFile, network.route};
    h["device"] = device;
    // Stored as one JSON string and not parsed, so the file's exact text survives, even if it is
    // not valid JSON.
    h["preferences"] = preferences ? json(*preferences) : json(nullptr);
    h["remoteConfig"] = remoteConfig ? json(*remoteConfig) : json(nullptr);
    h["settings"] = settings;
    return h;
}

// In these braces a list of pairs that start with a string becomes an object, while a plain list
// such as width, height, dpi becomes an array. The step is printed with enough digits to read back
// as the same double.
json SessionRecording::stepJson(long frame, double step) { return {{"f", frame}, {"dt", step}}; }
json SessionRecording::screenJson(long frame, const ScreenSize& s) { return {{"f", frame}, {"screen", {s.width, s.height, s.dpi}}}; }
json SessionRecording::networkJson(long frame, const Network::Sources& s) {
    return {{"f", frame}, {"network", {s.switchFile, s.route}}};
}
json SessionRecording::renderJson(long frame, bool on) { return {{"f", frame}, {"render", on}}; }
json SessionRecording::checkJson(long frame, uint64_t hash) { return {{"f", frame}, {"check", hashText(hash)}}; }
json SessionRecording::endJson(long frame, uint64_t hash) { return {{"end", frame}, {"hash", hashText(hash)}}; }

// The mirror of eventFrom(): a field written for a kind here must be read for the same kind there.
json SessionRecording::eventJson(long frame, const InputService::Event& ev) {
    json j = {{"f", frame}, {"in", kKindNames[int(ev.kind)]}};
    switch (ev.kind) {
    case Kind::MouseDown:
    case Kind::MouseUp:
        j["b"] = ev.button;
        [[fallthrough]];
    case Kind::MouseMove:
    case Kind::Scroll:
    case Kind::TouchEvent:
        j["x"] = ev.pos.x;
        j["y"] = ev.pos.y;
        break;
    case Kind::KeyDown:
    case Kind::KeyUp:
        j["key"] = int(ev.key);
        break;
    case Kind::CancelAll:
        break;
    }
    if (ev.kind == Kind::TouchEvent) {
        j["id"] = ev.id;
        j["phase"] = int(ev.phase);
    }
    return j;
}

bool SessionRecording::read(const std::string& path, std::string& error) {
    std::string text;
    // A FIFO or a device named by mistake is refused, not waited on.
    if (!SafeFile::readText(path, SafeFile::Links::Follow, text, error)) {
        error = "cannot read the file " + error;
        return false;
    }
    // Lines are stored straight into this object, so after a failed read it holds whatever came
    // before the bad line and should not be used.
    std::istringstream in(text);
    *this = SessionRecording();
    std::string line;
    long lineNo = 0;
    long lastFrame = 0;
    bool sawEnd = false;
    bool cutOff = false;
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            bool complete = !in.eof();  // a last line without its newline was cut off
            if (line.empty() && complete) throw Bad{"an empty line"};
            if (sawEnd) throw Bad{"a line after the \"end\" line"};
            json j;
            std::string bad;
            // Other parse errors go on to the object check, which can tell a damaged line from one
            // cut off at the end. A last line that lacks its newline but still parses as an object
            // is kept.
            if (!JsonDocument::parse(line, j, bad) && bad.rfind("nested", 0) == 0) throw Bad{bad};
            if (!j.is_object()) {
                if (complete) throw Bad{"not a JSON object"};
                if (lineNo == 1) throw Bad{"the line is cut off (the recording is truncated)"};
                cutOff = true;  // the session ended mid-line: killed, or crashed
                break;
            }
            if (lineNo == 1) {
                if (!j.contains("session")) throw Bad{"not a session recording (no \"session\" version)"};
                // Checked before the other keys, so a recording with another layout is refused for
                // its version and not for the first key that differs.
                long long v = integer(j, "session", 0, INT64_MAX - 1);
                if (v != kVersion) throw Bad{fmt::format("recording version {} is not known (this build reads version {})", v, kVersion)};
                seed = uint64_t(integer(j, "seed", 0, INT64_MAX));
                headless = boolean(j, "headless");
                interactive = boolean(j, "interactive");
                steadyClock = boolean(j, "steadyClock");
                render = boolean(j, "render");
                frameTime = number(j, "frameTime");
                if (!(frameTime > 0 && frameTime <= 1)) throw Bad{"\"frameTime\" must be above 0 and at most 1 second"};
                screen = screenFrom(j);
                offline = boolean(j, "offline");
                network = networkFrom(j);
                device = object(j, "device");
                preferences = textOrNull(j, "preferences");
                remoteConfig = textOrNull(j, "remoteConfig");
                settings = object(j, "settings");
                continue;
            }
            if (j.contains("end")) {
                endFrame = long(integer(j, "end", lastFrame, INT32_MAX));
                heldBy(endFrame, lineNo);
                endHash = hashFrom(j, "hash");
                sawEnd = true;
                continue;
            }
            // Frame numbers start at 1 and may repeat or rise but not fall: after frame 7, another
            // 7 or an 8 is fine and a 6 is refused.
            long f = long(integer(j, "f", lastFrame > 0 ? lastFrame : 1, INT32_MAX));
            heldBy(f, lineNo);
            lastFrame = f;
            Frame& fr = frames[f];
            // The first key found in this order decides what the line is, and the rest of it is
            // ignored. Repeating a line replaces the earlier value for that frame, except that
            // input events add up in file order.
            if (j.contains("dt")) {
                double dt = number(j, "dt");
                if (!(dt >= 0 && dt <= 1)) throw Bad{"\"dt\" must be from 0 to 1 second"};
                fr.step = dt;
            } else if (j.contains("screen")) {
                fr.screen = screenFrom(j);
            } else if (j.contains("network")) {
                fr.network = networkFrom(j);
            } else if (j.contains("render")) {
                fr.render = boolean(j, "render");
            } else if (j.contains("check")) {
                fr.check = hashFrom(j, "check");
            } else if (j.contains("in")) {
                fr.events.push_back(eventFrom(j));
            } else {
                throw Bad{"a frame line needs one of \"dt\", \"screen\", \"network\", \"render\", \"in\" or \"check\""};
            }
        }
    } catch (const Bad& b) {
        // Only Bad is caught, so the readers must test a value's type before get(), whose own
        // exception would escape from here.
        error = fmt::format("{}:{}: {}", path, lineNo, b.why);
        return false;
    }
    if (lineNo == 0) {
        error = path + ":1: the file is empty";
        return false;
    }
    if (!sawEnd) {
        // A session killed or crashed before its end: it replays up to the
        // last frame it finished, whose hash it wrote.
        auto last = std::find_if(frames.rbegin(), frames.rend(), [](const auto& f) { return !f.second.check.empty(); });
        if (last == frames.rend()) {
            error = fmt::format("{}:{}: the recording is truncated (it has no \"end\" line{}) before any frame finished", path,
                                lineNo, cutOff ? " and its last line is cut off" : "");
            return false;
        }
        // If frames 1 to 9 have a hash and frame 10 only a step and some input, the recording ends
        // at 9 with that frame's hash, and the unfinished frame 10 is dropped.
        endFrame = last->first;
        endHash = last->second.check;
        frames.erase(frames.upper_bound(endFrame), frames.end());
        truncated = true;
    }
    // Catches gaps, which the line checks allow. A step below 0 means none was read, since a "dt"
    // line can't hold one.
    if (steadyClock)
        for (long f = 1; f <= endFrame; ++f)
            if (auto it = frames.find(f); it == frames.end() || it->second.step < 0) {
                error = fmt::format("{}: frame {} has no \"dt\" step (a steady-clock recording needs one for every frame)", path, f);
                return false;
            }
    return true;
}

}  // namespace engine
