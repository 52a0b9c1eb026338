/*
 * Builds scenes and templates from JSON, loads asset files and checks a whole content folder. A
 * ContentBuild handles one document: it creates objects recursively, queues references by path and
 * resolves them once the document is complete, gathering faults as ContentError entries instead of
 * stopping at the first. A template used inside another is built while the outer one is
 * unfinished, so the names under construction and those found in loops sit in static lists shared
 * by nested builds. These lists have no lock, so builds belong on one thread. CheckContent runs
 * its own engine over a folder and adds logged errors to the result.
 */
#include "engine/content/Content.h"
#include "engine/content/BuildList.h"
#include "engine/content/ContentChecks.h"
#include "engine/content/SettingsFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Assets.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

// Joins the non-empty parts with ": ", so file "a.json", no object path and field "layer" give
// "a.json: layer: " and then the message.
std::string ContentError::text() const {
    std::string s;
    for (const std::string* part : {&file, &objectPath, &field})
        if (!part->empty()) s += *part + ": ";
    return s + message;
}

ContentLoader::ContentLoader(Engine& e) : engine_(e) {}

std::vector<std::string> ContentLoader::errorLines() const {
    std::vector<std::string> out;
    out.reserve(errors_.size());
    for (auto& e : errors_) out.push_back(e.text());
    return out;
}

// Returns null JSON after recording the fault. The path is cut from the front of the message
// because the entry carries it separately and text() would print it twice.
nlohmann::json ContentLoader::readFile(const std::string& path) {
    nlohmann::json doc;
    std::string text;
    if (!JsonDocument::readText(path, text, errorText_) || !JsonDocument::parse(text, doc, errorText_)) {
        std::string prefix = path + ": ";
        if (errorText_.rfind(prefix, 0) == 0) errorText_ = errorText_.substr(prefix.size());
        errors_.push_back({path, "", "", errorText_});
        return nullptr;
    }
    return doc;
}

namespace {
// Templates being built, innermost last: one met again inside itself,
// directly or through others, would be built for ever.
std::vector<std::string>& building() {
    static std::vector<std::string> names;
    return names;
}
// Templates found in such a loop: each is refused (its error said once),
// so a scene that uses one fails to load instead of holding half of it.
std::set<std::string>& inLoop(const Engine* e = nullptr) {
    static std::set<std::string> names;
    static const Engine* of = nullptr;  // the names are this engine's templates
    // Passing an engine other than the last one empties the list, since the same name may be a
    // sound template there. Calls without an argument leave the list as it is.
    if (e && e != of) {
        names.clear();
        of = e;
    }
    return names;
}
// Keeps a template's name on the stack for as long as the object lives, and takes it off even when
// a build throws. The name is the file's stem ("resources/Door.json" gives "Door"), which has to
// equal the name other documents refer to it by, or loadTemplate would miss the loop.
struct Building {
    explicit Building(const std::string& file) { building().push_back(fs::path(file).stem().string()); }
    ~Building() { building().pop_back(); }
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;
};
}  // namespace

// One document being built: objects, then references resolved at the end.
struct ContentBuild {
    ContentLoader& loader;
    Engine& engine;
    std::string file;
    // Changes three things: the flag handed to the engine for new objects, whether components are
    // registered with it, and where find() starts looking.
    bool asTemplate;
    std::vector<SceneObject*> roots;  // scene roots, or the template root
    // A reference waiting for the document to be complete, recorded with the
    // component and top-level field whose storage it will write.
    struct Pending {
        std::string path;
        std::function<void(SceneObject*)> done;
        std::string objectPath, field;
        // Identify the field that queued the reference, so applyComponent can drop the entry when
        // that field is loaded again.
        const Component* owner = nullptr;
        std::string ownerField;
    };
    std::vector<Pending> pending;
    LoadContext ctx;
    // Null except while a field's load function runs; resolvePath copies it into each Pending.
    const Component* loading = nullptr;  // the component and field being loaded
    std::string loadingField;

