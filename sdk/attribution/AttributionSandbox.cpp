/*
 * Turns revenue reports and events into JSON objects told apart by "kind", and hands them to
 * JsonLinesFile, which stamps, scrubs and writes them.
 */
#include "sdk/attribution/AttributionSandbox.h"

AttributionSandbox::AttributionSandbox(const std::string& dataDir) : file_(dataDir, "attribution.jsonl") {}

void AttributionSandbox::logAdRevenue(const AdRevenue& r) {
    nlohmann::ordered_json line;
    line["kind"] = "ad_revenue";
    line["network"] = r.monetizationNetwork;
    line["mediation"] = engine::enumName(r.mediationNetwork);
    line["revenue"] = r.revenue;
    line["currency"] = r.currency;
    // Started as an object so that an empty map is written as {} and not null.
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& [k, v] : r.additional) p[k] = v;
    line["params"] = std::move(p);
    file_.append(line);
}

void AttributionSandbox::sendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    nlohmann::ordered_json line;
    line["kind"] = "event";
    line["event"] = name;
    // An event without values likewise keeps an empty object.
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    for (auto& [k, x] : values) v[k] = x;
    line["values"] = std::move(v);
    file_.append(line);
}
