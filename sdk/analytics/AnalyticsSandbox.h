#pragma once
// Desktop analytics: every event becomes one line of <data-dir>/analytics.jsonl,
// {"t": ms since the epoch, "event": NAME, "params": {NAME: value, ...}} with
// text, integer and double values kept as such; each consent call is a line
// {"t": .., "consent": {KIND: "granted" | "denied", ...}}. The dependency check answers
// after a short real-time delay with the status of the settings. While the
// network is unreachable events wait in memory, stamped when they happened,
// and go out in order once it is back.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/analytics/AnalyticsService.h"
#include "sdk/analytics/JsonLinesFile.h"

class AnalyticsSandbox : public AnalyticsService {
public:
    // settings: the "analytics" section ("dependencyStatus", "startupLatencySeconds").
    AnalyticsSandbox(const std::string& dataDir, const nlohmann::json& settings);

    void setConsent(const ConsentMap& consent) override;
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void touchDefaultApp() override { appTouched_ = true; }
    void logEvent(const std::string& name) override;
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override;

    const JsonLinesFile& file() const { return file_; }
    size_t queued() const { return queue_.size(); }
    const ConsentMap& consent() const { return consent_; }
    bool appTouched() const { return appTouched_; }

private:
    JsonLinesFile file_;
    ConsentMap consent_;
    DependencyStatus status_ = DependencyStatus::Available;
    double latency_ = 0.2;  // real seconds; a phone takes about this long
    bool appTouched_ = false;
    void send(nlohmann::ordered_json line);
    void flushWhenOnline();
    std::vector<nlohmann::ordered_json> queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