    // The callbacks below capture `this`, so a ContentBuild must stay where it was constructed: a
    // copy or a moved one would still report into the old object.
    ContentBuild(ContentLoader& l, Engine& e, std::string f, bool tmpl)
        : loader(l), engine(e), file(std::move(f)), asTemplate(tmpl) {
        ctx.file = file;
        ctx.onError = [this](const LoadContext& where, const std::string& msg) {
            std::string field = where.component.empty() ? where.field : where.component + (where.field.empty() ? "" : "." + where.field);
            loader.errors_.push_back({file, where.objectPath, field, msg});
        };
        // The target may stand further down in the document, so nothing is looked up yet. Object
        // path and field are copied now because ctx will have moved on by the time resolve()
        // reports a failure.
        ctx.resolvePath = [this](const std::string& path, std::function<void(SceneObject*)> done) {
            std::string field = ctx.component.empty() ? ctx.field : ctx.component + "." + ctx.field;
            pending.push_back({path, std::move(done), ctx.objectPath, field, loading, loadingField});
        };
        ctx.loadTemplate = [this](const std::string& name) {
            bool told = false;
            return loadTemplate(name, ctx.objectPath, ctx.component.empty() ? ctx.field : ctx.component + "." + ctx.field, told);
        };
    }

    // The template, or null; told when the error is already reported.
    SceneObject* loadTemplate(const std::string& name, const std::string& path, const std::string& field, bool& told) {
        // A name still on the stack means the template is being built further out, so loading it
        // again would never end. Otherwise the engine loads it, unless an earlier loop already
        // ruled it out.
        auto& b = building();
        auto it = std::find(b.begin(), b.end(), name);
        if (it == b.end()) {
            // A template of a loop found earlier is not built again (nor reported again).
            SceneObject* t = inLoop(&engine).count(name) ? nullptr : engine.LoadTemplate(name);
            // Stays false in a scene, so build() adds an error at the place where the scene uses
            // the refused template.
            told = !t && asTemplate && inLoop().count(name);  // said where the loop closed
            return t;
        }
        std::string chain;
        // Marks the templates from the repeated name inwards. With X, A, B on the stack and A met
        // again, the chain reads "A" -> "B" -> "A"; A and B are marked, while X merely uses the
        // loop and is not.
        for (; it != b.end(); ++it) {
            chain += "\"" + *it + "\" -> ";
            inLoop().insert(*it);
        }
        error(path, field, "template \"" + name + "\" contains itself (" + chain + "\"" + name + "\")");
        told = true;
        return nullptr;
    }

    void error(const std::string& objectPath, const std::string& field, const std::string& msg) {
        loader.errors_.push_back({file, objectPath, field, msg});
    }

    // Within a template, paths start below its root. In a scene the first part names a root:
    // "Level/Door/Handle" looks for "Door/Handle" under "Level".
    SceneObject* find(const std::string& path) {
        if (asTemplate) {
            if (roots.empty()) return nullptr;
            return roots[0]->Find(path);
        }
        size_t slash = path.find('/');
        std::string head = path.substr(0, slash);
        for (SceneObject* r : roots)
            if (r->name() == head) {
                if (slash == std::string::npos) return r;
                // Several roots may share a name, so a miss under one goes on to the next instead
                // of giving up.
                if (SceneObject* o = r->Find(path.substr(slash + 1))) return o;
            }
        return nullptr;
    }

    // Has to run after the last build() of the document, when each possible target exists. A
    // missing target is reported and the remaining references are still handled.
    void resolve() {
        for (auto& p : pending) {
            SceneObject* o = find(p.path);
            if (!o) {
                error(p.objectPath, p.field, "unresolved reference \"" + p.path + "\"");
                continue;
            }
            p.done(o);
        }
        pending.clear();
    }

    // On false, `out` may be partly overwritten: [1, "a", 3] has already stored the 1. Callers use
    // it only after true.
    static bool vec3(const nlohmann::json& j, Vec3& out) {
        if (!j.is_array() || j.size() != 3) return false;
        for (int i = 0; i < 3; ++i) {
            if (!j[size_t(i)].is_number()) return false;
            out[i] = j[size_t(i)].get<float>();
        }
        return true;
    }

