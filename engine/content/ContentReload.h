#pragma once
// Content saved while the game runs, applied to the running engine (an
// engine service). A template is rebuilt behind the handles its users hold,
// and so is every loaded template that embeds it; a material or clip is
// reloaded into the object its users share, other assets for their next
// users; a settings file replaces its section. A file with errors changes
// nothing: the running content stays and the errors are kept, file by file,
// until a save mends the file.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace engine {

class Engine;
class FileWatcher;

class ContentReload {
public:
    explicit ContentReload(Engine& e);
    ~ContentReload();
    ContentReload(const ContentReload&) = delete;
    static ContentReload& of(Engine& e);

    // Watches the engine's content folder from now on, one look a frame;
    // false (logged) when the folder or the platform cannot be watched.
    bool watch();
    bool watching() const { return watcher_ != nullptr; }
    // Whether a content folder is a source checkout's own (a sibling .git and
    // CMakeLists.txt): the one a developer edits, where a watch is wanted by
    // default. An installed game's content is not.
    static bool sourceCheckout(const std::string& contentDir);
    // Applies files saved under the content folder (relative paths, as the
    // watch finds them).
    void apply(const std::vector<std::string>& files);

    // The errors of the files broken now, in file order, one line each
    // ("file: path: field: message").
    std::vector<std::string> errorLines() const;
    bool hasErrors() const { return !errors_.empty(); }
    // Settings given over the shipped files (--settings): they stay over a reloaded section.
    void setSettingsOverlay(nlohmann::json overlay) { overlay_ = std::move(overlay); }

    Event<const std::string&> templateReloaded;  // a template's name, once rebuilt
    Event<const std::string&> settingsReloaded;  // a settings section, once replaced
    Event<> errorsChanged;                       // errorLines() reads differently

private:
    void applyOne(const std::string& rel);
    bool reloadTemplate(const std::string& name, const std::string& file, std::vector<std::string>& errors);
    void reloadDependents(const std::string& name);
    void reloadSettings(const std::string& section, const std::string& file, std::vector<std::string>& errors);
    void checkScene(const std::string& file, std::vector<std::string>& errors);
    // `later`: what the file changes at a later point instead of now (null: applied now).
    void settle(const std::string& file, std::vector<std::string> errors, const char* later = nullptr);

    Engine& engine_;
    std::unique_ptr<FileWatcher> watcher_;
    int hook_ = 0;
    std::map<std::string, std::vector<std::string>> errors_;  // file -> its error lines
    nlohmann::json overlay_ = nlohmann::json::object();
};

}  // namespace engine
