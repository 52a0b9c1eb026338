/*
 * Follows the native object bridge on the desktop from a class to its activity, package manager,
 * package list and entries, with the answers taken from a list of package names. Unknown names,
 * bad indexes and wrong kinds give an empty value and an error in the log, which a small listener
 * collects for comparison. The last test lets an engine build the bridge from its settings.
 */
#include "sdk/nativebridge/DesktopNativeBridge.h"
#include "sdk/nativebridge/NativeBridgeHost.h"
#include "sdk/nativebridge/NativeClass.h"
#include "engine/core/Log.h"
#include "tests/support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

// Collects error messages from the log for as long as it lives. The handler captures this, so the
// destructor must remove it, and an object must not be copied or moved.
struct Errors {
    Errors() {
        engine::Log::onMessage().add(this, [this](const std::string& m, engine::LogKind k) {
            if (k == engine::LogKind::Error) lines.push_back(m);
        });
    }
    ~Errors() { engine::Log::onMessage().removeAll(this); }
    std::vector<std::string> lines;
};

TEST(DesktopNativeBridge, ListsTheInstalledPackagesThroughTheObjectModel) {
    DesktopNativeBridge bridge({"com.a", "com.b"});
    {
        // The bridge is passed in explicitly, so this works without an engine or a current bridge.
        NativeObject activity = NativeClass(NativeBridge::kPlayerClass, &bridge).GetStatic<NativeObject>("currentActivity");
        ASSERT_TRUE(activity);
        NativeObject pm = activity.Call<NativeObject>("getPackageManager");
        NativeObject list = pm.Call<NativeObject>("getInstalledPackages", 0);
        ASSERT_EQ(list.Call<int>("size"), 2);
        EXPECT_EQ(list.Call<NativeObject>("get", 0).Get<std::string>("packageName"), "com.a");
        EXPECT_EQ(list.Call<NativeObject>("get", 1).Get<std::string>("packageName"), "com.b");
        // The entries fetched above were unnamed temporaries, released at the end of their
        // statements. The activity and the package manager are still in scope but do not count.
        EXPECT_EQ(bridge.liveTemporaries(), 1u) << "only the list is still held";
        // A list is a snapshot: later installs show in the next list only.
        bridge.setInstalledPackages({"com.c"});
        EXPECT_EQ(list.Call<int>("size"), 2);
        EXPECT_EQ(pm.Call<NativeObject>("getInstalledPackages", 0).Call<int>("size"), 1);
    }
    // The handles of the inner block are gone, so the bridge must have let the list go as well.
    EXPECT_EQ(bridge.liveTemporaries(), 0u);
}

TEST(DesktopNativeBridge, UnknownNamesAnswerNothingAndAreLogged) {
    DesktopNativeBridge bridge({"com.a"});
    Errors errors;
    // The five faulty calls in this test log one error each, so the checks at the end follow the
    // order of the calls.
    EXPECT_FALSE(NativeClass("android.os.Build", &bridge).GetStatic<NativeObject>("currentActivity"));
    NativeObject activity = NativeClass(NativeBridge::kPlayerClass, &bridge).GetStatic<NativeObject>("currentActivity");
    EXPECT_FALSE(activity.Call<NativeObject>("getWindowManager"));
    NativeObject list = activity.Call<NativeObject>("getPackageManager").Call<NativeObject>("getInstalledPackages", 0);
    // The list holds one package, so index 5 is past its end.
    EXPECT_FALSE(list.Call<NativeObject>("get", 5));
    EXPECT_EQ(list.Call<std::string>("size"), "") << "a wrong kind gives the empty value";
    NativeObject none;
    // A default-constructed object has no bridge behind it, yet the call gives zero and still
    // reaches the log.
    EXPECT_EQ(none.Call<int>("size"), 0);
    ASSERT_EQ(errors.lines.size(), 5u);
    EXPECT_NE(errors.lines[0].find("no class android.os.Build"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[1].find("getWindowManager"), std::string::npos) << errors.lines[1];
    EXPECT_NE(errors.lines[2].find("IndexOutOfBoundsException"), std::string::npos) << errors.lines[2];
    EXPECT_NE(errors.lines[3].find("expected a string"), std::string::npos) << errors.lines[3];
    EXPECT_NE(errors.lines[4].find("null object"), std::string::npos) << errors.lines[4];
}

TEST(DesktopNativeBridge, ThePackageSettingKeepsGoodEntriesAndNamesBadOnes) {
    Errors errors;
    // Errors give the position in the setting as written: the number at index 1 and the entry at
    // index 2 are dropped, and "com.b" is kept although it follows them.
    auto packages = DesktopNativeBridge::readPackages({{"installedPackages", {"com.a", 3, "", "com.b"}}});
    EXPECT_EQ(packages, (std::vector<std::string>{"com.a", "com.b"}));
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_NE(errors.lines[0].find("settings nativebridge.installedPackages[1]"), std::string::npos);
    EXPECT_NE(errors.lines[1].find("settings nativebridge.installedPackages[2]"), std::string::npos);

    // A bare string is not taken as a list of one: the setting is dropped whole, with a single
    // error.
    EXPECT_TRUE(DesktopNativeBridge::readPackages({{"installedPackages", "com.a"}}).empty());
    EXPECT_EQ(errors.lines.size(), 3u);
    EXPECT_TRUE(DesktopNativeBridge::readPackages(nlohmann::json()).empty());
    EXPECT_EQ(errors.lines.size(), 3u) << "no section: no packages, nothing wrong";
}

class NativeBridgeHostTest : public EngineFixture {
protected:
    engine::EngineConfig config() override {
        engine::EngineConfig c = EngineFixture::config();
        // Added to the base configuration, so the rest of the fixture's settings stay in place.
        c.settings["nativebridge"] = {{"installedPackages", {"com.x"}}};
        return c;
    }
};

TEST_F(NativeBridgeHostTest, TheCurrentBridgeIsTheDesktopOneFromTheSettings) {
    auto* desktop = dynamic_cast<DesktopNativeBridge*>(&NativeBridge::current());
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->installedPackages(), std::vector<std::string>{"com.x"});
}

}  // namespace
