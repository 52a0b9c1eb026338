/*
 * Fills an in-memory database from the data folders and copies the answers of the named queries
 * into a ReportData. The schema comes first, then the loading, then the derive section, and after
 * that one helper for each group of figures. The helpers read columns by position, so a query's
 * select list and the push_back that consumes it must change together. Bucket widths are chosen
 * here from the data and bound as parameter 1 of the bucketed queries.
 */
#include "report/ReportBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "report/ReportQueries.h"
#include "report/SqlDatabase.h"

namespace {
constexpr double kMinute = 60000.0;

// "Session_15_Minutes" -> 15, for their order.
long long minutesOf(const std::string& milestone) {
    size_t a = milestone.find('_'), b = milestone.find('_', a + 1);
    // A name without two underscores gets a huge value and so sorts behind ordinary minute counts.
    if (a == std::string::npos || b == std::string::npos) return 1 << 30;
    return std::atoll(milestone.substr(a + 1, b - a - 1).c_str());
}

std::vector<ReportData::Bucket> buckets(SqlDatabase& db, const char* query, const SqlValue& width) {
    std::vector<ReportData::Bucket> out;
    auto q = db.prepare(ReportQueries::get(query));
    q->bind(1, width);
    while (q->step()) out.push_back({q->integer(0), q->integer(1)});
    return out;
}

void sessions(SqlDatabase& db, ReportData& r) {
    auto q = db.prepare(ReportQueries::get("overview"));
    if (q->step()) {
        r.players = q->integer(0);
        r.sessions = q->integer(1);
        r.totalMs = q->number(2);
        r.meanMs = q->number(3);
        r.longestMs = q->number(4);
    }
    // Needs longestMs from the overview row above. A longest session of 50 minutes gives width 5,
    // because 50/1 and 50/2 are not below 24 but 50/5 is; the query is then bound with 300000 ms.
    r.sessionBucketMinutes = ReportBuilder::niceWidth(r.longestMs / kMinute, 24);
    r.sessionLengths = buckets(db, "session_lengths", static_cast<long long>(r.sessionBucketMinutes * kMinute));
    auto m = db.prepare(ReportQueries::get("milestones"));
    while (m->step()) r.milestones.push_back({m->text(0), m->integer(1), 0});
    // Sorted here by the number inside the name, as text order would put 15 before 5. Being
    // stable, the sort leaves names with equal minutes in query order.
    std::stable_sort(r.milestones.begin(), r.milestones.end(),
                     [](auto& a, auto& b) { return minutesOf(a.name) < minutesOf(b.name); });
}

void levels(SqlDatabase& db, ReportData& r) {
    auto f = db.prepare(ReportQueries::get("level_funnel"));
    while (f->step()) r.funnel.push_back({f->integer(0), f->integer(1), f->integer(2)});
    // Takes the last row as the highest level, which relies on the query returning levels in
    // ascending order. An empty funnel falls back to 1.
    long long top = r.funnel.empty() ? 1 : r.funnel.back().level;
    r.levelBucket = static_cast<long long>(ReportBuilder::niceWidth(static_cast<double>(top), 40));
    auto d = db.prepare(ReportQueries::get("level_durations"));
    d->bind(1, r.levelBucket);
    while (d->step()) r.durations.push_back({d->integer(0), d->integer(1), d->number(2), d->number(3), d->number(4)});
    r.restarts = buckets(db, "level_restarts", r.levelBucket);
    auto s = db.prepare(ReportQueries::get("level_skips"));
    if (s->step()) r.skips = s->integer(0);
}

void unlocks(SqlDatabase& db, ReportData& r) {
    auto w = db.prepare(ReportQueries::get("weapons_unlocked"));
    while (w->step()) r.weapons.push_back({w->text(0), w->integer(1), w->integer(2), w->integer(3)});
    auto t = db.prepare(ReportQueries::get("themes_reached"));
    while (t->step()) r.themes.push_back({t->text(0), t->integer(1), t->integer(2)});
}

void ads(SqlDatabase& db, ReportData& r) {
    auto f = db.prepare(ReportQueries::get("ad_formats"));
    while (f->step()) r.formats.push_back({f->text(0), f->integer(1), f->number(2), f->number(3)});
    // The same rule and input as for session lengths, so both charts get equal bucket widths.
    r.adBucketMinutes = ReportBuilder::niceWidth(r.longestMs / kMinute, 24);
    auto t = db.prepare(ReportQueries::get("ad_session_time"));
    t->bind(1, static_cast<long long>(r.adBucketMinutes * kMinute));
    while (t->step()) r.adTime.push_back({t->integer(0), t->text(1), t->integer(2), t->number(3)});
    auto s = db.prepare(ReportQueries::get("ad_shows"));
    while (s->step()) r.adShows.push_back({s->text(0), s->integer(1), 0});
    auto a = db.prepare(ReportQueries::get("attributed_revenue"));
    while (a->step()) r.attributed.push_back({a->text(0), a->integer(1), a->number(2)});
}

void consentAndErrors(SqlDatabase& db, ReportData& r) {
    auto c = db.prepare(ReportQueries::get("consent_answers"));
    while (c->step()) r.consent.push_back({c->text(0), c->integer(1), c->integer(2)});
    auto e = db.prepare(ReportQueries::get("nonfatal_errors"));
    while (e->step()) {
        std::string source = e->text(0);
        size_t folder = static_cast<size_t>(e->integer(3));
        std::string file = source == "crash report" ? "crashes.jsonl" : "knockabout.log";
        // The folder number counts from 1 in the order of r.folders. Zero, a number past the end,
        // or a negative one, which turns huge in the cast, shows as "?".
        std::string dir = folder >= 1 && folder <= r.folders.size() ? r.folders[folder - 1] : "?";
        r.errors.push_back({source, e->text(1), dir + "/" + file + ":" + std::to_string(e->integer(4)), e->integer(2)});
    }
}
}  // namespace

// The comparison is strict so that a value equal to span still falls inside the last bucket: a
// span of 24 in 24 buckets gives 2, since width 1 would put the value 24 into a 25th. A zero,
// negative or NaN span gives 1.
double ReportBuilder::niceWidth(double span, int buckets) {
    if (!(span > 0) || buckets < 1) return 1;
    for (double scale = 1;; scale *= 10)
        for (double step : {1.0, 2.0, 5.0})
            if (span / (step * scale) < buckets) return step * scale;
}

ReportData ReportBuilder::build(const std::vector<std::string>& folders) {
    SqlDatabase db;
    db.exec(ReportQueries::get("schema"));
    ReportData r;
    r.folders = folders;
    {
        // The loader exists only inside this block, so its counters are copied out before it goes.
        EventLoader loader(db);
        for (auto& f : folders) loader.load(f);
        r.lines = loader.linesRead();
        r.badLines = loader.badLines();
        r.missingFiles = loader.missingFiles();
    }
    // Runs once, after the last folder is loaded, so it works on the rows of all folders together.
    db.exec(ReportQueries::get("derive"));
    // Has to run before ads(), which reads the longestMs set here.
    sessions(db, r);
    levels(db, r);
    unlocks(db, r);
    ads(db, r);
    consentAndErrors(db, r);
    return r;
}
