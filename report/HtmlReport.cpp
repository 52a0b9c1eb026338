/*
 * Builds an HTML page with its style inline, and a short plain-text summary, from a filled
 * ReportData. render() writes the head, the tiles and five groups of cards, then the input
 * section. The card functions copy report rows into parallel vectors of labels and values, pass
 * these to an SvgChart and wrap the drawn chart with card(). Bucketed rows are first spread over a
 * full run of buckets from zero, so that labels and values match in length. The report data is
 * only read, and nothing is kept between calls.
 */
#include "report/HtmlReport.h"

#include <algorithm>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "report/HtmlText.h"
#include "report/SvgChart.h"

namespace {
using E = HtmlText;
// Limits the rows of the error table and of the table of bad lines. The totals printed beside them
// still count everything.
constexpr size_t kListed = 50;
// Not a number rather than zero, since zero is a real eCPM: impressions that earned nothing. It
// never compares equal, even to itself, so a check for it needs isnan().
constexpr double kNone =
    std::numeric_limits<double>::quiet_NaN();  // no value: a gap in a line  // bad lines and errors named on the page

// Added to the page as it stands, not through fmt::format, which would take the braces of the
// rules for placeholders. The class names tiles, tile, cards and n must match the markup written
// by the functions below.
const char* kStyle = R"css(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", "Segoe UI", Helvetica, Arial, sans-serif; margin: 0; background: #f4f5f7; color: #1d2330; }
header { background: #1d2330; color: #fff; padding: 18px 28px; }
header h1 { margin: 0 0 4px; font-size: 24px; }
header p { margin: 0; color: #c9cfdb; font-size: 14px; }
main { max-width: 1320px; margin: 0 auto; padding: 18px 20px 40px; }
.tiles { display: grid; grid-template-columns: repeat(auto-fit, minmax(130px, 1fr)); gap: 10px; margin-bottom: 18px; }
.tile { background: #fff; border-radius: 8px; padding: 10px 14px; box-shadow: 0 1px 2px rgba(0,0,0,.08); }
.tile b { display: block; font-size: 22px; }
.tile span { font-size: 13px; color: #5a6375; }
h2 { font-size: 19px; margin: 26px 0 10px; }
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(520px, 1fr)); gap: 14px; }
figure { background: #fff; border-radius: 8px; margin: 0; padding: 12px 14px 10px; box-shadow: 0 1px 2px rgba(0,0,0,.08); }
figure h3 { margin: 0 0 2px; font-size: 16px; }
figure p { margin: 0 0 6px; font-size: 13px; color: #5a6375; }
svg.chart { width: 100%; height: auto; display: block; }
svg .tick, svg .label, svg .value { font-size: 13px; fill: #3b4356; }
svg .axis { font-size: 14px; fill: #1d2330; font-weight: bold; }
svg .legend { font-size: 13px; fill: #1d2330; }
svg .empty { font-size: 16px; fill: #8a93a6; }
svg .grid { stroke: #e3e6ec; stroke-width: 1; }
svg .axisline { stroke: #8a93a6; stroke-width: 1; }
table { border-collapse: collapse; width: 100%; font-size: 13px; margin-top: 6px; }
th, td { text-align: left; padding: 4px 8px; border-bottom: 1px solid #e3e6ec; vertical-align: top; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
code { font-size: 12px; word-break: break-all; }
)css";

// Takes milliseconds: 90000 / 60000 gives 1.5 minutes.
std::string minutes(double ms) { return E::number(ms / 60000.0, 1) + " min"; }

// Level numbers bucket * width + 1 ..= (bucket + 1) * width.
std::string levelRange(long long bucket, long long width) {
    // Bucket 2 of width 5 covers levels 11 to 15. With width 1 a range would repeat the same
    // number, so bucket 2 is simply level 3.
    if (width == 1) return HtmlText::integer(bucket + 1);
    return fmt::format("{}\u2013{}", bucket * width + 1, (bucket + 1) * width);
}

// Minutes bucket * width .. (bucket + 1) * width.
std::vector<std::string> minuteLabels(long long last, double width) {
    // One label for each bucket from 0 to last, so the count is last + 1. With width 2.5, bucket 1
    // reads from 2.5 to 5. A last of -1, which callers use for no data, gives no labels.
    std::vector<std::string> out;
    for (long long b = 0; b <= last; ++b)
        out.push_back(fmt::format("{}\u2013{}", static_cast<double>(b) * width, static_cast<double>(b + 1) * width));
    return out;
}

// Bucket indexes 0..last, missing ones counted as zero.
template <class Row, class Get>
std::vector<double> filled(const std::vector<Row>& rows, long long last, Get get) {
    // Rows may come in any order: buckets 0 and 2 with values 3 and 1, and last = 3, give 3, 0, 1,
    // 0. Rows outside the range are dropped, and the check comes before the cast because a
    // negative bucket would turn into a huge index. Rows with the same bucket add up, which suits
    // counts; means need one row per bucket.
    std::vector<double> v(static_cast<size_t>(std::max<long long>(last + 1, 0)), 0.0);
    for (auto& r : rows)
        if (r.bucket >= 0 && r.bucket <= last) v[static_cast<size_t>(r.bucket)] += get(r);
    return v;
}

// Title and note are escaped here, but the body goes in as markup. Callers must escape the data
// text they put into a body themselves.
std::string card(const std::string& title, const std::string& note, const std::string& body) {
    return fmt::format("<figure><h3>{}</h3><p>{}</p>{}</figure>\n", E::escape(title), E::escape(note), body);
}

std::string tile(const std::string& value, const std::string& label) {
    return fmt::format("<div class=\"tile\"><b>{}</b><span>{}</span></div>", E::escape(value), E::escape(label));
}

std::string sessionCards(const ReportData& d) {
    // Takes the last row's bucket as the highest, so the rows must be sorted by bucket; a higher
    // one further up would be dropped by filled(). No rows give -1 and an empty chart.
    long long last = d.sessionLengths.empty() ? -1 : d.sessionLengths.back().bucket;
    SvgChart lengths("session-lengths", SvgChart::Style::Bars, "session length (minutes)", "sessions");
    lengths.categories(minuteLabels(last, d.sessionBucketMinutes)).add({"sessions", filled(d.sessionLengths, last, [](auto& r) {
                                                                            return double(r.count);
                                                                        })});
    std::vector<std::string> ms;
    std::vector<double> reached;
    for (auto& m : d.milestones) {
        std::string n = m.name;
        // Keeps the part between the first two underscores: "session_15_min" is labelled "15". A
        // name with fewer than two is shown whole. With no underscore at all, a + 1 wraps to 0 and
        // the second search also finds nothing.
        size_t a = n.find('_'), b = n.find('_', a + 1);
        ms.push_back(a != std::string::npos && b != std::string::npos ? n.substr(a + 1, b - a - 1) : n);
        reached.push_back(static_cast<double>(m.count));
    }
    SvgChart milestones("milestones", SvgChart::Style::Bars, "minutes since launch", "sessions");
    milestones.categories(ms).add({"sessions", reached});
    return card("Session lengths",
                fmt::format("{} sessions (one per launch) of {} players; mean {}, longest {}", E::integer(d.sessions),
                            E::integer(d.players), minutes(d.meanMs), minutes(d.longestMs)),
                lengths.render()) +
           card("Session-time milestones", "sessions that reported each milestone to attribution", milestones.render());
}

std::string levelCards(const ReportData& d) {
    std::vector<std::string> levels;
    std::vector<double> sessions, players;
    // The three vectors grow together, so index i is the same level in the labels and in both
    // lines.
    for (auto& f : d.funnel) {
        levels.push_back(E::integer(f.level));
        sessions.push_back(static_cast<double>(f.sessions));
        players.push_back(static_cast<double>(f.players));
    }
    SvgChart funnel("level-funnel", SvgChart::Style::Lines, "level", "reaching the level");
    funnel.categories(levels).add({"sessions", sessions}).add({"players", players});
    // The highest bucket found in either list sets the axis of both bar charts, so a level range
    // stands at the same place in each. Neither list needs to be sorted.
    long long last = -1;
    for (auto& r : d.durations) last = std::max(last, r.bucket);
    for (auto& r : d.restarts) last = std::max(last, r.bucket);
    std::vector<std::string> buckets;
    for (long long b = 0; b <= last; ++b) buckets.push_back(levelRange(b, d.levelBucket));
    // The axis title names the bucket width only when a bar covers more than one level.
    const std::string xLevels = d.levelBucket == 1 ? "level" : fmt::format("level ({} levels a bar)", d.levelBucket);
    SvgChart durations("level-durations", SvgChart::Style::Bars, xLevels, "mean seconds");
    // Means arrive in milliseconds and are drawn in seconds: 42500 becomes 42.5. A bucket without
    // a row is drawn as zero here, not as a gap.
    durations.categories(buckets).decimals(1).add(
        {"seconds from the level's start to the next", filled(d.durations, last, [](auto& r) { return r.meanMs / 1000.0; })});
    SvgChart restarts("level-restarts", SvgChart::Style::Bars, xLevels, "restarts");
    restarts.categories(buckets).add({"restarts", filled(d.restarts, last, [](auto& r) { return double(r.count); })});
    // Summed from the rows themselves, not from the bars, to give the figure in the card's note.
    long long restartTotal = 0;
    for (auto& r : d.restarts) restartTotal += r.count;
    return card("Level funnel", "sessions and players whose highest level started is at least N", funnel.render()) +
           card("Time per level", "mean seconds from a level's start to the next level's (ads and celebration included)",
                durations.render()) +
           card("Restarts per level",
                fmt::format("{} restarts (from the logs), {} levels skipped through a rewarded ad", E::integer(restartTotal),
                            E::integer(d.skips)),
                restarts.render());
}

// Both charts keep the order in which the report lists its weapons and themes; nothing is sorted
// here.
std::string unlockCards(const ReportData& d) {
    std::vector<std::string> names;
    std::vector<double> menu, preview;
    // Each weapon gives one label and one value per series. A weapon unlocked in just one place
    // still needs its zero in the other series, or the later bars would move to the wrong names.
    for (auto& w : d.weapons) {
        names.push_back(w.weapon);
        menu.push_back(static_cast<double>(w.fromMenu));
        preview.push_back(static_cast<double>(w.fromPreview));
    }
    SvgChart weapons("weapons", SvgChart::Style::HorizontalBars, "unlocks", "");
    weapons.categories(names).add({"weapon menu", menu}).add({"preview offer", preview});
    std::vector<std::string> themes;
    std::vector<double> times;
    for (auto& t : d.themes) {
        themes.push_back(t.name);
        times.push_back(static_cast<double>(t.count));
    }
    SvgChart themeChart("themes", SvgChart::Style::HorizontalBars, "times reached (from the logs)", "");
    themeChart.categories(themes).add({"reached", times});
    return card("Weapons unlocked", "unlocks by where they happened", weapons.render()) +
           card("Themes reached", "new opponent themes reached by level", themeChart.render());
}

std::string adCards(const ReportData& d) {
    std::vector<std::string> units;
    std::vector<double> impressions;
    std::string rows;
    for (auto& f : d.formats) {
        units.push_back(f.adUnit);
        impressions.push_back(static_cast<double>(f.impressions));
        // Table rows are built in the same pass as the chart's values, so both show the formats in
        // the same order. The ad unit is escaped here because the table becomes part of the card's
        // body.
        rows += fmt::format("<tr><td>{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td></tr>",
                            E::escape(f.adUnit), E::integer(f.impressions), E::number(f.revenue, 4), E::number(f.ecpm, 2));
    }
    SvgChart byFormat("ad-formats", SvgChart::Style::HorizontalBars, "impressions", "");
    byFormat.categories(units).add({"impressions", impressions});
    std::string table =
        "<table><tr><th>format (ad unit)</th><th class=\"n\">impressions</th><th class=\"n\">revenue (USD)</th>"
        "<th class=\"n\">eCPM (USD)</th></tr>" +
        rows + "</table>";
    // Stays empty when there are no attributed rows, and the card then leaves out the whole
    // paragraph. The separator is written only from the second entry on.
    std::string attributed;
    for (auto& a : d.attributed)
        attributed += fmt::format("{}{} {}: {} USD in {} reports", attributed.empty() ? "" : "; ", "attribution,",
                                  E::escape(a.mediation.empty() ? "(no network)" : a.mediation), E::number(a.revenue, 4),
                                  E::integer(a.reports));
    std::string shows;
    for (auto& s : d.adShows) shows += fmt::format("{}{} {}", shows.empty() ? "" : ", ", E::escape(s.name), E::integer(s.count));

    // First pass over the rows: finds the highest bucket and gathers the distinct ad units. The
    // zeros are placeholders, and emplace() leaves a unit that is already there alone.
    long long last = -1;
    std::map<std::string, size_t> unitIndex;
    for (auto& r : d.adTime) {
        last = std::max(last, r.bucket);
        unitIndex.emplace(r.adUnit, 0);
    }
    size_t k = 0;
    // Numbers are given once all units are known, in the map's sorted order: rows for "rewarded"
    // and then "banner" give banner 0 and rewarded 1. The order of the series thus does not depend
    // on the order of the rows.
    for (auto& [unit, i] : unitIndex) i = k++;
    const auto labels = minuteLabels(last, d.adBucketMinutes);
    // Indexed by unit, then by bucket. There are last + 1 labels, so the highest bucket fits;
    // buckets must not be negative, as this path does not go through filled().
    std::vector<std::vector<double>> revenue(unitIndex.size(), std::vector<double>(labels.size(), 0.0));
    // Copied while the values are still zero, to get a second table of the same shape. It must
    // stay ahead of the loop that adds the revenue.
    std::vector<std::vector<double>> count = revenue;
    for (auto& r : d.adTime) {
        // The lookup with [] inserts nothing here, since the first pass has already entered every
        // unit of these rows.
        revenue[unitIndex[r.adUnit]][static_cast<size_t>(r.bucket)] += r.revenue;
        count[unitIndex[r.adUnit]][static_cast<size_t>(r.bucket)] += static_cast<double>(r.impressions);
    }
    SvgChart overTime("ad-revenue-time", SvgChart::Style::StackedBars, "minutes into the session", "revenue (USD)");
    SvgChart ecpm("ad-ecpm-time", SvgChart::Style::Lines, "minutes into the session", "eCPM (USD per 1,000 impressions)");
    overTime.categories(labels).decimals(4);
    ecpm.categories(labels).decimals(2);
    for (auto& [unit, i] : unitIndex) {
        std::vector<double> e(labels.size(), 0.0);
        // 0.05 USD from 10 impressions is 1000 * 0.05 / 10 = 5 USD. A bucket without impressions
        // has no rate, so it gets kNone instead of a division by zero.
        for (size_t b = 0; b < labels.size(); ++b) e[b] = count[i][b] > 0 ? 1000.0 * revenue[i][b] / count[i][b] : kNone;
        // Both charts get their series in the same loop, so a unit has the same position in each.
        overTime.add({unit, revenue[i]});
        ecpm.add({unit, e});
    }
    return card("Ad impressions by format",
                fmt::format("{} impressions, {} USD; shows: {}", E::integer(d.impressions()), E::number(d.revenue(), 4),
                            shows.empty() ? "none" : shows),
                byFormat.render() + table + (attributed.empty() ? "" : "<p>" + attributed + "</p>")) +
           card("Ad revenue over session time",
                fmt::format("impressions' revenue by minute of their session, {} min a bar", d.adBucketMinutes),
                overTime.render()) +
           card("eCPM over session time", "revenue per 1,000 impressions of each format, by minute of the session",
                ecpm.render());
}

std::string consentCard(const ReportData& d) {
    // Granted and denied are kept as two series over the same kinds, so the three vectors must
    // grow together.
    std::vector<std::string> kinds;
    std::vector<double> granted, denied;
    for (auto& c : d.consent) {
        kinds.push_back(c.kind);
        granted.push_back(static_cast<double>(c.granted));
        denied.push_back(static_cast<double>(c.denied));
    }
    SvgChart chart("consent", SvgChart::Style::HorizontalBars, "sessions", "");
    chart.categories(kinds).add({"granted", granted}).add({"denied", denied});
    return card("Consent answers", "what each session passed on, by kind (its last consent call)", chart.render());
}

std::string errorCard(const ReportData& d) {
    std::vector<std::string> names;
    std::vector<double> times;
    std::string rows;
    // The table takes up to kListed rows and the chart the first ten of them. Nothing is sorted
    // here, so the report must list the most frequent errors first for the card's note to hold.
    for (size_t i = 0; i < d.errors.size() && i < kListed; ++i) {
        auto& e = d.errors[i];
        if (i < 10) {
            names.push_back(e.pattern);
            times.push_back(static_cast<double>(e.times));
        }
        rows += fmt::format("<tr><td>{}</td><td><code>{}</code></td><td class=\"n\">{}</td><td><code>{}</code></td></tr>",
                            E::escape(e.source), E::escape(e.pattern), E::integer(e.times), E::escape(e.where));
    }
    SvgChart chart("errors", SvgChart::Style::HorizontalBars, "times", "");
    chart.labelWidth(44);
    chart.categories(names).add({"times", times});
    // Counts every kind, including those past the table's limit. With 60 kinds the table shows 50,
    // but the total and the number of kinds cover all 60.
    long long total = 0;
    for (auto& e : d.errors) total += e.times;
    // With no errors the table is left out entirely, so no lone header row appears under the empty
    // chart.
    std::string table = rows.empty() ? ""
                                     : "<table><tr><th>source</th><th>message (# for numbers)</th><th class=\"n\">times</th>"
                                       "<th>first seen</th></tr>" +
                                           rows + "</table>";
    return card("Non-fatal errors",
                fmt::format("{} reports and log warnings or errors of {} kinds; the most frequent ten", E::integer(total),
                            E::integer(static_cast<long long>(d.errors.size()))),
                chart.render() + table);
}

// The three counts are written even when nothing went wrong; the list of missing files and the
// table of bad lines appear only when they have entries.
std::string inputSection(const ReportData& d) {
    std::string out = fmt::format("<h2>Input</h2><p>{} folders, {} lines read, {} lines not understood.</p>",
                                  E::integer(static_cast<long long>(d.folders.size())), E::integer(d.lines),
                                  E::integer(static_cast<long long>(d.badLines.size())));
    if (!d.missingFiles.empty()) {
        out += "<p>Missing files:</p><ul>";
        for (auto& m : d.missingFiles) out += "<li><code>" + E::escape(m) + "</code></li>";
        out += "</ul>";
    }
    if (!d.badLines.empty()) {
        out += "<table><tr><th>line</th><th>why</th></tr>";
        // Stops at kListed rows; the count in the paragraph above still gives the full number.
        // File names and reasons are escaped because they are placed straight into the markup.
        for (size_t i = 0; i < d.badLines.size() && i < kListed; ++i)
            out += fmt::format("<tr><td><code>{}:{}</code></td><td>{}</td></tr>", E::escape(d.badLines[i].file),
                               d.badLines[i].line, E::escape(d.badLines[i].what));
        out += "</table>";
    }
    return out;
}

// Reads the last funnel row, so the funnel must be sorted by level. An empty funnel gives 0.
long long topLevel(const ReportData& d) { return d.funnel.empty() ? 0 : d.funnel.back().level; }
// Revenue per 1,000 impressions over the whole report: 3 USD from 1,500 impressions is 2. Without
// impressions it is 0, not kNone, because the result is printed as text and not drawn as a line.
double overallEcpm(const ReportData& d) { return d.impressions() > 0 ? 1000.0 * d.revenue() / double(d.impressions()) : 0.0; }
// The tile and the summary both use this sum, so they show the same number.
long long errorTotal(const ReportData& d) {
    long long n = 0;
    for (auto& e : d.errors) n += e.times;
    return n;
}
}  // namespace

// The page is put together strictly from top to bottom. Each piece closes the tags it opens,
// except header, main and body, which stay open until a later step closes them.
std::string HtmlReport::render(const ReportData& d) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Knockabout telemetry report</title><style>";
    page += kStyle;
    page += "</style></head><body><header><h1>Knockabout telemetry report</h1>";
    page += fmt::format("<p>{} data folders, {} sessions, {} lines read</p></header><main>",
                        E::integer(static_cast<long long>(d.folders.size())), E::integer(d.sessions), E::integer(d.lines));
    page += "<div class=\"tiles\">";
    // The figures derived from several rows come from the helpers above, which summary() uses too,
    // so the page and the text agree apart from the decimals shown.
    page += tile(E::integer(d.players), "players (data folders)") + tile(E::integer(d.sessions), "sessions") +
            tile(minutes(d.meanMs), "mean session") + tile(E::integer(topLevel(d)), "highest level reached") +
            tile(E::integer(d.impressions()), "ad impressions") + tile(E::number(d.revenue(), 2), "ad revenue (USD)") +
            tile(E::number(overallEcpm(d), 2), "eCPM (USD)") + tile(E::integer(errorTotal(d)), "non-fatal errors") +
            tile(E::integer(static_cast<long long>(d.badLines.size())), "lines not understood");
    page += "</div>";
    page += "<h2>Sessions</h2><div class=\"cards\">" + sessionCards(d) + "</div>";
    page += "<h2>Levels</h2><div class=\"cards\">" + levelCards(d) + "</div>";
    page += "<h2>Unlocks</h2><div class=\"cards\">" + unlockCards(d) + "</div>";
    page += "<h2>Ads</h2><div class=\"cards\">" + adCards(d) + "</div>";
    page += "<h2>Consent and errors</h2><div class=\"cards\">" + consentCard(d) + errorCard(d) + "</div>";
    page += inputSection(d);
    return page + "</main></body></html>\n";
}

// Plain text, so names and reasons go in without HTML escaping. The first line is always there;
// missing files and bad lines follow only if there are some.
std::string HtmlReport::summary(const ReportData& d) {
    std::string out = fmt::format(
        "report: {} folders, {} sessions (mean {}), highest level {}, {} ad impressions, {} USD (eCPM {}), "
        "{} non-fatal errors, {} lines not understood\n",
        d.folders.size(), d.sessions, minutes(d.meanMs), topLevel(d), d.impressions(), HtmlText::number(d.revenue(), 4),
        HtmlText::number(overallEcpm(d), 2), errorTotal(d), d.badLines.size());
    for (auto& m : d.missingFiles) out += "missing: " + m + "\n";
    // At most ten bad lines are named: 13 of them give ten lines and "... and 3 more". The check
    // for more than 10 also keeps the unsigned subtraction from wrapping.
    for (size_t i = 0; i < d.badLines.size() && i < 10; ++i)
        out += fmt::format("not understood: {}:{}: {}\n", d.badLines[i].file, d.badLines[i].line, d.badLines[i].what);
    if (d.badLines.size() > 10) out += fmt::format("... and {} more lines not understood\n", d.badLines.size() - 10);
    return out;
}
