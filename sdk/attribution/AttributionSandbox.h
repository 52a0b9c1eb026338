#pragma once
// Desktop attribution: each report becomes one line of <data-dir>/attribution.jsonl:
//   {"t": ms, "kind": "ad_revenue", "network": .., "mediation": "ironsource",
//    "revenue": 0.012, "currency": "USD", "params": {...}}
//   {"t": ms, "kind": "event", "event": NAME, "values": {...}}
#include <string>

#include "sdk/analytics/JsonLinesFile.h"
#include "sdk/attribution/AttributionService.h"

class AttributionSandbox : public AttributionService {
public:
    explicit AttributionSandbox(const std::string& dataDir);

    void logAdRevenue(const AdRevenue& revenue) override;
    void sendEvent(const std::string& name, const std::map<std::string, std::string>& values) override;
    // Logs what it received; a refusal of ad user data stops every report.
    void setConsent(const ConsentChoice& consent) override;

    const JsonLinesFile& file() const { return file_; }

private:
    bool allowed();
    JsonLinesFile file_;
    // Until told, reports go out (the consent flow answers before the first ad).
    bool adUserData_ = true;
    bool saidWithheld_ = false;
};
