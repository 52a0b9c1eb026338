/*
 * Loads scenes and templates through a content reader and puts them into the running engine. A
 * scene request only records a name; processSceneLoad picks it up later and hands it to
 * LoadSceneNow, which reads the document before it touches the active scene. Templates are looked
 * up by file stem in an index scanned once, then kept by name. A reload builds the new tree beside
 * the old one, and adoptHandles moves the old handles across before the old tree is freed.
 */
#include "engine/core/Engine.h"

#include <filesystem>
#include <functional>
#include <unordered_map>

#include "engine/core/ContentReader.h"
#include "engine/core/EngineInternals.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// Null until install() runs; until then make() returns null and loads fail through reader(), which
// logs what was wanted.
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
    // There is one slot, so a second request before the next processSceneLoad replaces the first.
    in_->pendingScene = name;
    in_->hasPendingScene = true;
}

void Engine::LoadScene(int index) {
    // With three scenes in the build order, index 2 is the last accepted and 3 is refused. An
    // empty order refuses every index.
    if (index < 0 || index >= int(buildOrder_.size())) {
        Log::errorf("LoadScene: build index {} is outside the build order (0..{})", index, int(buildOrder_.size()) - 1);
        return;
    }
    LoadScene(buildOrder_[size_t(index)]);
}

void Engine::processSceneLoad() {
    if (!in_->hasPendingScene) return;
    // Cleared before the load, so a scene that fails is not tried again on the next call.
    in_->hasPendingScene = false;
    LoadSceneNow(in_->pendingScene);
}

// False can mean two states: an unreadable document leaves the old scene running, while errors
// during the build still leave the new scene active with whatever was built. failedScene_ keeps
// the first name that failed; later failures do not overwrite it.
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
    // Has to come before the next line, which deletes the old Scene object.
    processDestroys();
    active_ = std::make_unique<Scene>();
    active_->name_ = name;
    auto it = std::find(buildOrder_.begin(), buildOrder_.end(), name);
    // The first match counts: the third name in the order gives 2, and a scene outside the order
    // gives -1.
    active_->buildIndex_ = it == buildOrder_.end() ? -1 : int(it - buildOrder_.begin());
    if (doc.contains("settings") && doc["settings"].is_object()) active_->settings_ = doc["settings"];
    std::vector<SceneObject*> roots = loader->buildScene(doc, file);
    logErrors(*loader);
    for (SceneObject* r : roots) in_->attach(r, nullptr, active_.get());
    // A second pass, so that whatever activation sets off finds all the roots already attached.
    for (SceneObject* r : roots) in_->refreshActive(r);
    Log::infof("Scene \"{}\" loaded", name);
    if (!loader->ok() && failedScene_.empty()) failedScene_ = name;
    return loader->ok();
}

// Names are bare stems: resources/a/Bat.json is found as "Bat". The scan happens once, so files
// added later are known only if ReloadTemplate enters them. The result points into resourceIndex,
// not at a copy.
const std::string* Engine::Internals::templateFile(const std::string& name) {
    if (!resourceIndexBuilt) {
        // Set before the scan, so a missing folder is not looked for again at each lookup.
        resourceIndexBuilt = true;
        std::error_code ec;
        fs::path dir = fs::path(engine.contentDir()) / "resources";
        if (fs::exists(dir, ec)) {
            for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
                std::error_code bad;  // a link loop: not a template (the checker names it)
                if (!e.is_regular_file(bad) || e.path().extension() != ".json") continue;
                std::string stem = e.path().stem().string();
                // The first file met keeps the name. Directory order is unspecified, so that may
                // be a different file on another machine.
                if (resourceIndex.count(stem))
                    Log::errorf("two templates are named \"{}\": {} and {}", stem, resourceIndex[stem], e.path().string());
                else resourceIndex[stem] = e.path().string();
            }
        }
    }
    auto it = resourceIndex.find(name);
    return it == resourceIndex.end() ? nullptr : &it->second;
}

SceneObject* Engine::LoadTemplate(const std::string& name) {
    auto cached = in_->templates.find(name);
    // Only a built tree counts as a hit and is shared by later callers; a name whose load failed
    // is read again.
    if (cached != in_->templates.end() && cached->second) return cached->second;
    const std::string* file = in_->templateFile(name);
    if (!file) {
        Log::errorf("no template named \"{}\" in {}/resources", name, contentDir_);
        return nullptr;
    }
    auto loader = reader(*this, *file);
    if (!loader) return nullptr;
    in_->templates[name] = nullptr;  // guards against a template that contains itself
    nlohmann::json doc = loader->readFile(*file);
    SceneObject* root = doc.is_null() ? nullptr : loader->buildTemplate(doc, *file);
    logErrors(*loader);
    in_->templates[name] = root;
    return root;
}

