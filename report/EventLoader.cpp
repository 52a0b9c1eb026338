/*
 * Turns one data folder at a time into database rows: load() takes the next folder number, opens a
 * transaction and runs the four file loaders, which put that number on their rows. The three JSON
 * loaders get their objects through eachObject(), which sits on readLines(); the log loader calls
 * readLines() itself and works on plain text. Analytics lines are held in memory first, because a
 * consent line's session may depend on a line after it. The statements, the folder number and the
 * lists of problems belong to the loader and carry over from one load() to the next.
 */
#include "report/EventLoader.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/JsonDocument.h"
#include "report/ReportQueries.h"

namespace fs = std::filesystem;

// Prepared once per loader and bound anew for every row. The positions given to bind() must follow
// the parameter order of the query named here.
struct EventLoader::Statements {
    explicit Statements(SqlDatabase& db)
        : folder(db.prepare(ReportQueries::get("insert_folder"))),
          event(db.prepare(ReportQueries::get("insert_event"))),
          param(db.prepare(ReportQueries::get("insert_event_param"))),
          consent(db.prepare(ReportQueries::get("insert_consent"))),
          attribution(db.prepare(ReportQueries::get("insert_attribution"))),
          crash(db.prepare(ReportQueries::get("insert_crash"))),
          logLine(db.prepare(ReportQueries::get("insert_log_line"))),
          logFact(db.prepare(ReportQueries::get("insert_log_fact"))) {}
    std::unique_ptr<SqlStatement> folder, event, param, consent, attribution, crash, logLine, logFact;
};

// One good line of analytics.jsonl, held until the launches are told apart.
struct EventLoader::Line {
    long number = 0;
    long long t = 0;
    nlohmann::json body;
    // Tells which shape the body has: an object under "consent", or an "event" name with a
    // "params" object.
    bool consent = false;
    int session = 1;
};

namespace {
// The watchdog reports its start once per launch: a new session begins
// there, with the consent calls written just before it.
constexpr const char* kLaunchEvent = "NoInternetConnection";

// Only whole numbers pass: 1200 is a time, while 1200.5 and "1200" give nullopt and make the
// callers report the line as bad.
std::optional<long long> timeOf(const nlohmann::json& j) {
    auto it = j.find("t");
    if (it == j.end() || !(it->is_number_integer() || it->is_number_unsigned())) return std::nullopt;
    return it->get<long long>();
}

// The whole text must be a number: for "12s" the parse stops before the s, so p is not the end and
// the result is nullopt.
std::optional<double> numberIn(const std::string& s) {
    double d = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return d;
}

// A missing key and a value that is not text both give an empty SqlValue. Callers that require the
// field test for a std::string inside it.
SqlValue textOrNull(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// A message ending in ": level N restarted" or ": theme NAME reached".
bool factOf(const std::string& m, std::string& fact, std::string& value) {
    // Takes the word between the last head before the ending and the ending itself: "Game: level
    // 12 restarted" gives "12". A value that is empty or holds a space is refused. The value may
    // be written even when the answer is false, so use it only after true.
    auto tail = [&](const std::string& head, const std::string& end) -> bool {
        if (m.size() < end.size() || m.compare(m.size() - end.size(), end.size(), end) != 0) return false;
        size_t at = m.rfind(head, m.size() - end.size());
        if (at == std::string::npos) return false;
        value = m.substr(at + head.size(), m.size() - end.size() - at - head.size());
        return !value.empty() && value.find(' ') == std::string::npos;
    };
    if (tail(": level ", " restarted")) fact = "restart";
    else if (tail(": theme ", " reached")) fact = "theme";
    else return false;
    return true;
}
}  // namespace

EventLoader::EventLoader(SqlDatabase& db) : db_(db), st_(std::make_unique<Statements>(db)) {}
// Defined here, where Statements is a complete type; the unique_ptr in the header could not delete
// it otherwise.
EventLoader::~EventLoader() = default;

// "level 12 of 300" becomes "level # of #": the inner loop skips the rest of a run, so its length
// does not matter. The cast is needed because isdigit() is undefined for negative char values,
// which UTF-8 bytes can be.
std::string EventLoader::pattern(const std::string& message) {
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(message[i]))) {
            out += '#';
            while (i + 1 < message.size() && std::isdigit(static_cast<unsigned char>(message[i + 1]))) ++i;
        } else {
            out += message[i];
        }
    }
    return out;
}

void EventLoader::load(const std::string& folder) {
    ++folder_;
    // One transaction spans the folder row and the rows of its four files, so they are committed
    // together rather than one by one.
    db_.exec("BEGIN");
    st_->folder->bind(1, static_cast<long long>(folder_)).bind(2, folder).run();
    const fs::path dir(folder);
    loadAnalytics((dir / "analytics.jsonl").string());
    loadAttribution((dir / "attribution.jsonl").string());
    loadCrashes((dir / "crashes.jsonl").string());
    loadLog((dir / "knockabout.log").string());
    db_.exec("COMMIT");
}