    // Object properties shared by plain objects, template instances and overrides.
    void applyProperties(SceneObject* o, const nlohmann::json& j, const std::string& path) {
        // Lists the keys build() handles as well, since the same JSON object passes through here.
        // An unknown key is reported, but the rest of the object is still applied.
        static const std::set<std::string> known = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                                    "components", "children", "template", "overrides", "comment"};
        for (auto& [k, v] : j.items())
            if (!known.count(k)) error(path, k, "unknown object property");
        if (j.contains("name")) {
            if (j["name"].is_string()) o->setName(j["name"].get<std::string>());
            else error(path, "name", "expected a string");
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string()) o->setTag(j["tag"].get<std::string>());
            else error(path, "tag", "expected a string");
        }
        if (j.contains("layer")) {
            const auto& l = j["layer"];
            // A value written as 3.0 is a float in JSON and is refused; so is 32, one past the
            // last layer.
            if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() <= 31) o->layer_ = l.get<int>();
            else error(path, "layer", "expected an integer 0..31, got " + JsonDocument::brief(l));
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean()) o->activeSelf_ = j["active"].get<bool>();
            else error(path, "active", "expected true or false");
        }
        // Keys that are absent leave their values alone, which lets an override or a template
        // instance change its position and keep the rest.
        Transform& t = o->transform();
        Vec3 v;
        if (j.contains("position")) {
            if (vec3(j["position"], v)) t.localPosition_ = v;
            else error(path, "position", "expected [x, y, z], got " + JsonDocument::brief(j["position"]));
        }
        if (j.contains("rotation")) {
            if (vec3(j["rotation"], v)) t.localRotation_ = Mathf::Euler(v);
            else error(path, "rotation", "expected Euler degrees [x, y, z], got " + JsonDocument::brief(j["rotation"]));
        }
        if (j.contains("scale")) {
            if (vec3(j["scale"], v)) t.localScale_ = v;
            else if (j["scale"].is_number()) t.localScale_ = Vec3(j["scale"].get<float>());
            else error(path, "scale", "expected [x, y, z] or a number, got " + JsonDocument::brief(j["scale"]));
        }
        // The local values were written directly into the members, so the transform is marked once
        // after the three of them.
        t.markDirty();
        if (j.contains("components")) {
            if (!j["components"].is_array()) error(path, "components", "expected a list");
            else
                for (auto& c : j["components"]) applyComponent(o, c, path);
        }
    }

    // Finds or creates the component, then loads the entry's keys one by one. A fault in one key
    // is reported and the others still load, so a component may end up partly filled while the
    // document has errors.
    void applyComponent(SceneObject* o, const nlohmann::json& j, const std::string& path) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            error(path, "components", "each component needs a \"type\"");
            return;
        }
        std::string typeName = j["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::find(typeName);
        if (!type) {
            error(path, typeName, "unknown component type \"" + typeName + "\"");
            return;
        }
        // On a template instance, an entry for an existing type edits that component.
        Component* c = nullptr;
        // Matches on the identity of the TypeInfo, not on base types, and takes the first match.
        // Listing a type twice on one object therefore edits one component rather than adding a
        // second.
        for (auto& existing : o->components())
            if (&existing->type() == type) {
                c = existing.get();
                break;
            }
        if (!c) {
            if (!type->create) {
                error(path, typeName, "\"" + typeName + "\" cannot be created");
                return;
            }
            // The raw pointer stays good after the move: ownership passes to the object's list,
            // while the component itself does not change address.
            std::unique_ptr<Component> made = type->create();
            made->attachTo(o);
            made->type_ = type;
            c = made.get();
            o->components_.push_back(std::move(made));
            // Components of a template are not registered with the engine; those of scene objects
            // are.
            if (!asTemplate) engine.RegisterDetachedComponent(c);
        }
        // Errors and references raised inside a field's load function take their position from
        // ctx, so it has to be current before each load. Both names are cleared at the end, or
        // later errors would be blamed on this component.
        ctx.objectPath = path;
        ctx.component = typeName;
        for (auto& [k, v] : j.items()) {
            if (k == "type" || k == "comment") continue;
            ctx.field = k;
            // Handled ahead of the field search, so a type's own field called "enabled" would
            // never be reached from a document.
            if (k == "enabled") {
                if (v.is_boolean()) c->enabled_ = v.get<bool>();
                else ctx.error("expected true or false");
                continue;
            }
            const TypeInfo* owner = nullptr;
            const FieldInfo* f = nullptr;
            // Searches the type first and then its bases, so the nearest declaration of a name
            // wins. The declaring type is remembered because the field's storage is reached
            // through that type's fromComponent, not through the derived one's.
            for (const TypeInfo* t = type; t && !f; t = t->base)
                for (auto& fi : t->fields)
                    if (fi.name == k) {
                        f = &fi;
                        owner = t;
                        break;
                    }
            if (!f) {
                ctx.error("unknown field \"" + k + "\" of " + typeName);
                continue;
            }
            // A second value for the same field (the type listed twice on one
            // object, or an override) replaces the first: references queued by
            // the first point into storage the new load frees.
            const std::string& key = k;  // structured bindings are not captured by clang 14
            std::erase_if(pending, [&](const Pending& p) { return p.owner == c && p.ownerField == key; });
            // Set just around the load, so that a reference queued by it is stamped with this
            // component and field; the erase above relies on that stamp.
            loading = c;
            loadingField = k;
            f->load(owner->fromComponent(c), v, ctx);
            loading = nullptr;
            loadingField.clear();
        }
        ctx.component.clear();
        ctx.field.clear();
    }

    // Creates one object with its children. Order matters: the object is linked to its parent,
    // then gets its properties, then its children, and the overrides come last. Null means the
    // object could not be made; the reason has been reported and its siblings are still built.
    SceneObject* build(const nlohmann::json& j, Transform* parent, const std::string& parentPath, int depth = 0) {
        if (!j.is_object()) {
            error(parentPath, "", "expected an object, got " + std::string(j.type_name()));
            return nullptr;
        }
        // Stops the recursion at a fixed depth, so a deeply nested document gives an error instead
        // of exhausting the stack.
        if (depth >= JsonDocument::kMaxDepth) {
            error(parentPath, "children", "nested deeper than " + std::to_string(JsonDocument::kMaxDepth) + " levels");
            return nullptr;
        }
        // This name is used for error paths and new objects. An entry {"template": "Door"} under
        // "Level" is reported as "Level/Door"; a "name" that is not a string leaves "GameObject"
        // here and is reported by applyProperties.
        std::string name = "GameObject";
        if (auto n = j.find("name"); n != j.end() && n->is_string()) name = n->get<std::string>();
        else if (auto t = j.find("template"); n == j.end() && t != j.end() && t->is_string()) name = t->get<std::string>();
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        SceneObject* o = nullptr;
        if (j.contains("template")) {
            if (!j["template"].is_string()) {
                error(path, "template", "expected a template name");
                return nullptr;
            }
            bool told = false;
            SceneObject* proto = loadTemplate(j["template"].get<std::string>(), path, "template", told);
            if (!proto) {
                if (!told) error(path, "template", "unknown template \"" + j["template"].get<std::string>() + "\"");
                return nullptr;
            }
            // The properties, children and overrides below go to the object returned here, not to
            // proto, which other instances use too.
            o = engine.CloneDetached(*proto, asTemplate);
        } else {
            o = engine.NewDetachedObject(name, asTemplate);
        }
        // Both ends of the link are written together; setting one alone would leave the hierarchy
        // inconsistent.
        if (parent) {
            o->transform().parent_ = parent;
            parent->children_.push_back(&o->transform());
        } else if (asTemplate && roots.empty()) {
            roots.push_back(o);
        }
        if (!parent && !asTemplate) roots.push_back(o);
        applyProperties(o, j, path);
        if (j.contains("children")) {
            if (!j["children"].is_array()) error(path, "children", "expected a list");
            else
                for (auto& c : j["children"]) build(c, &o->transform(), path, depth + 1);
        }
        // Applied after the children exist, so a path can name a child that came with the template
        // or one listed in this entry, and the override has the last word.
        if (j.contains("overrides")) {
            if (!j["overrides"].is_object()) error(path, "overrides", "expected {\"Child/Path\": {...}}");
            else
                for (auto& [p, v] : j["overrides"].items()) {
                    if (!v.is_object()) {
                        error(path + "/" + p, "", "expected an object of properties, got " + std::string(v.type_name()));
                        continue;
                    }
                    SceneObject* target = o->Find(p);
                    if (!target) {
                        error(path, "overrides", "no child \"" + p + "\"");
                        continue;
                    }
                    // applyProperties accepts both keys without acting on them, so without this
                    // error they would be ignored silently. The entry's other properties are still
                    // applied.
                    if (v.contains("children") || v.contains("template")) error(path + "/" + p, "", "overrides cannot add children");
                    applyProperties(target, v, path + "/" + p);
                }
        }
        return o;
    }
};

