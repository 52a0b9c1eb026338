#include "engine/core/Engine.h"

#include <filesystem>

#include "engine/core/ContentReader.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
ContentReader::Factory g_readerFactory = nullptr;

std::unique_ptr<ContentReader> reader(Engine& e, const std::string& what) {
    auto r = ContentReader::make(e);
    if (!r) Log::errorf("{}: no content reader is installed (link engine_content)", what);
    return r;
}

void logErrors(const ContentReader& r) {
    for (auto& line : r.errorLines()) Log::error(line);
}
}  // namespace

void ContentReader::install(Factory f) { g_readerFactory = f; }
std::unique_ptr<ContentReader> ContentReader::make(Engine& e) { return g_readerFactory ? g_readerFactory(e) : nullptr; }

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(const std::string& name) {
    in_->pendingScene = name;
    in_->hasPendingScene = true;
}

void Engine::LoadScene(int index) {
    if (index < 0 || index >= int(buildOrder_.size())) {
        Log::errorf("LoadScene: build index {} is outside the build order (0..{})", index, int(buildOrder_.size()) - 1);
        return;
    }
    LoadScene(buildOrder_[size_t(index)]);
}

void Engine::processSceneLoad() {
    if (!in_->hasPendingScene) return;
    in_->hasPendingScene = false;
    LoadSceneNow(in_->pendingScene);
}

bool Engine::LoadSceneNow(const std::string& name) {
    std::string file = contentDir_ + "/scenes/" + name + ".json";
    auto loader = reader(*this, file);
    if (!loader) return false;
    nlohmann::json doc = loader->readFile(file);
    if (doc.is_null()) {
        logErrors(*loader);
        if (failedScene_.empty()) failedScene_ = name;
        return false;
    }
    // Replace the active scene (persistent objects stay).
    for (SceneObject* r : active_->rootObjects()) in_->destroyNow(r);
    processDestroys();
    active_ = std::make_unique<Scene>();
    active_->name_ = name;
    auto it = std::find(buildOrder_.begin(), buildOrder_.end(), name);
    active_->buildIndex_ = it == buildOrder_.end() ? -1 : int(it - buildOrder_.begin());
    if (doc.contains("settings") && doc["settings"].is_object()) active_->settings_ = doc["settings"];
    std::vector<SceneObject*> roots = loader->buildScene(doc, file);
    logErrors(*loader);
    for (SceneObject* r : roots) in_->attach(r, nullptr, active_.get());
    for (SceneObject* r : roots) in_->refreshActive(r);
    Log::infof("Scene \"{}\" loaded", name);
    if (!loader->ok() && failedScene_.empty()) failedScene_ = name;
    return loader->ok();
}

SceneObject* Engine::LoadTemplate(const std::string& name) {
    auto cached = in_->templates.find(name);
    if (cached != in_->templates.end() && cached->second) return cached->second;
    if (!in_->resourceIndexBuilt) {
        in_->resourceIndexBuilt = true;
        std::error_code ec;
        fs::path dir = fs::path(contentDir_) / "resources";
        if (fs::exists(dir, ec)) {
            for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
                std::error_code bad;  // a link loop: not a template (the checker names it)
                if (!e.is_regular_file(bad) || e.path().extension() != ".json") continue;
                std::string stem = e.path().stem().string();
                if (in_->resourceIndex.count(stem))
                    Log::errorf("two templates are named \"{}\": {} and {}", stem, in_->resourceIndex[stem], e.path().string());
                else in_->resourceIndex[stem] = e.path().string();
            }
        }
    }
    auto it = in_->resourceIndex.find(name);
    if (it == in_->resourceIndex.end()) {
        Log::errorf("no template named \"{}\" in {}/resources", name, contentDir_);
        return nullptr;
    }
    auto loader = reader(*this, it->second);
    if (!loader) return nullptr;
    in_->templates[name] = nullptr;  // guards against a template that contains itself
    nlohmann::json doc = loader->readFile(it->second);
    SceneObject* root = doc.is_null() ? nullptr : loader->buildTemplate(doc, it->second);
    logErrors(*loader);
    in_->templates[name] = root;
    return root;
}

}  // namespace engine