// Appends to the caller's vector and only ever sets lastCut to true, so both must start out empty
// and false. An existing empty file returns true with no lines.
bool EventLoader::readLines(const std::string& path, std::vector<std::string>& lines, bool& lastCut, bool note) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // A directory may open as a stream on some platforms, hence the second test. Passing an error
    // code keeps that test from throwing.
    if (!in || !fs::is_regular_file(path, ec)) {
        if (note) missing_.push_back(path);
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    size_t at = 0;
    // "a\nb\n" gives two lines and leaves lastCut alone; "a\nb" gives the same two lines and sets
    // it. An ending newline does not add an empty line.
    while (at < text.size()) {
        size_t eol = text.find('\n', at);
        if (eol == std::string::npos) {
            lines.push_back(text.substr(at));
            lastCut = true;
            break;
        }
        lines.push_back(text.substr(at, eol - at));
        at = eol + 1;
    }
    lines_ += static_cast<long long>(lines.size());
    return true;
}

void EventLoader::badLine(const std::string& path, long line, std::string what) { bad_.push_back({path, line, std::move(what)}); }

// Each line is parsed into a fresh object, so the callback may move from it. A last line without a
// newline still reaches the callback if it parses; being cut off only changes the wording when it
// does not.
void EventLoader::eachObject(const std::string& path, bool noteMissing, const std::function<void(long, nlohmann::json&)>& fn) {
    std::vector<std::string> text;
    bool cut = false;
    if (!readLines(path, text, cut, noteMissing)) return;
    for (size_t i = 0; i < text.size(); ++i) {
        long n = static_cast<long>(i) + 1;
        nlohmann::json j;
        std::string err;
        if (!engine::JsonDocument::parse(text[i], j, err) || !j.is_object())
            badLine(path, n, cut && i + 1 == text.size() ? "cut off (no end of line)" : "not a JSON object");
        else fn(n, j);
    }
}

// Works in three steps: check and keep the good lines, number their sessions, then insert.
// Rejected lines are reported at once and take no part in the numbering.
void EventLoader::loadAnalytics(const std::string& path) {
    std::vector<Line> good;
    eachObject(path, true, [&](long n, nlohmann::json& body) {
        Line l;
        l.number = n;
        l.body = std::move(body);
        auto t = timeOf(l.body);
        auto ev = l.body.find("event");
        auto params = l.body.find("params");
        auto consent = l.body.find("consent");
        // The order of the tests decides the kind: a line with both a valid event and a consent
        // object counts as an event. An event without a params object falls through to the later
        // branches.
        if (!t) {
            badLine(path, n, "no whole-number time \"t\"");
        } else if (ev != l.body.end() && ev->is_string() && params != l.body.end() && params->is_object()) {
            // One parameter of another type, such as true or null, rejects the whole line, so an
            // event is never stored with part of its parameters.
            bool scalar = true;
            for (auto& [k, v] : params->items()) scalar = scalar && (v.is_string() || v.is_number());
            if (!scalar) badLine(path, n, "a parameter of \"" + ev->get<std::string>() + "\" is neither text nor a number");
            else good.push_back({n, *t, std::move(l.body), false, 1});
        } else if (consent != l.body.end() && consent->is_object()) {
            bool texts = true;
            for (auto& [k, v] : consent->items()) texts = texts && v.is_string();
            if (!texts) badLine(path, n, "a consent answer is not text");
            else good.push_back({n, *t, std::move(l.body), true, 1});
        } else {
            badLine(path, n, "neither an event nor a consent line");
        }
    });
    // Sessions: a launch marker opens one, taking the consent lines just
    // before it; lines before the first marker belong to the first.
    int session = 1;
    bool opened = false;  // the session holds a line besides its trailing consent lines
    // Index in good of the first line in the latest run of consent lines. It is used only when the
    // line just before a marker is a consent line.
    size_t consentRun = 0;
    for (size_t i = 0; i < good.size(); ++i) {
        Line& l = good[i];
        if (l.consent) {
            if (i == 0 || !good[i - 1].consent) consentRun = i;
        } else {
            // For consent, launch, event, consent, consent, launch the sessions are 1, 1, 1, 2, 2,
            // 2. The first marker opens nothing, as no event came before it; the second starts
            // session 2 and moves the two consent lines before it there.
            if (l.body["event"] == kLaunchEvent && opened) {
                ++session;
                if (i > 0 && good[i - 1].consent)
                    for (size_t k = consentRun; k < i; ++k) good[k].session = session;
            }
            opened = true;
        }
        l.session = session;
    }
    for (const Line& l : good) {
        const long long f = folder_, s = l.session, n = l.number;
        if (l.consent) {
            for (auto& [kind, status] : l.body["consent"].items())
                st_->consent->bind(1, f)
                    .bind(2, s)
                    .bind(3, n)
                    .bind(4, l.t)
                    .bind(5, kind)
                    .bind(6, status.get<std::string>())
                    .run();
            continue;
        }
        st_->event->bind(1, f).bind(2, s).bind(3, n).bind(4, l.t).bind(5, l.body["event"].get<std::string>()).run();
        // A numeric text fills both columns: "12" is stored as the text and as the number 12. A
        // JSON number fills only the number column, and other text only the text column.
        for (auto& [key, v] : l.body["params"].items()) {
            SqlValue asText, number;
            if (v.is_string()) {
                asText = v.get<std::string>();
                if (auto d = numberIn(v.get<std::string>())) number = *d;
            } else {
                number = v.get<double>();
            }
            st_->param->bind(1, f).bind(2, n).bind(3, key).bind(4, asText).bind(5, number).run();
        }
    }
}