// The returned roots may be incomplete when errors were recorded, so a caller has to look at the
// errors as well as the list.
std::vector<SceneObject*> ContentLoader::buildScene(const nlohmann::json& doc, const std::string& file) {
    ContentBuild b(*this, engine_, file, false);
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        errors_.push_back({file, "", "objects", "a scene needs \"objects\": [...]"});
        return {};
    }
    for (auto& [k, v] : doc.items())
        if (k != "name" && k != "settings" && k != "objects" && k != "comment")
            errors_.push_back({file, "", k, "unknown scene property"});
    // Building and resolving form one step: an exception abandons the remaining objects and the
    // queued references, and the roots made so far are still returned.
    guarded(file, [&] {
        for (auto& o : doc["objects"]) b.build(o, nullptr, "");
        b.resolve();
    });
    return b.roots;
}

SceneObject* ContentLoader::buildTemplate(const nlohmann::json& doc, const std::string& file) {
    ContentBuild b(*this, engine_, file, true);
    // Must be in place before build() runs, because loadTemplate recognises a loop by finding this
    // name on the stack.
    Building guard(file);
    SceneObject* root = nullptr;
    guarded(file, [&] {
        root = b.build(doc, nullptr, "");
        b.resolve();
    });
    // Nested guards are gone by now, so back() is this template again. If a loop was found through
    // it, the root lacks the part that closed the loop; it is freed and null is returned. Each
    // member of the loop does the same as the calls unwind.
    if (root && inLoop().count(building().back())) {
        engine_.FreeDetached(root);
        return nullptr;
    }
    return root;
}