std::vector<std::string> Engine::ReloadTemplate(const std::string& name, const std::string& file) {
    auto loader = reader(*this, file);
    if (!loader) return {file + ": no content reader is installed"};
    if (const std::string* known = in_->templateFile(name)) {
        // The comparison is textual: "a/./b.json" equals "a/b.json", but links are not resolved
        // and a relative path differs from its absolute form.
        if (fs::path(*known).lexically_normal() != fs::path(file).lexically_normal())
            return {fmt::format("{}: a second template named \"{}\" (the first is {}); names are unique across folders", file,
                                name, *known)};
    } else {
        in_->resourceIndex[name] = file;  // a template added while running
    }
    auto cached = in_->templates.find(name);
    SceneObject* old = cached == in_->templates.end() ? nullptr : cached->second;
    in_->templates[name] = nullptr;  // the same guard as a first load
    nlohmann::json doc = loader->readFile(file);
    SceneObject* fresh = doc.is_null() ? nullptr : loader->buildTemplate(doc, file);
    std::vector<std::string> errors = loader->errorLines();
    if (!fresh && errors.empty()) errors.push_back(file + ": cannot be built");
    // Stricter than LoadTemplate, which keeps a tree that was built with errors: here a single
    // error line rejects the new tree.
    if (!errors.empty()) {
        if (fresh) in_->freeObject(fresh);
        in_->templates[name] = old;  // the running content stays
        return errors;
    }
    if (old) {
        // Must precede the free: after the swap the old tree carries the new tree's first handles,
        // so freeing it retires those and not the ones held outside.
        in_->adoptHandles(*old, *fresh);
        in_->freeObject(old);
    }
    in_->templates[name] = fresh;
    return {};
}

std::vector<std::pair<std::string, std::string>> Engine::loadedTemplates() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [name, root] : in_->templates) {
        auto file = in_->resourceIndex.find(name);
        if (root && file != in_->resourceIndex.end()) out.emplace_back(name, file->second);
    }
    return out;
}

// The rebuilt tree takes over the handles of the old one, so refs held
// outside (a level list, a weapon catalogue) reach the new content: objects
// pair up by position and name, components by type and rank among that type.
// What the new tree lacks stays with the old one and reads as null once freed.
void Engine::Internals::adoptHandles(SceneObject& old, SceneObject& fresh) {
    std::unordered_map<uint64_t, Handle> moved;  // a fresh object's first handle -> the one it took
    // The generation is part of the key, so an earlier use of the same slot does not match.
    auto key = [](Handle h) { return uint64_t(h.index) << 32 | h.generation; };
    auto take = [&](Object& o, Object& f) {
        Handle before = f.handle();
        Object::swapHandles(o, f);
        moved[key(before)] = f.handle();
    };
    std::function<void(SceneObject&, SceneObject&)> pair = [&](SceneObject& o, SceneObject& f) {
        take(o, f);
        std::map<const TypeInfo*, int> seen;
        for (auto& c : f.components_) {
            // The second component of a type gets rank 1. Below, rank drops only on old components
            // of that type: the first is passed at 1, the second taken at 0. If the old object has
            // fewer, the new component keeps its own handle.
            int rank = seen[c->type_]++;
            for (auto& oc : o.components_) {
                if (oc->type_ != c->type_ || rank-- != 0) continue;
                take(*oc, *c);
                break;
            }
        }
        // Lets siblings that share a name pair in order, first with first and second with second,
        // instead of both taking the first. A child without a partner keeps its handles, as does
        // its whole subtree.
        std::vector<bool> taken(o.transform_->children_.size(), false);
        for (Transform* child : f.transform_->children_) {
            auto& olds = o.transform_->children_;
            for (size_t i = 0; i < olds.size(); ++i) {
                if (taken[i] || olds[i]->gameObject().name() != child->gameObject().name()) continue;
                taken[i] = true;
                pair(olds[i]->gameObject(), child->gameObject());
                break;
            }
        }
    };
    pair(old, fresh);
    // The new tree's refs to its own objects still name their first handles.
    CloneContext ctx;
    ctx.remap = [&](Handle h) {
        auto it = moved.find(key(h));
        // Handles that were not moved, such as refs to other objects, pass through unchanged.
        return it == moved.end() ? h : it->second;
    };
    // Used for the copy back, where the handles have already been remapped.
    CloneContext same;
    same.remap = [](Handle h) { return h; };
    std::vector<Transform*> stack{fresh.transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (Transform* ch : t->children_) stack.push_back(ch);
        for (auto& c : t->gameObject().components_) {
            if (!c->type_ || !c->type_->create) continue;
            std::unique_ptr<Component> scratch = c->type_->create();  // fields pass through it: never copied onto themselves
            // Walks up the base types, so inherited fields are remapped too.
            for (const TypeInfo* ti = c->type_; ti; ti = ti->base) {
                void* cp = ti->fromComponent(c.get());
                void* sp = ti->fromComponent(scratch.get());
                for (auto& f : ti->fields) {
                    // Out to the scratch with remapping, then back as is; the order matters, since
                    // the scratch starts with default values.
                    f.copy(sp, cp, ctx);
                    f.copy(cp, sp, same);
                }
            }
        }
    }
}

}  // namespace engine
