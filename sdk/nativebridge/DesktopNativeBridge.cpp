/*
 * Answers a fixed chain of requests: the player class gives the activity, the activity the package
 * manager, that a list of packages, and the list its records. The activity and the manager have
 * constant ids and no stored state, while lists and records live in `temps_` under fresh ids until
 * they are released. Each request is written to `calls_` before it is checked, so refused ones
 * show up there too. A refusal goes through `fail`, which logs it and answers none.
 */
#include "sdk/nativebridge/DesktopNativeBridge.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace {
// `describe` never gives an empty text, so an empty `s` reliably means that no separator is due
// yet.
std::string argText(const std::vector<NativeValue>& args) {
    std::string s;
    for (auto& a : args) s += (s.empty() ? "" : ", ") + a.describe();
    return s;
}
}  // namespace

DesktopNativeBridge::DesktopNativeBridge(std::vector<std::string> installedPackages)
    : packages_(std::move(installedPackages)) {}

// A missing section or key gives an empty list without a log line, since having no packages is a
// valid setting. Order and duplicates are kept as listed.
std::vector<std::string> DesktopNativeBridge::readPackages(const nlohmann::json& section) {
    std::vector<std::string> out;
    if (!section.is_object() || !section.contains("installedPackages")) return out;
    const auto& list = section.at("installedPackages");
    if (!list.is_array()) {
        engine::Log::errorf("settings nativebridge.installedPackages: expected a list of package names, got {}",
                            list.dump());
        return out;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // The type is tested first because `get<std::string>` throws on a value that is not a
        // string.
        if (!list[i].is_string() || list[i].get<std::string>().empty()) {
            engine::Log::errorf("settings nativebridge.installedPackages[{}]: expected a package name, got {}; left out",
                                i, list[i].dump());
            continue;
        }
        out.push_back(list[i].get<std::string>());
    }
    return out;
}

NativeValue DesktopNativeBridge::fail(const std::string& msg) {
    engine::Log::error("native bridge: " + msg);
    return {};
}

NativeValue DesktopNativeBridge::getStatic(const std::string& className, const std::string& field) {
    calls_.push_back("static " + className + "." + field);
    if (className != kPlayerClass) return fail("no class " + className);
    if (field != "currentActivity") return fail(className + " has no static field " + field);
    return NativeValue::ofObject(kActivity);
}

// Methods are matched by name, argument count and argument kind together, so a known name with
// wrong arguments is also reported as a missing method.
NativeValue DesktopNativeBridge::call(int object, const std::string& method, const std::vector<NativeValue>& args) {
    calls_.push_back("call #" + std::to_string(object) + " " + method + "(" + argText(args) + ")");
    auto noMethod = [&] { return fail("object #" + std::to_string(object) + " has no method " + method + "(" + argText(args) + ")"); };
    if (object == kActivity) {
        if (method == "getPackageManager" && args.empty()) return NativeValue::ofObject(kPackageManager);
        return noMethod();
    }
    if (object == kPackageManager) {
        if (method == "getInstalledPackages" && args.size() == 1 && args[0].kind == NativeValue::Kind::Int) {
            int id = nextId_++;
            // The list gets its own copy of the packages, so a later `setInstalledPackages` does
            // not change lists already handed out. Ids only count up, so a released id is not
            // given to another object.
            temps_[id] = Temp{true, packages_, {}};
            return NativeValue::ofObject(id);
        }
        return noMethod();
    }
    auto it = temps_.find(object);
    if (it == temps_.end()) return fail("object #" + std::to_string(object) + " is not live");
    if (!it->second.isList) return noMethod();
    const auto& list = it->second.packages;
    if (method == "size" && args.empty()) return NativeValue::ofInt(long(list.size()));
    if (method == "get" && args.size() == 1 && args[0].kind == NativeValue::Kind::Int) {
        long long i = args[0].i;
        // The index is compared as a signed number before the cast to `size_t`, which would turn
        // -1 into a huge value. With two packages, 0 and 1 pass and 2 fails.
        if (i < 0 || i >= static_cast<long long>(list.size()))
            return fail("IndexOutOfBoundsException: index " + std::to_string(i) + ", size " + std::to_string(list.size()));
        int id = nextId_++;
        // `list` refers into another entry of `temps_`; it stays valid here because inserting into
        // a `std::map` does not move existing entries. On a fresh bridge the first list is #3 and
        // its first record #4.
        temps_[id] = Temp{false, {}, list[size_t(i)]};
        return NativeValue::ofObject(id);
    }
    return noMethod();
}

NativeValue DesktopNativeBridge::getField(int object, const std::string& field) {
    calls_.push_back("field #" + std::to_string(object) + " " + field);
    auto it = temps_.find(object);
    // Only a live package record has a field. A list, a released id and the two fixed objects all
    // get the same refusal.
    if (it == temps_.end() || it->second.isList || field != "packageName")
        return fail("object #" + std::to_string(object) + " has no field " + field);
    return NativeValue::ofString(it->second.packageName);
}

// Erasing an unknown id does nothing, so releasing the activity or the package manager leaves them
// usable.
void DesktopNativeBridge::release(int object) { temps_.erase(object); }
