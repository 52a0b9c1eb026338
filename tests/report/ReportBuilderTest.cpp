// The report's numbers, from SQL over small folders of events.
#include <gtest/gtest.h>

#include <functional>

#include "report/EventLoader.h"
#include "report/ReportBuilder.h"
#include "tests/report/ReportTestFolders.h"

namespace {
using Files = std::map<std::string, std::string>;

// One row of the table: each map in `folders` is written out as one data folder, and `check` sees
// the single report built from all of them together.
struct Case {
    const char* name;
    std::vector<Files> folders;
    std::function<void(const ReportData&)> check;
};

// The pointer leads into `d.funnel`, so it is good only while `d` lives. A level without a row
// gives null, which is why the first case asserts its three levels before it dereferences them.
const ReportData::FunnelRow* funnelAt(const ReportData& d, long long level) {
    for (auto& f : d.funnel)
        if (f.level == level) return &f;
    return nullptr;
}

// The table is built on the first call and the same object is returned afterwards, so an index
// taken from its size stays valid in the test body.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"funnel counts sessions and players reaching each level",
         {{{"analytics.jsonl", launchLines(0) + levelLine(10, 2) + levelLine(20, 3) + levelLine(30, 4) + launchLines(5) +
                                   levelLine(15, 5) + levelLine(25, 6)}},
          {{"analytics.jsonl", launchLines(0) + levelLine(10, 2) + levelLine(20, 3)}}},
         [](const ReportData& d) {
             // Three launches over two folders: the first folder launches at 0 and again at 5, the
             // second once. A folder counts as one player however many launches it holds.
             EXPECT_EQ(d.sessions, 3);
             EXPECT_EQ(d.players, 2);
             ASSERT_TRUE(funnelAt(d, 2) && funnelAt(d, 4) && funnelAt(d, 6));
             // Reaching a level means starting it or a higher one. The sessions get to levels 4, 6
             // and 3, so all three count for level 2, though the second has no line for level 2 at
             // all.
             EXPECT_EQ(funnelAt(d, 2)->sessions, 3);
             EXPECT_EQ(funnelAt(d, 2)->players, 2);
             EXPECT_EQ(funnelAt(d, 4)->sessions, 2);  // the second launch began at 5
             // Both sessions that got to level 4 are in the first folder, so they are one player.
             EXPECT_EQ(funnelAt(d, 4)->players, 1);
             EXPECT_EQ(funnelAt(d, 6)->sessions, 1);
         }},
        {"a level lasts from its start to the next level's, in its session only",
         {{{"analytics.jsonl", launchLines(0) + levelLine(1000, 2) + levelLine(11000, 3) + levelLine(31000, 4) +
                                   levelLine(40000, 6) +  // a jump: level 4's length is unknown
                                   launchLines(50000) + levelLine(90000, 7)}}},
         [](const ReportData& d) {
             // With one level to a bucket, the bucket numbers checked below are level numbers.
             ASSERT_EQ(d.levelBucket, 1);
             // Only neighbouring levels of one session make a length: 2 to 3 and 3 to 4. Level 4
             // is followed by 6, level 6 by a new launch and level 7 by nothing, so none of them
             // gets a row.
             ASSERT_EQ(d.durations.size(), 2u);
             EXPECT_EQ(d.durations[0].bucket, 1);  // level 2
             // Level 2 starts at 1000 and level 3 at 11000, so 10000 ms; likewise level 3 runs
             // from 11000 to 31000.
             EXPECT_DOUBLE_EQ(d.durations[0].meanMs, 10000);
             EXPECT_EQ(d.durations[1].bucket, 2);  // level 3
             EXPECT_DOUBLE_EQ(d.durations[1].meanMs, 20000);
         }},
        {"eCPM is revenue per thousand impressions of each format; an app-open impression has no unit",
         {{{"analytics.jsonl",
            launchLines(0) + impressionLine(60000, "banner", 0.001) + impressionLine(61000, "banner", 0.003) +
                impressionLine(130000, "rewarded_video", 0.012) +
                eventLine(140000, "ad_impression", "\"value\":0.012,\"currency\":\"USD\",\"network\":\"X\"")}}},
         [](const ReportData& d) {
             ASSERT_EQ(d.formats.size(), 3u);
             // Keyed by unit, so the checks don't depend on the order of the rows.
             std::map<std::string, ReportData::FormatRow> by;
             for (auto& f : d.formats) by[f.adUnit] = f;
             EXPECT_EQ(by["banner"].impressions, 2);
             // (0.001 + 0.003) / 2 impressions * 1000 = 2.0; the rewarded ad is 0.012 / 1 * 1000 =
             // 12. The sums are floating point, hence the tolerance.
             EXPECT_NEAR(by["banner"].ecpm, 2.0, 1e-9);
             EXPECT_NEAR(by["rewarded_video"].ecpm, 12.0, 1e-9);
             EXPECT_EQ(by["app_open"].impressions, 1);
             // by minute of the session: banners in minute 1, the rewarded ad in minute 2
             ASSERT_EQ(d.adBucketMinutes, 1);
             bool bannerMinute1 = false;
             // 60000 and 61000 ms both fall in minute 1, so the two banners must share one row.
             // The row may stand anywhere in `adTime`.
             for (auto& r : d.adTime) bannerMinute1 |= r.adUnit == "banner" && r.bucket == 1 && r.impressions == 2;
             EXPECT_TRUE(bannerMinute1);
         }},
        {"cut-off and foreign lines are counted and named; the rest is read",
         {{{"analytics.jsonl", launchLines(0) + "{\"t\":5,\"event\":\"Lev\n" + "{\"hello\":1}\n" + "[1,2]\n" + levelLine(10, 2) +
                                   "{\"t\":20,\"event\":\"Levels\",\"par"},
           {"attribution.jsonl",
            "{\"t\":1,\"kind\":\"ad_revenue\",\"revenue\":0.5,\"mediation\":\"m\"}\n{\"t\":2,\"kind\":\"bogus\"}\n"}}},
         [](const ReportData& d) {
             ASSERT_EQ(d.badLines.size(), 5u);
             EXPECT_EQ(d.badLines[0].line, 3);
             EXPECT_EQ(d.badLines[1].line, 4);
             EXPECT_EQ(d.badLines[1].what, "no whole-number time \"t\"");
             EXPECT_EQ(d.badLines[2].line, 5);
             EXPECT_EQ(d.badLines[3].line, 7);
             EXPECT_EQ(d.badLines[3].what, "cut off (no end of line)");
             EXPECT_NE(d.badLines[3].file.find("analytics.jsonl"), std::string::npos);
             // Line numbers start again in each file.
             EXPECT_EQ(d.badLines[4].line, 2);
             EXPECT_NE(d.badLines[4].file.find("attribution.jsonl"), std::string::npos);
             ASSERT_EQ(d.funnel.size(), 1u);  // the good level line still counts
             ASSERT_EQ(d.attributed.size(), 1u);
             EXPECT_DOUBLE_EQ(d.attributed[0].revenue, 0.5);
         }},
        {"consent: each session's last answer; the consent lines before a launch belong to it",
         {{{"analytics.jsonl", consentLine(0, "denied") + consentLine(1, "granted") + eventLine(1, "NoInternetConnection") +
                                   levelLine(100000, 2) + launchLines(200, "denied")}}},
         [](const ReportData& d) {
             // The second launch's consent line stands before its NoInternetConnection line, so
             // the session has to begin at the consent line and not at the event.
             EXPECT_EQ(d.sessions, 2);
             EXPECT_DOUBLE_EQ(d.longestMs, 100000);  // the second launch's lines are not in the first
             std::map<std::string, ReportData::ConsentRow> by;
             for (auto& c : d.consent) by[c.kind] = c;
             // The first session answers denied and then granted, and the last answer counts; the
             // second session answers denied. That leaves one of each.
             EXPECT_EQ(by["AdStorage"].granted, 1);
             EXPECT_EQ(by["AdStorage"].denied, 1);
             // consentLine writes granted for AdUserData whatever status it is given, so both
             // sessions count here.
             EXPECT_EQ(by["AdUserData"].granted, 2);
         }},
        {"the log gives restarts, themes and warnings grouped by kind; missing files are noted",
         {{{"analytics.jsonl", launchLines(0)},
           {"knockabout.log",
            "I Scene \"GameScene\" loaded\nI GameManager: level 3 restarted\nI GameManager: level 3 restarted\n"
            "I GameManager: level 12 restarted\nI GameManager: theme Robber reached\n"
            "W GameManager: EndLevel ignored: level 3 has already ended\ncontinued text\n"
            "W GameManager: EndLevel ignored: level 17 has already ended\nE boom 5\n"},
           {"crashes.jsonl", "{\"t\":3,\"type\":\"non_fatal\",\"message\":\"weapon 4 failed\"}\n"}},
          {}},
         [](const ReportData& d) {
             // Summed over the rows, so the check holds however levels are grouped: level 3 twice
             // and level 12 once.
             long long restarts = 0;
             for (auto& r : d.restarts) restarts += r.count;
             EXPECT_EQ(restarts, 3);
             ASSERT_EQ(d.themes.size(), 1u);
             EXPECT_EQ(d.themes[0].name, "Robber");
             // At least the repeated warning, the "boom" error and the crash report, each a kind
             // of its own.
             ASSERT_GE(d.errors.size(), 3u);
             // With the numbers blanked, the warnings for levels 3 and 17 become one pattern seen
             // twice. It is expected first, ahead of kinds seen once.
             EXPECT_EQ(d.errors[0].pattern, "GameManager: EndLevel ignored: level # has already ended");
             EXPECT_EQ(d.errors[0].times, 2);
             // The first of the two warnings is the sixth line of the log.
             EXPECT_NE(d.errors[0].where.find("knockabout.log:6"), std::string::npos);
             bool crash = false;
             // The crash text goes through the same blanking: "weapon 4 failed" becomes "weapon #
             // failed". Its place in the list is left open.
             for (auto& e : d.errors) crash |= e.source == "crash report" && e.pattern == "weapon # failed";
             EXPECT_TRUE(crash);
             // the first folder lacks attribution.jsonl; the second has nothing at all
             EXPECT_EQ(d.missingFiles.size(), 4u);
         }},
    };
    return all;
}

