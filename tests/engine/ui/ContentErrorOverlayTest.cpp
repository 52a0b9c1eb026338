// The window's list of content errors: what it shows while a saved file is
// broken, gone once the file is mended, and how long lines wrap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ContentReload.h"
#include "engine/ui/ContentErrorOverlay.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class ContentErrorOverlayTest : public testing_support::EngineFixture {
protected:
    // Writes the folder and a valid Thing.json before returning the settings, so an engine made
    // from them finds both. The folder comes first because an output stream does not create
    // missing folders.
    EngineConfig config() override {
        fs::create_directories(content.path / "resources");
        save(R"({"name": "Thing"})");
        return withContent(content.path.c_str());
    }
    // The temporary stream replaces the old document and closes at the end of the statement, so
    // the new text is written out before a reload reads it.
    void save(const std::string& doc) { std::ofstream(content.path / "resources" / "Thing.json") << doc; }
    testing_support::TempDir content;
};
}  // namespace

TEST_F(ContentErrorOverlayTest, ShowsTheErrorsOfABrokenSaveUntilItIsMended) {
    auto& overlay = engine->service<ContentErrorOverlay>();
    EXPECT_TRUE(overlay.lines().empty());
    ASSERT_NE(engine->LoadTemplate("Thing"), nullptr);
    save(R"({"name": "Thing", "components": [{"type": "NoSuchType"}]})");
    ContentReload::of(*engine).apply({"resources/Thing.json"});
    auto lines = overlay.lines();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 matches only at the start of the line, so wording after this prefix
    // may vary.
    EXPECT_EQ(lines[1].rfind("resources/Thing.json: Thing: NoSuchType: unknown component type", 0), 0u) << lines[1];
    save(R"({"name": "Thing"})");
    ContentReload::of(*engine).apply({"resources/Thing.json"});
    EXPECT_TRUE(overlay.lines().empty());
}

TEST(ContentErrorOverlayWrap, BreaksAtSpacesThenSlashesThenAnywhere) {
    auto chars = [](const std::string& s) { return float(s.size()); };  // one unit a character
    struct Case {
        const char* line;
        float width;
        std::vector<std::string> rows;
    };
    // A separator stays at the end of its row and counts towards the width: "a file: a " is
    // exactly 10 characters. An empty line still gives one row. With no separator, 16 letters at
    // width 5 split into 5, 5, 5 and 1.
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"", 10, {""}},
        {"a file: a field: expected", 10, {"a file: a ", "field: ", "expected"}},
        {"resources/levels/Level1.json", 12, {"resources/", "levels/", "Level1.json"}},
        {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
    };
    for (const Case& c : cases) {
        auto rows = ContentErrorOverlay::wrap(c.line, c.width, chars);
        EXPECT_EQ(rows, c.rows) << c.line;
        for (auto& r : rows) EXPECT_LE(chars(r), c.width) << c.line;
    }
}
