// The "input" settings section through the record codec: good members land,
// each bad one is logged naming the section and field and keeps its default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/RecordCodec.h"
#include "engine/input/InputSettings.h"

using namespace engine;

TEST(InputSettings, BadMembersAreLoggedAndKeepTheirDefaults) {
    // The last column is the expected mouseEmulatesTouch, which is true by default, so false shows
    // that a good member landed even beside a bad one. A null section counts as empty, and a
    // "comment" entry passes without an error while a misspelled name is reported.
    struct Case {
        const char* json;
        const char* error;  // "": none
        bool mouseEmulatesTouch;
    } cases[] = {
        {R"({"mouseEmulatesTouch": false, "comment": "a kiosk"})", "", false},
        {R"(null)", "", true},
        {R"({"touchEmulatesMouse": "yes", "mouseEmulatesTouch": false})",
         R"(settings "input": touchEmulatesMouse: expected true or false, got "yes"; kept its value)", false},
        {R"({"mouseEmulatesTouch": 0})", R"(settings "input": mouseEmulatesTouch: expected true or false, got 0; kept its value)", true},
        {R"({"mouseEmulateTouch": false})",
         R"(settings "input": unknown entry "mouseEmulateTouch" (expected mouseEmulatesTouch, touchEmulatesMouse); kept its value)", true},
        {R"("off")", R"(settings "input": expected an object for InputSettings, got string; kept its value)", true},
    };
    std::vector<std::string> errors;
    // The vector's address doubles as the subscriber's key and is used again for the removal
    // below.
    Log::onMessage().add(&errors, [&](const std::string& m, LogKind k) {
        if (k == LogKind::Error) errors.push_back(m);
    });
    for (auto& c : cases) {
        // One handler serves all the cases, so what the previous case logged has to go first.
        errors.clear();
        InputSettings s;
        int n = RecordCodec::readLogged(s, nlohmann::json::parse(c.json), "settings \"input\"");
        EXPECT_EQ(n, int(errors.size())) << c.json;
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u) << c.json;
            EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        } else {
            // The message is built only when the check fails, so front() is not reached on an
            // empty vector.
            EXPECT_TRUE(errors.empty()) << c.json << ": " << errors.front();
        }
        EXPECT_EQ(s.mouseEmulatesTouch, c.mouseEmulatesTouch) << c.json;
        // No case gives this member a valid value, so it stays true throughout.
        EXPECT_TRUE(s.touchEmulatesMouse) << c.json;
    }
    Log::onMessage().removeAll(&errors);
}
