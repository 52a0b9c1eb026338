/*
 * Checks that a session written as lines of JSON reads back unchanged, that a damaged file is cut
 * short or refused with a message naming its place, and that a replay ends in the recorded state.
 * The first tests build the text with the recorder's own line makers or by hand, put it in a
 * scratch file and hand that to read(). The last test, built only when KB_KNOCKABOUT gives the
 * program's path, runs the program as a child process and compares the hash lines it prints.
 * Scratch files are reused within a test, so a case must write its text before it reads.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/app/SessionRecording.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// The process id in the directory name keeps test processes that run side by side from overwriting
// each other's files. Creating a directory that already exists is no error, so repeated calls are
// fine.
fs::path scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("kb-session-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}
// The temporary stream closes at the end of the statement, so the text is on disk before the
// caller reads it. Opening it also empties the file, which lets a loop reuse one path, and binary
// mode keeps each newline a single byte.
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// remoteConfig stays unset on purpose: the round trip must bring it back as absent, not as an
// empty value.
SessionRecording sample() {
    SessionRecording r;
    r.seed = 7;
    r.headless = false;
    r.interactive = true;
    r.steadyClock = true;
    r.screen = {540, 960, 96.f};
    r.preferences = "{\"levelNo\": 3}";
    r.device = {{"graphicsMemoryMB", 256}};
    r.network = {1, false};
    return r;
}
std::string header() { return sample().headerJson().dump() + "\n"; }
}  // namespace

// Frame 1 has only a step, while frame 2 also gets a screen, a network change and four events,
// which shows that separate lines with the same frame number gather into one frame and that events
// keep their order.
TEST(SessionRecording, WrittenLinesReadBackExactly) {
    SessionRecording r = sample();
    InputService::Event down{InputService::Kind::MouseDown};
    down.pos = Vec2(270.25f, 480.125f);
    InputService::Event touch{InputService::Kind::TouchEvent};
    touch.id = -5;
    touch.phase = TouchPhase::Moved;
    touch.pos = Vec2(1.f / 3.f, 2.f);
    InputService::Event key{InputService::Kind::KeyDown};
    key.key = KeyCode::Escape;
    // The tiny addend gives the step digits that a shortened decimal would lose; the touch at 1/3
    // does the same for a float.
    const double step = 0.016666666666666666 + 1e-9;
    std::string text = header();
    text += SessionRecording::stepJson(1, step).dump() + "\n";
    text += SessionRecording::stepJson(2, 0.02).dump() + "\n";
    text += SessionRecording::screenJson(2, {600, 1000, 120.f}).dump() + "\n";
    text += SessionRecording::networkJson(2, {0, true}).dump() + "\n";
    for (auto& ev : {down, touch, key, InputService::Event{InputService::Kind::CancelAll}})
        text += SessionRecording::eventJson(2, ev).dump() + "\n";
    // The hash begins with a zero digit, so reading back sixteen characters shows that it is
    // padded.
    text += SessionRecording::endJson(2, 0x0123456789abcdefull).dump() + "\n";
    fs::path p = scratch("good.jsonl");
    writeFile(p, text);

    SessionRecording back;
    std::string error;
    ASSERT_TRUE(back.read(p.string(), error)) << error;
    EXPECT_EQ(back.seed, 7u);
    EXPECT_TRUE(back.interactive);
    EXPECT_EQ(back.screen, (SessionRecording::ScreenSize{540, 960, 96.f}));
    EXPECT_EQ(back.preferences, r.preferences);
    EXPECT_FALSE(back.remoteConfig.has_value());
    EXPECT_EQ(back.network, (Network::Sources{1, false}));
    EXPECT_EQ(back.frames.at(1).step, step);  // bit for bit: a replayed frame takes the same step
    const auto& f2 = back.frames.at(2);
    EXPECT_EQ(f2.screen, (SessionRecording::ScreenSize{600, 1000, 120.f}));
    EXPECT_EQ(f2.network, (Network::Sources{0, true}));
    ASSERT_EQ(f2.events.size(), 4u);
    EXPECT_EQ(f2.events[0].pos, down.pos);
    EXPECT_EQ(f2.events[1].id, -5);
    EXPECT_EQ(f2.events[1].phase, TouchPhase::Moved);
    EXPECT_EQ(f2.events[1].pos, touch.pos);
    EXPECT_EQ(f2.events[2].key, KeyCode::Escape);
    EXPECT_EQ(f2.events[3].kind, InputService::Kind::CancelAll);
    EXPECT_EQ(back.endFrame, 2);
    EXPECT_EQ(back.endHash, "0123456789abcdef");
}

// A killed session's file stops anywhere, mid-line included: it replays
// up to the last frame that finished.
TEST(SessionRecording, AFileWithoutItsEndLineEndsAtItsLastFinishedFrame) {
    // Frames 1 and 2 have both a step and a check line, frame 3 only a step. The check line is
    // what makes a frame finished, and the two hashes differ so the end hash can be traced to
    // frame 2.
    std::string text = header();
    text += SessionRecording::stepJson(1, 0.016).dump() + "\n";
    text += SessionRecording::checkJson(1, 0xaaull).dump() + "\n";
    text += SessionRecording::stepJson(2, 0.017).dump() + "\n";
    text += SessionRecording::checkJson(2, 0xbbull).dump() + "\n";
    text += SessionRecording::stepJson(3, 0.018).dump() + "\n";
    text += "{\"f\":3,\"in\":\"down\",\"b\":0,\"x\":1";  // frame 3 never finished
    fs::path p = scratch("killed.jsonl");
    // The second variant cuts after the last newline, so the file ends in a whole line. Frame 3
    // still has no check, and both variants must end at frame 2.
    for (const std::string& t : {text, text.substr(0, text.rfind('\n') + 1)}) {
        writeFile(p, t);
        SessionRecording r;
        std::string error;
        ASSERT_TRUE(r.read(p.string(), error)) << error;
        EXPECT_TRUE(r.truncated);
        EXPECT_EQ(r.endFrame, 2);
        EXPECT_EQ(r.endHash, SessionRecording::hashText(0xbb));
        EXPECT_EQ(r.frames.count(3), 0u);  // nothing of the unfinished frame is fed
    }
}

TEST(SessionRecording, BadRecordingsNameTheFileAndLine) {
    std::string h = header();
    std::string steps = "{\"f\":1,\"dt\":0.016}\n";
    std::string end = "{\"end\":1,\"hash\":\"00000000000000ff\"}\n";
    // Gives n opening brackets and then n closing ones, so deep(2) is "[[]]": valid JSON whose
    // only trouble is its depth.
    auto deep = [](int n) { return std::string(size_t(n), '[') + std::string(size_t(n), ']'); };
    std::string deepSettings = h;
    // The text searched for is 13 characters long, the count replaced below. If the header stops
    // writing empty settings this way, the check fails here and the replacement is skipped.
    size_t at = deepSettings.find("\"settings\":{}");
    EXPECT_NE(at, std::string::npos) << h;
    if (at != std::string::npos) deepSettings.replace(at, 13, "\"settings\":{\"a\":" + deep(100000) + "}");
    struct Case {
        std::string text;
        // Joined to the file's path before the search. An empty string asks for the path alone,
        // for an error that belongs to no single line, such as a frame that was never given.
        std::string where;  // ":LINE:" expected in the error
        std::string why;
    };
    // A file that breaks off in its first frame appears twice because its one message must hold
    // both reasons.
    const Case cases[] = {
        {"", ":1:", "empty"},
        {"not json\n", ":1:", "not a JSON object"},
        {"{\"seed\": 1}\n", ":1:", "not a session recording"},
        {"{\"session\": 99}\n", ":1:", "version 99 is not known"},
        {"{\"session\": \"1\"}\n", ":1:", "whole number"},
        {h.substr(0, h.size() / 2), ":1:", "cut off"},
        {h + steps, ":2:", "truncated"},
        {h + steps + "{\"f\":1,\"in\":\"down\",\"b\":0,\"x\":1", ":3:", "cut off"},
        {h + steps + "{\"f\":1,\"in\":\"down\",\"b\":0,\"x\":1", ":3:", "before any frame finished"},
        {h + steps + "{\"f\":1,\"in\":\"wiggle\"}\n" + end, ":3:", "\"in\""},
        {h + steps + "{\"f\":1,\"in\":\"down\",\"b\":7,\"x\":1,\"y\":2}\n" + end, ":3:", "\"b\""},
        {h + steps + "{\"f\":1,\"in\":\"move\",\"x\":\"1\",\"y\":2}\n" + end, ":3:", "\"x\" must be a number"},
        {h + steps + "{\"f\":1,\"in\":\"touch\",\"x\":1,\"y\":2,\"id\":1}\n" + end, ":3:", "\"phase\" is missing"},
        {h + "{\"f\":2,\"dt\":0.01}\n{\"f\":1,\"dt\":0.01}\n" + end, ":3:", "\"f\""},
        {h + steps + "{\"f\":1,\"dt\":5}\n" + end, ":3:", "\"dt\""},
        {h + steps + "{\"f\":1}\n" + end, ":3:", "needs one of"},
        {h + steps + "{\"end\":1,\"hash\":\"xyz\"}\n", ":3:", "16 hex digits"},
        {h + steps + end + steps, ":4:", "after the \"end\""},
        {h + "{\"end\":2,\"hash\":\"00000000000000ff\"}\n", "", "frame 1 has no \"dt\""},
        // Deeper than any reader goes, or wrong and deep: refused, quoted briefly.
        {deepSettings, ":1:", "nested deeper than"},
        {h + "{\"f\":1,\"dt\":" + deep(100000) + "}\n" + end, ":2:", "nested deeper than"},
        {h + "{\"f\":1,\"dt\":" + deep(200) + "}\n" + end, ":2:", "\"dt\""},
        {h + "{\"f\":1,\"dt\":\"" + std::string(100000, 'x') + "\"}\n" + end, ":2:", "\"dt\""},
        // Frames the file cannot hold would replay for days.
        {h + "{\"f\":2000000000,\"dt\":0.01}\n" + end, ":2:", "past what the recording holds"},
        {h + steps + "{\"f\":1,\"check\":\"00000000000000ff\"}\n{\"end\":2147483647,\"hash\":\"00000000000000ff\"}\n",
         ":4:", "past what the recording holds"},
    };
    fs::path p = scratch("bad.jsonl");
    for (const Case& c : cases) {
        writeFile(p, c.text);
        SessionRecording r;
        std::string error;
        EXPECT_FALSE(r.read(p.string(), error)) << c.text.substr(0, 300);
        EXPECT_NE(error.find(p.string() + c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error.substr(0, 300);
        EXPECT_LT(error.size(), p.string().size() + 300) << "a value is quoted briefly, never whole";
    }
    SessionRecording r;
    std::string error;
    EXPECT_FALSE(r.read((p.parent_path() / "missing.jsonl").string(), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

#ifdef KB_KNOCKABOUT
namespace {
// rc stays -1 for a run that did not exit by itself, such as one killed by a signal, which keeps
// it apart from real exit codes.
struct GameRun {
    int rc = -1;
    std::vector<std::string> lines;  // stdout
};
// The command goes through the shell, so args is split at spaces. Error output is dropped, leaving
// only stdout to compare.
GameRun run(const std::string& args) {
    GameRun r;
    std::string cmd = std::string(KB_KNOCKABOUT) + " " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::array<char, 4096> buf{};
    std::string out;
    while (p && fgets(buf.data(), int(buf.size()), p.get())) out += buf.data();
    // Released from the pointer first, so the pipe is closed once, here, where the exit status can
    // be kept.
    int status = pclose(p.release());
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream s(out);
    for (std::string line; std::getline(s, line);) r.lines.push_back(line);
    return r;
}
// Gives the first line with the prefix, or an empty string when there is none; the length check on
// the recorded line catches that case.
std::string hashLine(const GameRun& r) {
    for (auto& l : r.lines)
        if (l.rfind("state hash: ", 0) == 0) return l;
    return {};
}
}  // namespace

// A bot run, recorded and replayed without the bot: the replay's physics ends where the recording's did.
TEST(SessionReplay, RecordedBotRunReplaysToTheSameStateHash) {
    fs::path file = scratch("bot.jsonl");
    GameRun rec = run("--headless --autoplay --levels 3 --weapon 1 --seed 5 --record " + file.string());
    ASSERT_EQ(rec.rc, 0);
    ASSERT_GE(rec.lines.size(), 2u);
    EXPECT_EQ(rec.lines.back().rfind("levels: 3 completed", 0), 0u) << "the summary stays last: " << rec.lines.back();
    EXPECT_EQ(rec.lines[rec.lines.size() - 2].rfind("state hash: ", 0), 0u);
    std::string recorded = hashLine(rec);
    ASSERT_EQ(recorded.size(), std::string("state hash: ").size() + 16);

    GameRun rep = run("--replay " + file.string());
    EXPECT_EQ(rep.rc, 0);
    EXPECT_EQ(hashLine(rep), recorded);

    // Killed half-way, mid-line: the replay ends where the last finished
    // frame did, with that frame's hash.
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string kept = text.substr(0, text.size() / 2);
    // If the half happens to end on a newline, dropping one more character takes it away and
    // leaves the last line unfinished.
    kept.pop_back();
    writeFile(file, kept);
    std::string lastCheck;
    std::istringstream lines(kept.substr(0, kept.rfind('\n') + 1));  // finished lines only
    // Later matches overwrite earlier ones, so the last finished check remains. The key with its
    // quotes and colon is 9 characters, and the 16 hash digits follow it.
    for (std::string l; std::getline(lines, l);)
        if (auto at = l.find("\"check\":\""); at != std::string::npos) lastCheck = l.substr(at + 9, 16);
    ASSERT_EQ(lastCheck.size(), 16u);
    GameRun cut = run("--replay " + file.string());
    EXPECT_EQ(cut.rc, 0);
    EXPECT_EQ(hashLine(cut), "state hash: " + lastCheck);
}
#endif