// Checks a scene by really building it and then freeing its roots, so the faults found are those a
// load would find.
std::vector<ContentError> ContentLoader::checkScene(Engine& e, const nlohmann::json& doc, const std::string& file,
                                                   bool warnings) {
    ContentLoader loader(e);
    // Every root is checked before any is freed: a check may follow a
    // reference from one root into another (a manager to its camera).
    std::vector<SceneObject*> roots = loader.buildScene(doc, file);
    if (warnings)
        for (SceneObject* r : roots) ContentChecks::report(*r, file);
    for (SceneObject* r : roots) e.FreeDetached(r);
    return loader.errors_;
}

// Catches exceptions derived from std::exception and turns them into an error of this document;
// anything else thrown passes through.
void ContentLoader::guarded(const std::string& file, const std::function<void()>& step) {
    // Readers check types before they read; this is the last line, so that a
    // fault missed there is one error of this document, not the end of the run.
    try {
        step();
    } catch (const std::exception& e) {
        errors_.push_back({file, "", "", std::string("cannot be loaded: ") + e.what()});
    }
}

namespace {
// Where documents live and what their files load as (no kind: scenes and templates).
struct DocumentFolder {
    const char* sub;
    const char* ext;
    const char* kind;
};
// The order here is the order of checking. The sounds folder appears twice because its two
// extensions are listed and sorted separately.
constexpr DocumentFolder kDocumentFolders[] = {
    {"scenes", ".json", nullptr},      {"resources", ".json", nullptr}, {"animators", ".json", "animator"},
    {"clips", ".json", "clip"},        {"sounds", ".json", "sound"},    {"sounds", ".wav", "sound"},
    {"materials", ".json", "material"}, {"meshes", ".obj", "mesh"},
};

void checkAsset(const DocumentFolder& f, const fs::path& root, const fs::path& file, std::vector<ContentError>& out) {
    LoadAssetFile(f.kind, root.string(), file.string(), false, out);
}

}  // namespace

// Null has two meanings: the pair is unknown, or it is a scene or template, which has no asset
// kind.
const char* ContentAssetKind(const std::string& folder, const std::string& ext) {
    for (const DocumentFolder& f : kDocumentFolders)
        if (folder == f.sub && ext == f.ext) return f.kind;
    return nullptr;
}

