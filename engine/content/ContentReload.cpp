/*
 * Polls a file watcher at the start of a frame and applies each changed file by its top folder and
 * extension. Templates, assets and settings change the running engine; scenes and the build list
 * are only checked. Outcomes go through settle, which logs them and keeps errors_ up to date,
 * raising errorsChanged only when the kept lines differ. A rebuilt template also leads to a
 * rebuild of the loaded templates that embed it. Files arrive by themselves only after watch()
 * succeeds, but apply() works without it.
 */
#include "engine/content/ContentReload.h"

#include <filesystem>
#include <functional>

#include "engine/content/BuildList.h"
#include "engine/content/Content.h"
#include "engine/content/FileWatcher.h"
#include "engine/content/SettingsFiles.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// After the engine's own frame-begin work: what is rebuilt is in place
// before any component runs this frame.
constexpr int kHookOrder = 100;
// A loaded template embeds another when it names it as an object's
// "template"; content is checked for loops, so this depth is never reached.
constexpr int kMaxDepth = 16;

// Searches depth first for an object whose "template" member is the string `name`, at any nesting:
// {"children": [{"template": "Door"}]} embeds "Door".
bool embeds(const nlohmann::json& j, const std::string& name, int depth = 0) {
    if (depth > 64) return false;  // deeper than any document the reader accepts
    if (j.is_object()) {
        auto t = j.find("template");
        if (t != j.end() && t->is_string() && t->get_ref<const std::string&>() == name) return true;
        for (auto& v : j) {
            if (embeds(v, name, depth + 1)) return true;
        }
    } else if (j.is_array()) {
        for (auto& v : j) {
            if (embeds(v, name, depth + 1)) return true;
        }
    }
    return false;
}

void appendLines(const std::vector<ContentError>& from, std::vector<std::string>& to) {
    for (auto& e : from) to.push_back(e.text());
}
}  // namespace

ContentReload::ContentReload(Engine& e) : engine_(e) {}

ContentReload::~ContentReload() {
    // The hook's lambda captures this, so it must not outlive the object; hook_ stays 0 until
    // watch() adds one.
    if (hook_) engine_.removeHook(hook_);
}

ContentReload& ContentReload::of(Engine& e) { return e.service<ContentReload>(); }

bool ContentReload::sourceCheckout(const std::string& contentDir) {
    if (!FileWatcher::supported()) return false;
    std::error_code ec;
    fs::path dir = fs::weakly_canonical(fs::path(contentDir), ec);
    // A trailing slash gives a path with an empty last element, which would fail the name test
    // below.
    if (!ec && dir.filename().empty()) dir = dir.parent_path();  // "content/"
    if (ec || dir.filename() != "content") return false;
    fs::path repo = dir.parent_path();
    return fs::exists(repo / ".git", ec) && fs::is_regular_file(repo / "CMakeLists.txt", ec);
}

bool ContentReload::watch() {
    // A second call keeps the first watcher and hook, since another hook would poll twice a frame.
    if (watcher_) return true;
    auto w = std::make_unique<FileWatcher>(engine_.contentDir());
    // watcher_ is set only after this test, so a failed attempt leaves watching() false and a
    // later call can try again.
    if (!w->ok()) {
        Log::warningf("--watch: {}; content edits show after a restart", w->error());
        return false;
    }
    watcher_ = std::move(w);
    hook_ = engine_.addHook(
        Phase::FrameBegin,
        [this] {
            auto files = watcher_->poll();
            if (!files.empty()) apply(files);
        },
        kHookOrder);
    Log::infof("content watch: {}", engine_.contentDir());
    return true;
}

void ContentReload::apply(const std::vector<std::string>& files) {
    for (auto& f : files) applyOne(f);
}

std::vector<std::string> ContentReload::errorLines() const {
    std::vector<std::string> out;
    for (auto& [file, lines] : errors_) out.insert(out.end(), lines.begin(), lines.end());
    return out;
}