// The parameter is an index into cases(). A failure would show just that number, so the body adds
// the case's name to the trace.
class ReportNumbers : public ::testing::TestWithParam<size_t> {};

TEST_P(ReportNumbers, FromSql) {
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    // Deletes the folders when the test body ends, so it has to outlive both the build and the
    // check.
    ReportTestFolders tmp;
    std::vector<std::string> dirs;
    for (auto& f : c.folders) dirs.push_back(tmp.folder(f));
    c.check(ReportBuilder::build(dirs));
}

// The range stops before the table's size, so a new row becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, ReportNumbers, ::testing::Range<size_t>(0, cases().size()));

// The expected widths fit values that run from 0 to the first argument, with the second as the
// most buckets allowed. Up to 19, width 1 makes 20 buckets; up to 20 it would make 21, so the
// width becomes 2. Up to 1000, a width of 25 would make 41 buckets, one over the limit of 40,
// while 50 makes 21.
TEST(ReportBuilder, NiceWidthCutsASpanIntoFewBuckets) {
    EXPECT_EQ(ReportBuilder::niceWidth(0, 20), 1);
    EXPECT_EQ(ReportBuilder::niceWidth(19, 20), 1);
    EXPECT_EQ(ReportBuilder::niceWidth(20, 20), 2);
    EXPECT_EQ(ReportBuilder::niceWidth(1000, 40), 50);
}

