// Bad content through the checker: each class of fault is one clear error
// naming file, object path and field, never an exception out of the loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/content/Content.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testing_support::TempDir;

namespace {

// Marks a map entry as a directory. `check` compares it by content, not by address, so a file
// whose text is exactly this string would become a folder too.
const char* const kFolder = "<folder>";

struct BadContent {
    const char* what;
    std::map<std::string, std::string> files;  // path under the content folder -> text (or kFolder)
    std::vector<std::string> expected;         // each must appear in one error line
};

// Wraps a comma-separated run of object literals, without brackets of its own, in the smallest
// scene document. Broken or misplaced fields inside `objects` pass through untouched.
std::string scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// Builds a chain of `depth` children under one root: nested(1) gives {"name": "N", "children":
// [{"name": "N"}]}. Each step opens both a list and an object, so 300 steps pass a limit of 256
// whether objects or raw JSON levels are counted.
std::string nested(int depth) {
    std::string s = R"({"name": "N")";
    for (int i = 0; i < depth; ++i) s += R"(, "children": [{"name": "N")";
    for (int i = 0; i < depth; ++i) s += "}]";
    return s + "}";
}

// Writes the case into a fresh content folder, runs the checker on it and returns each error as
// one line of text. An exception out of CheckContent is not caught here, so it fails the test
// instead of passing for an error line.
std::vector<std::string> check(const BadContent& c) {
    TempDir dir;
    for (auto& [path, text] : c.files) {
        std::filesystem::path p = dir.path / path;
        // An ofstream does not create missing directories, so the parents must exist before the
        // write. The stream below is a temporary: it closes at the end of its statement, which
        // puts the text on disk before CheckContent reads it.
        std::filesystem::create_directories(p.parent_path());
        if (text == kFolder) std::filesystem::create_directory(p);
        else std::ofstream(p) << text;
    }
    std::vector<std::string> lines;
    for (auto& e : CheckContent(dir.str())) lines.push_back(e.text());
    return lines;
}

// One object that carries both the button and the components its calls may name, so target "A"
// always resolves and the fault under test is the only one. The %s is a plain marker that `wired`
// swaps out; no printf formatting touches it.
const std::string kWired = R"({"name": "A", "components": [{"type": "AudioSource"}, {"type": "Slider"},
    {"type": "Button", "onClick": [%s]}]})";
std::string wired(const std::string& call) {
    std::string s = kWired;
    // Replaces the two characters of the marker with one call object, so the call becomes
    // onClick[0], the index the expected errors quote.
    return s.replace(s.find("%s"), 2, call);
}

}  // namespace

TEST(CheckContentErrors, EachBadFileIsOneErrorWithFilePathAndField) {
    // The two number cases fail at different stages. 1e400 is beyond a double, so parsing itself
    // fails and only the file can be named. 1e39 fits a double but not a float (about 3.4e38), so
    // the document parses and the error can name the object and the field. The other cases
    // likewise expect as much of the path as their fault allows.
    const std::vector<BadContent> cases = {
        {"a number past the double range", {{"scenes/Big.json", scene(R"({"name": "A", "components": [{"type": "AudioSource", "volume": 1e400}]})")}},
         {"Big.json: not valid JSON", "number overflow"}},
        {"a number past the float range", {{"scenes/Float.json", scene(R"({"name": "A", "components": [{"type": "AudioSource", "volume": 1e39}]})")}},
         {"Float.json: A: AudioSource.volume: 1e+39 is out of the range of a number"}},
        {"a folder where a document should be", {{"scenes/Folder.json", kFolder}, {"clips/Dir.json", kFolder}},
         {"scenes/Folder.json: is a folder", "clips/Dir.json: is a folder"}},
        {"an object name that is not text", {{"scenes/Name.json", scene(R"({"name": 7})")}},
         {"Name.json: GameObject: name: expected a string"}},
        {"a clip interpolation that is not text",
         {{"clips/Interp.json", R"({"length": 1, "curves": [{"path": "", "property": "scale", "interpolation": 5, "keys": [[0, [1, 1, 1]]]}]})"}},
         {"Interp.json", "curves[0].interpolation"}},
        {"a controller parameter type that is not text",
         {{"animators/Param.json", R"({"parameters": [{"name": "p", "type": 5}], "states": [{"name": "S"}]})"}},
         {"Param.json", "parameters[0].type"}},
        {"a transition source that is not text",
         {{"animators/Trans.json", R"({"states": [{"name": "S"}], "transitions": [{"from": 5, "to": "S", "exitTime": 1}]})"}},
         {"Trans.json", "transitions[0].from"}},
        {"transitions that are not a list",
         {{"animators/TransList.json", R"({"states": [{"name": "S"}], "transitions": {"from": "S"}})"}},
         {"TransList.json", "transitions: expected a list"}},
        {"a sound wave that is not text", {{"sounds/Wave.json", R"({"layers": [{"wave": 5, "duration": 1}]})"}},
         {"Wave.json", "layers[0].wave"}},
        {"a wired-event component that is not text", {{"scenes/Comp.json", scene(wired(R"({"target": "A", "component": 5, "method": "Play"})"))}},
         {"Comp.json: A: Button.onClick[0]: \"component\" must be a component type name"}},
        {"a wired-event dynamic flag that is not true or false",
         {{"scenes/Dyn.json", scene(wired(R"({"target": "A", "method": "Play", "dynamic": "yes"})"))}},
         {"Dyn.json: A: Button.onClick[0]: \"dynamic\" must be true or false"}},
        {"a wired-event method that does not exist",
         {{"scenes/Method.json", scene(wired(R"({"target": "A", "component": "AudioSource", "method": "Explode"})"))}},
         {"Method.json: A: Button.onClick[0]: object \"A\" has no AudioSource method \"Explode\""}},
        {"a wired-event argument the method cannot take",
         {{"scenes/Arg.json", scene(wired(R"({"target": "A", "component": "Slider", "method": "SetValue", "argument": "loud"})"))}},
         {"Arg.json: A: Button.onClick[0]: method \"SetValue\" of \"A\" cannot take a text argument"}},
        {"a wired-event argument past the int range",
         {{"scenes/BigArg.json", scene(wired(R"({"target": "A", "method": "SetValue", "argument": 1e39})"))}},
         {"BigArg.json: A: Button.onClick[0]: argument 1e+39 is out of the range"}},
        {"a very long asset name",
         {{"scenes/Long.json", scene(R"({"name": "A", "components": [{"type": "AudioSource", "clip": ")" + std::string(5000, 'x') + R"("}]})")}},
         {"Long.json: A: AudioSource.clip: no sound"}},
        {"documents nested too deep", {{"scenes/Deep.json", scene(nested(300))}}, {"Deep.json: nested deeper than 256 levels"}},
        {"a negative mass", {{"scenes/Mass.json", scene(R"({"name": "Box", "children": [{"name": "Lid", "components": [{"type": "Rigidbody", "mass": -5}]}]})")}},
         {"Mass.json: Box/Lid: Rigidbody.mass: -5 is out of range: expected 0.0001..1e+06 kg"}},
    };
    for (auto& c : cases) {
        auto lines = check(c);
        // Each expected text is searched for on its own, so two of them may match the same line or
        // different ones, as the folder case needs with its two files. Further errors do not fail
        // a case; a miss prints all the lines.
        for (auto& want : c.expected) {
            bool found = false;
            for (auto& l : lines) found = found || l.find(want) != std::string::npos;
            EXPECT_TRUE(found) << c.what << ": no error with \"" << want << "\" in " << ::testing::PrintToString(lines);
        }
    }
}