void EventLoader::loadAttribution(const std::string& path) {
    eachObject(path, true, [&](long n, nlohmann::json& j) {
        auto t = timeOf(j);
        SqlValue kind = textOrNull(j, "kind");
        if (!t || !std::holds_alternative<std::string>(kind)) {
            badLine(path, n, "no whole-number time \"t\" or no \"kind\"");
            return;
        }
        const std::string& k = std::get<std::string>(kind);
        // These stay empty unless the line's kind supplies them: revenue and ad unit for
        // "ad_revenue", milestone for "event". A missing or wrongly typed value also leaves its
        // column empty and does not reject the line.
        SqlValue revenue, adUnit, milestone;
        if (k == "ad_revenue") {
            auto r = j.find("revenue");
            if (r != j.end() && r->is_number()) revenue = r->get<double>();
            if (auto p = j.find("params"); p != j.end() && p->is_object()) adUnit = textOrNull(*p, "ad_unit_name");
        } else if (k == "event") {
            if (auto v = j.find("values"); v != j.end() && v->is_object()) milestone = textOrNull(*v, "SESSION");
        } else {
            badLine(path, n, "unknown kind \"" + k + "\"");
            return;
        }
        st_->attribution->bind(1, static_cast<long long>(folder_))
            .bind(2, static_cast<long long>(n))
            .bind(3, *t)
            .bind(4, kind)
            .bind(5, textOrNull(j, "event"))
            .bind(6, textOrNull(j, "network"))
            .bind(7, textOrNull(j, "mediation"))
            .bind(8, adUnit)
            .bind(9, revenue)
            .bind(10, textOrNull(j, "currency"))
            .bind(11, milestone)
            .run();
    });
}

void EventLoader::loadCrashes(const std::string& path) {
    // No file is the usual case: nothing was reported.
    eachObject(path, false, [&](long n, nlohmann::json& j) {
        auto t = timeOf(j);
        SqlValue type = textOrNull(j, "type"), message = textOrNull(j, "message");
        if (!t || !std::holds_alternative<std::string>(type) || !std::holds_alternative<std::string>(message)) {
            badLine(path, n, "no time \"t\", \"type\" or \"message\"");
            return;
        }
        // The message goes in twice, as written and as its pattern, so that reports differing only
        // in their numbers can be grouped.
        st_->crash->bind(1, static_cast<long long>(folder_))
            .bind(2, static_cast<long long>(n))
            .bind(3, *t)
            .bind(4, type)
            .bind(5, message)
            .bind(6, pattern(std::get<std::string>(message)))
            .run();
    });
}

void EventLoader::loadLog(const std::string& path) {
    std::vector<std::string> text;
    bool cut = false;
    if (!readLines(path, text, cut, true)) return;
    for (size_t i = 0; i < text.size(); ++i) {
        // The severity letter and the space are the whole prefix, so a two-character line is a
        // valid, empty message. Line numbers count the skipped continuation lines too.
        const std::string& line = text[i];
        // "I message", "W message", "E message"; other lines continue the one before.
        if (line.size() < 2 || line[1] != ' ' || (line[0] != 'I' && line[0] != 'W' && line[0] != 'E')) continue;
        const long long f = folder_, n = static_cast<long long>(i) + 1;
        std::string message = line.substr(2);
        std::string fact, value;
        // Facts are looked for at every severity, before the severity filter below. A warning that
        // also states a fact therefore gives two rows, while an information line leaves a row only
        // if it is a fact.
        if (factOf(message, fact, value)) {
            SqlValue number;
            if (auto d = numberIn(value)) number = *d;
            st_->logFact->bind(1, f).bind(2, n).bind(3, fact).bind(4, value).bind(5, number).run();
        }
        if (line[0] != 'I')
            st_->logLine->bind(1, f).bind(2, n).bind(3, std::string(1, line[0])).bind(4, message).bind(5, pattern(message)).run();
    }
}
