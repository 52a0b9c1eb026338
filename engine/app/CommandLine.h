#pragma once
// The program's command-line parser (one per App); each module's
// registration function adds its options before main parses, and --help
// shows them all.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

using OptionHandler = std::function<std::string(const std::string& value)>;

struct OptionInfo {
    std::string name;       // "--seed"
    std::string valueName;  // "N"; empty for a flag
    std::string help;
    std::string group;      // "engine", "render", "game", ...
    std::string needs;      // another option without which this one means nothing ("--autoplay")
};

struct Option {
    OptionInfo info;
    OptionHandler handler;
};

class CommandLine {
public:
    // Registers an option; the handler gets its value (empty for flags) and
    // returns an error text, or empty when the value is good.
    // An option already known keeps its first handler, so registering a
    // module twice is harmless.
    void addOption(OptionInfo desc, OptionHandler handler);
    void addOptions(const std::vector<Option>& table);
    bool knows(const std::string& name) const;  // registered
    // Parses argv; on an error prints one line to stderr and returns 2.
    // Returns -1 when parsing succeeded, 0 after --help/--version.
    int parse(int argc, char** argv);
    std::string helpText() const;
    bool has(const std::string& name) const;  // given on the command line
    std::string value(const std::string& name, const std::string& def = "") const;

private:
    struct Known {
        OptionInfo desc;
        OptionHandler handler;
    };
    std::vector<Known> options_;
    std::map<std::string, std::string> given_;
};

}  // namespace engine
