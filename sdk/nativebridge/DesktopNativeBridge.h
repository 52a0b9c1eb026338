#pragma once
// Desktop stand-in for the Android side: the player class with its current
// activity, a package manager, and the installed packages listed in the
// settings ("nativebridge": {"installedPackages": [...]}). Lists and
// package records are temporary objects released by their holders.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sdk/nativebridge/NativeBridge.h"

class DesktopNativeBridge : public NativeBridge {
public:
    explicit DesktopNativeBridge(std::vector<std::string> installedPackages = {});
    // The package list of a "nativebridge" settings section; a bad entry is
    // logged with its setting name and left out.
    static std::vector<std::string> readPackages(const nlohmann::json& section);

    NativeValue getStatic(const std::string& className, const std::string& field) override;
    NativeValue call(int object, const std::string& method, const std::vector<NativeValue>& args) override;
    NativeValue getField(int object, const std::string& field) override;
    void release(int object) override;

    void setInstalledPackages(std::vector<std::string> p) { packages_ = std::move(p); }
    const std::vector<std::string>& installedPackages() const { return packages_; }
    // Every request, in order ("static com.knockabout.engine.Player.currentActivity",
    // "call #2 getInstalledPackages(int 0)", "field #5 packageName").
    const std::vector<std::string>& calls() const { return calls_; }
    size_t liveTemporaries() const { return temps_.size(); }

private:
    static constexpr int kActivity = 1;
    static constexpr int kPackageManager = 2;
    struct Temp {
        bool isList = false;
        std::vector<std::string> packages;  // a list: its snapshot
        std::string packageName;            // a package record
    };
    NativeValue fail(const std::string& msg);
    std::vector<std::string> packages_;
    std::map<int, Temp> temps_;
    int nextId_ = 3;
    std::vector<std::string> calls_;
};
