/*
 * Turns each report into one JSON object and appends it to a file, as long as the player's consent
 * allows it. Both report methods ask allowed() first; setConsent changes its answer for later
 * reports, and a withheld report is dropped, not queued.
 */
#include "sdk/attribution/AttributionSandbox.h"

#include "engine/core/Log.h"

AttributionSandbox::AttributionSandbox(const std::string& dataDir) : file_(dataDir, "attribution.jsonl") {}

void AttributionSandbox::setConsent(const ConsentChoice& c) {
    adUserData_ = c.adUserData;
    // A new answer re-arms the notice, so a repeated refusal is logged again at the next withheld
    // report.
    saidWithheld_ = false;
    engine::Log::infof(
        "[attribution sandbox] consent received: ad user data {}, analytics storage {}, ad personalisation {}, ad storage {}",
        c.adUserData ? "granted" : "denied", c.analyticsStorage ? "granted" : "denied",
        c.adPersonalization ? "granted" : "denied", c.adStorage ? "granted" : "denied");
}

bool AttributionSandbox::allowed() {
    if (adUserData_) return true;
    if (!saidWithheld_) engine::Log::info("[attribution sandbox] no consent for ad user data: reports are not sent");
    saidWithheld_ = true;
    return false;
}

void AttributionSandbox::logAdRevenue(const AdRevenue& r) {
    if (!allowed()) return;
    // The ordered type writes the keys in the order they are set here.
    nlohmann::ordered_json line;
    line["kind"] = "ad_revenue";
    line["network"] = r.monetizationNetwork;
    line["mediation"] = engine::enumName(r.mediationNetwork);
    line["revenue"] = r.revenue;
    line["currency"] = r.currency;
    // Created as an object so that an empty map gives {} and not null.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& [k, v] : r.additional) p[k] = v;
    line["params"] = std::move(p);
    file_.append(line);
}

void AttributionSandbox::sendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    if (!allowed()) return;
    nlohmann::ordered_json line;
    line["kind"] = "event";
    line["event"] = name;
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    for (auto& [k, x] : values) v[k] = x;
    line["values"] = std::move(v);
    file_.append(line);
}