TEST(ReportBuilder, ValuesFromTheFilesNeverBecomeSql) {
    // A parameter crafted as SQL is stored as text and changes nothing.
    ReportTestFolders tmp;
    // Pasted into a statement, the quote and bracket would close the value and the rest would run.
    // It has no double quote or backslash, so it can stand in the JSON line as it is.
    std::string evil = "x'); DROP TABLE event; --";
    std::string dir = tmp.folder(
        {{"analytics.jsonl", launchLines(0) + eventLine(5, "Weapon", "\"Unlocked\":\"" + evil + "\"") + levelLine(10, 2)}});
    ReportData d = ReportBuilder::build({dir});
    ASSERT_EQ(d.weapons.size(), 1u);
    // The text has to come back letter for letter, neither cut nor escaped.
    EXPECT_EQ(d.weapons[0].weapon, evil);
    // The level line after the crafted one is still counted, so the event table is still there.
    EXPECT_EQ(d.funnel.size(), 1u);
}

// A whole run of digits becomes one mark, so 300 gives a single #. The digits need not stand
// alone: 7x becomes #x.
TEST(EventLoader, PatternBlanksNumbers) {
    EXPECT_EQ(EventLoader::pattern("level 12 of 300, 7x"), "level # of #, #x");
    EXPECT_EQ(EventLoader::pattern("none"), "none");
}
}  // namespace
