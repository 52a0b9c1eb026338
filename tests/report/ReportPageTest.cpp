// The page as a browser sees it: headless Chromium loads a report from a
// folder of events and dumps its document; every chart must have marks
// drawn, and text from the data must stay text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>

#include "report/HtmlReport.h"
#include "report/ReportBuilder.h"
#include "tests/report/ReportTestFolders.h"

namespace {
// The first of the two paths that can be executed, or an empty string. The test fails on empty
// instead of skipping, so a machine without the browser can't pass unnoticed.
std::string chromium() {
    for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

// What a shell command prints on standard output. The exit status is lost, because pclose runs as
// the pointer's deleter, and a failed popen gives an empty string. Callers have to judge success
// by the text.
std::string run(const std::string& cmd) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[65536];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

// Every <svg data-chart="ID"> of the document and its inner markup.
std::map<std::string, std::string> charts(const std::string& dom) {
    std::map<std::string, std::string> out;
    // The [^>]* parts keep a match inside one opening tag, so an id can't be taken from a later
    // element.
    std::regex open("<svg[^>]*data-chart=\"([^\"]+)\"[^>]*>");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), open); it != std::sregex_iterator(); ++it) {
        size_t from = static_cast<size_t>(it->position() + it->length());
        // The markup ends at the first closing tag, so a chart must not nest another svg. Without
        // a closing tag the rest of the document is taken.
        size_t to = dom.find("</svg>", from);
        out[(*it)[1]] = dom.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    return out;
}

// A drawn mark: a rect of positive size or a path with a drawing.
int marks(const std::string& svg) {
    int n = 0;
    // The attributes have to come in just this order, so a renderer that writes them differently
    // would count as drawing nothing. Zero sizes match the pattern and are dropped by the test in
    // the loop.
    std::regex rect("<rect class=\"mark\" x=\"[-0-9.]+\" y=\"[-0-9.]+\" width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
        if (std::stod((*it)[1]) > 0 && std::stod((*it)[2]) > 0) ++n;
    // A path needs a line command after its move; one that only moves draws nothing.
    std::regex path("<path class=\"mark\" d=\"M[^\"]*L[^\"]*\"");
    n += static_cast<int>(std::distance(std::sregex_iterator(svg.begin(), svg.end(), path), std::sregex_iterator()));
    return n;
}

TEST(ReportPage, EveryChartIsDrawnInHeadlessChromium) {
    const std::string browser = chromium();
    ASSERT_FALSE(browser.empty()) << "chromium is not installed (tools/deps.sh installs it; tools/test runs that)";
    ReportTestFolders tmp;
    // Had this run as script it would change the title, so the title check at the end shows it as
    // well. It has no double quotes, which keeps the JSON line it goes into valid.
    const std::string hostile = "<script>document.title='pwned'</script>";
    std::string analytics = launchLines(0, "denied");
    long long t = 1000;
    // `level` is raised before the step is worked out, so level 2 starts at 1000 and level 3 at
    // 1000 + 9000 + 900 = 10900. The 29 levels span more than six minutes, which gives the charts
    // over time several points.
    for (int level = 2; level <= 30; ++level, t += 9000 + level * 300) {
        analytics += levelLine(t, level);
        // Levels divisible by 3 show a rewarded ad, the others an interstitial; each fifth level
        // adds a banner.
        analytics += impressionLine(t + 100, level % 3 ? "interstitial" : "rewarded_video", level % 3 ? 0.006 : 0.012);
        if (level % 5 == 0) analytics += impressionLine(t + 200, "banner", 0.0006);
    }
    analytics +=
        eventLine(t, "Weapon", "\"Unlocked\":\"" + hostile + "\"") + eventLine(t, "Weapon", "\"Unlocked_Popup\":\"beam\"");
    // Has to be the last piece added, since any text after it would join the unfinished line.
    analytics += "{\"t\":9,\"event\":\"Lev";  // cut off
    std::string attribution;
    for (int m : {1, 2, 3, 4, 5})
        attribution += "{\"t\":" + std::to_string(m * 60000) +
                       ",\"kind\":\"event\",\"event\":\"SESSION\",\"values\":{\"SESSION\":\"Session_" + std::to_string(m) +
                       "_Minutes\"}}\n";
    // The same markup comes in by the log as a theme name, a second way into the page besides the
    // JSON events.
    std::string log = "I GameManager: level 4 restarted\nI GameManager: level 9 restarted\nI GameManager: theme " + hostile +
                      " reached\nW GameManager: EndLevel ignored: level 7 has already ended\n";
    std::string a = tmp.folder({{"analytics.jsonl", analytics}, {"attribution.jsonl", attribution}, {"knockabout.log", log}});
    std::string b = tmp.folder({{"analytics.jsonl", launchLines(0) + levelLine(500, 2) + levelLine(9000, 3)}});
    const std::string page = tmp.root() + "/report.html";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the browser opens it.
    std::ofstream(page) << HtmlReport::render(ReportBuilder::build({a, b}));

    // The profile lies in the temporary root: the run leaves the user's own profile alone and is
    // removed with the folders.
    std::string flags =
        " --headless=new --disable-gpu --no-first-run --disable-background-networking --disable-component-update"
        " --disable-sync --user-data-dir=" +
        tmp.root() + "/profile";
    if (geteuid() == 0) flags += " --no-sandbox";  // Chromium refuses root without it
    // The time limit ends a hung browser, so the test fails instead of waiting forever.
    const std::string dom = run("timeout 120 " + browser + flags + " --dump-dom file://" + page + " 2>/dev/null");
    // Stands in for the lost exit status: a browser that crashed or timed out leaves no closing
    // tag.
    ASSERT_NE(dom.find("</html>"), std::string::npos) << "chromium printed no document";

    auto all = charts(dom);
    for (const char* id : {"session-lengths", "milestones", "level-funnel", "level-durations", "level-restarts", "weapons",
                           "themes", "ad-formats", "ad-revenue-time", "ad-ecpm-time", "consent", "errors"}) {
        // Asserted first because all[id] would quietly insert an empty chart for an id that isn't
        // there.
        ASSERT_TRUE(all.count(id)) << "no chart " << id;
        EXPECT_GT(marks(all[id]), 0) << "chart " << id << " has nothing drawn";
    }
    // The data's markup stayed text: no script element, the title untouched.
    EXPECT_EQ(dom.find("<script"), std::string::npos);
    // The escaped form must be present, which shows that the text was kept and not just dropped.
    EXPECT_NE(dom.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(dom.find("<title>Knockabout telemetry report</title>"), std::string::npos);
    // The cut-off line is named on the page.
    EXPECT_NE(dom.find("analytics.jsonl:"), std::string::npos);
}
}  // namespace