// The asset's name is its path below the folder without the extension:
// "content/sounds/ui/click.wav" in "content/sounds" becomes "ui/click". Failure adds one error to
// `out` and returns false.
bool LoadAssetFile(const std::string& kind, const std::string& folder, const std::string& file, bool reload,
                   std::vector<ContentError>& out) {
    // lexically: a link loop is the loader's error to name, not an exception here.
    std::string name = fs::path(file).lexically_relative(folder).replace_extension().generic_string();
    std::string why;
    bool inPlace = kind == "material" || kind == "clip";  // plain data: users see the new values at once
    if (reload ? Assets::reloadKind(kind, name, inPlace, why) : Assets::loadKind(kind, name, why)) return true;
    std::string prefix = file + ": ";
    if (why.rfind(prefix, 0) == 0) why = why.substr(prefix.size());
    out.push_back({file, "", "", why});
    return false;
}

namespace {
// Every document and asset file under dir, loaded once each, in name order.
std::vector<ContentError> checkDocuments(Engine& engine, const std::string& dir) {
    std::vector<ContentError> out;
    for (const DocumentFolder& f : kDocumentFolders) {
        fs::path root = fs::path(dir) / f.sub;
        std::error_code ec;
        // A missing folder is no error: content need not have each sort of document.
        if (!fs::is_directory(root, ec)) continue;
        std::vector<fs::path> files;
        // The error_code forms report a failure through ec instead of throwing. A failure ends the
        // listing and is reported, and the files found before it are still checked.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->path().extension() == f.ext) files.push_back(it->path());
        if (ec) out.push_back({root.string(), "", "", "cannot be listed: " + ec.message()});
        // Directory iteration has no fixed order; sorting makes the report the same on each run.
        std::sort(files.begin(), files.end());
        for (auto& file : files) {
            // A folder called "x.json" passes the extension test above, so it is named here rather
            // than handed to a reader.
            if (fs::is_directory(file, ec)) {
                out.push_back({file.string(), "", "", "is a folder, not a document"});
                continue;
            }
            if (f.kind) {
                checkAsset(f, root, file, out);
                continue;
            }
            // A fresh loader for each document, so the errors copied below belong to this file
            // alone.
            ContentLoader loader(engine);
            auto doc = loader.readFile(file.string());
            for (auto& e : loader.errors()) out.push_back(e);
            if (doc.is_null()) continue;
            if (std::string(f.sub) == "scenes") {
                for (auto& e : ContentLoader::checkScene(engine, doc, file.string(), true)) out.push_back(e);
            } else if (inLoop(&engine).count(file.stem().string())) {
                continue;  // reported where the loop closed
            } else if (SceneObject* t = engine.LoadTemplate(file.stem().string())) {
                ContentChecks::report(*t, file.string());
            }
        }
    }
    return out;
}
}  // namespace

// Errors come back in the order build list, settings, documents, then whatever was logged. A
// missing folder returns before the log and the asset cache are touched, so nothing has to be
// restored on that path.
std::vector<ContentError> CheckContent(const std::string& dir) {
    std::vector<ContentError> all;
    EngineConfig cfg;
    cfg.contentDir = dir;
    Engine engine(cfg);
    inLoop().clear();  // a new engine may have the address of the last one
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        all.push_back({dir, "", "", "not a content folder"});
        return all;
    }
    // Silence the log while loading: every error is returned instead.
    std::vector<ContentError> logged;
    auto sink = [&logged](const std::string& m, LogKind k) {
        if (k == LogKind::Error) logged.push_back({"", "", "", m});
    };
    // Its address identifies the subscription, so it has to stay alive until removeAll below.
    int token = 0;
    Log::onMessage().add(&token, sink);
    Log::setConsoleEnabled(false);
    Assets::clearCache();  // assets come from this folder, and stay out of later runs
    // What the game reads before its first scene, as it reads it.
    std::vector<std::string> scenes;
    BuildList::read(dir, scenes, all);
    nlohmann::json settings;
    SettingsFiles::read(dir, settings, all);
    for (auto& e : checkDocuments(engine, dir)) all.push_back(e);
    Assets::clearCache();
    Log::setConsoleEnabled(true);
    Log::onMessage().removeAll(&token);
    // Logged errors carry no file or field, so text() prints the message alone.
    for (auto& l : logged) {
        // Template errors are logged by LoadTemplate with their own positions.
        ContentError e;
        e.message = l.message;
        all.push_back(e);
    }
    return all;
}

}  // namespace engine
