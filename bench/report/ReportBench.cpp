// knockabout report over 1,000 levels of play: load, SQL, page. The
// folders are made here, as many lines of each kind a level as an autoplay
// run writes (about 4 analytics lines, 1 attribution line and 80 log lines);
// KB_REPORT_DIRS (folders separated by ':') reads real ones instead.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/HtmlReport.h"
#include "report/ReportBuilder.h"

namespace fs = std::filesystem;

namespace {
// Builds one newline-ended JSON record. params is pasted between the braces as it stands, with no
// escaping, so callers pass finished "key":value members; left out, it gives an empty object.
std::string line(long long t, const std::string& event, const std::string& params = "") {
    return "{\"t\":" + std::to_string(t) + ",\"event\":\"" + event + "\",\"params\":{" + params + "}}\n";
}

// `players` folders sharing `levels` levels.
std::vector<std::string> makeFolders(const fs::path& root, int players, int levels) {
    // Integer division sets each player's share: 1000 levels over 9 players gives 111 each,
    // numbered 2 to 112, so 999 in total.
    std::vector<std::string> out;
    for (int p = 0; p < players; ++p) {
        fs::path dir = root / ("player" + std::to_string(p));
        fs::create_directories(dir);
        // The streams are scoped to one player's pass, so they are flushed and closed before the
        // folders are returned and read.
        std::ofstream a(dir / "analytics.jsonl"), r(dir / "attribution.jsonl"), l(dir / "knockabout.log");
        a << "{\"t\":0,\"consent\":{\"AdUserData\":\"granted\",\"AdStorage\":\"granted\"}}\n" << line(0, "NoInternetConnection");
        long long t = 0;
        for (int level = 2; level <= levels / players + 1; ++level) {
            t += 8500;
            a << line(t, "Levels", "\"LevelStarted\":\"" + std::to_string(level) + "\"");
            const char* unit = level % 3 ? "interstitial" : "rewarded_video";
            // Levels divisible by 3 show a rewarded ad, the others an interstitial; every seventh
            // level adds a fourth line.
            a << line(t, level % 3 ? "ad_interstitial" : "ad_rewarded")
              << line(t + 900, "ad_impression",
                      std::string("\"ad_platform\":\"ironSource\",\"ad_unit_name\":\"") + unit + "\",\"value\":0.006")
              << (level % 7 ? "" : line(t + 1000, "RA_WeaponUnlock"));
            // Carries the same time, unit and revenue as the ad_impression line above.
            r << "{\"t\":" << t + 900 << ",\"kind\":\"ad_revenue\",\"network\":\"sandbox\",\"mediation\":\"ironsource\","
              << "\"revenue\":0.006,\"currency\":\"USD\",\"params\":{\"ad_unit_name\":\"" << unit << "\"}}\n";
            // 76 collisions and the two lines after them make 78 a level, 79 when the level
            // divides by 11.
            for (int k = 0; k < 76; ++k) l << "I collided with: Bullet_Pellet\n";
            l << "I LevelEnded\nW GameManager: EndLevel ignored: level " << level << " has already ended\n";
            if (level % 11 == 0) l << "I GameManager: level " << level << " restarted\n";
        }
        out.push_back(dir.string());
    }
    return out;
}

void BM_Report1000Levels(benchmark::State& state) {
    std::vector<std::string> folders;
    fs::path root;
    if (const char* dirs = std::getenv("KB_REPORT_DIRS")) {
        std::string s = dirs;
        // Empty pieces are skipped, so "a::b:" gives a and b. The <= lets a trailing colon end on
        // an empty piece, since substr accepts at == size().
        for (size_t at = 0; at <= s.size();) {
            size_t colon = s.find(':', at);
            std::string d = s.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
            if (!d.empty()) folders.push_back(d);
            if (colon == std::string::npos) break;
            at = colon + 1;
        }
    } else {
        // The process id keeps simultaneous runs out of each other's folders.
        root = fs::temp_directory_path() / ("kb-report-bench-" + std::to_string(::getpid()));
        folders = makeFolders(root, 9, 1000);
    }
    size_t bytes = 0;
    // Only building and rendering are timed; the folders are made beforehand.
    for (auto _ : state) {
        ReportData d = ReportBuilder::build(folders);
        std::string page = HtmlReport::render(d);
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_KB"] = static_cast<double>(bytes) / 1024.0;
    // root stays empty when KB_REPORT_DIRS is set, so the caller's own folders are never deleted.
    if (!root.empty()) fs::remove_all(root);
}
BENCHMARK(BM_Report1000Levels)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