void ContentReload::applyOne(const std::string& rel) {
    fs::path relPath(rel);
    std::string file = (fs::path(engine_.contentDir()) / relPath).string();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        // Removed: the running content stays, and errors of the file go with it.
        if (errors_.erase(file)) errorsChanged.raise();
        return;
    }
    // For "resources/ui/Door.json" top is "resources", stem is "Door" and ext is ".json", so a
    // template goes by its file name whatever its subfolder.
    std::string top = relPath.begin() == relPath.end() ? std::string() : relPath.begin()->string();
    std::string ext = relPath.extension().string();
    std::string stem = relPath.stem().string();
    std::vector<std::string> errors;
    if (top == "resources" && ext == ".json") {
        // When the rebuild fails, dependents are left alone, as there is no new tree for them to
        // copy.
        if (!reloadTemplate(stem, file, errors)) return settle(file, errors);
        // Errors are cleared before the event, so a listener that calls errorLines() sees the new
        // state.
        settle(file, {});
        templateReloaded.raise(stem);
        reloadDependents(stem);
    } else if (const char* kind = ContentAssetKind(top, ext)) {
        std::vector<ContentError> found;
        LoadAssetFile(kind, (fs::path(engine_.contentDir()) / top).string(), file, true, found);
        appendLines(found, errors);
        settle(file, errors);
    } else if (top == "settings" && ext == ".json" && relPath.parent_path() == "settings") {
        // Only files directly in settings/ get here, matching SettingsFiles::read, which does not
        // descend into subfolders.
        reloadSettings(stem, file, errors);
    } else if (top == "scenes" && ext == ".json") {
        checkScene(file, errors);
        settle(file, errors, "a scene shows at its next load");
    } else if (rel == BuildList::kFileName) {
        // The scene list read here is dropped; only its errors are used.
        std::vector<std::string> scenes;
        std::vector<ContentError> found;
        BuildList::read(engine_.contentDir(), scenes, found);
        appendLines(found, errors);
        settle(file, errors, "the scene list applies at the next start");
    }
}

bool ContentReload::reloadTemplate(const std::string& name, const std::string& file, std::vector<std::string>& errors) {
    errors = engine_.ReloadTemplate(name, file);
    return errors.empty();
}

// Every loaded template that embeds `name` holds a copy of the old tree:
// each is rebuilt too, and so on up.
void ContentReload::reloadDependents(const std::string& name) {
    // Climbs from a changed template to those that embed it, each rebuilt before the ones above
    // it. If B and C embed A, and D embeds both, D is rebuilt after B and again after C, so its
    // last build comes after both are new.
    std::function<void(const std::string&, int)> up = [&](const std::string& changed, int depth) {
        if (depth > kMaxDepth) return;
        for (auto& [other, file] : engine_.loadedTemplates()) {
            if (other == changed) continue;
            nlohmann::json doc;
            std::string error;
            // Embedding is judged by the file as it is on disk now. One that cannot be read is
            // passed over, and no error is kept for it here.
            if (!JsonDocument::readFile(file, doc, error) || !embeds(doc, changed)) continue;
            std::vector<std::string> errors;
            bool ok = reloadTemplate(other, file, errors);
            settle(file, errors);
            // A dependent that fails keeps its old tree, so the climb stops there.
            if (!ok) continue;
            templateReloaded.raise(other);
            up(other, depth + 1);
        }
    };
    up(name, 0);
}

void ContentReload::reloadSettings(const std::string& section, const std::string& file, std::vector<std::string>& errors) {
    nlohmann::json all;
    std::vector<ContentError> found;
    // Every section is read, but only errors of the saved file count, so another broken file does
    // not hold this one up. The paths compare equal as text because both sides are joined from
    // contentDir in the same way.
    SettingsFiles::read(engine_.contentDir(), all, found);
    for (auto& e : found)
        if (e.file == file) errors.push_back(e.text());
    if (!errors.empty()) return settle(file, errors);
    nlohmann::json value = all[section];
    if (auto o = overlay_.find(section); o != overlay_.end()) {
        // Members of the overlay win and the rest come from the file: {"volume": 5, "mute": false}
        // under {"volume": 2} gives {"volume": 2, "mute": false}. A null member in the overlay
        // removes the key.
        if (value.is_object() && o->is_object()) value.merge_patch(*o);
        else value = *o;
    }
    settle(file, {});
    // A save that leaves the merged value as it was, such as a change of whitespace or of a key
    // the overlay covers, raises no event.
    if (value == engine_.settings(section)) return;
    engine_.setSettings(section, std::move(value));
    settingsReloaded.raise(section);
}

void ContentReload::checkScene(const std::string& file, std::vector<std::string>& errors) {
    ContentLoader loader(engine_);
    nlohmann::json doc = loader.readFile(file);
    appendLines(loader.errors(), errors);
    if (!doc.is_null()) appendLines(ContentLoader::checkScene(engine_, doc, file), errors);
}

// Logs the outcome of one file and keeps its errors until it is mended.
void ContentReload::settle(const std::string& file, std::vector<std::string> errors, const char* later) {
    bool changed = false;
    if (errors.empty()) {
        changed = errors_.erase(file) > 0;
        if (!later) Log::info("content reloaded: " + file);
        else Log::infof("content checked: {} ({})", file, later);
    } else {
        for (auto& line : errors) Log::error(line);
        Log::errorf("content not reloaded: {} ({} error{}); the running content is kept", file, errors.size(),
                    errors.size() == 1 ? "" : "s");
        // A file not kept yet gets an empty entry here, so its first failure counts as a change.
        // The comparison must come before the move empties `errors`. Saving the same mistake again
        // logs it but raises nothing.
        auto& kept = errors_[file];
        changed = kept != errors;
        kept = std::move(errors);
    }
    if (changed) errorsChanged.raise();
}

}  // namespace engine
