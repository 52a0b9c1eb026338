/*
 * Keeps a table of registered options and matches the command line against it. Parsing finds each
 * argument's option, works out its value, hands it to the option's handler and notes it as given;
 * has() and value() then answer from those notes. Handlers run as their arguments are reached, so
 * when a later argument fails, the earlier handlers have already taken effect.
 */
#include "engine/app/CommandLine.h"

#include <cstdio>
#include <set>

namespace engine {
void CommandLine::addOption(OptionInfo desc, OptionHandler handler) {
    for (auto& o : options_)
        if (o.desc.name == desc.name) return;  // first registration wins
    options_.push_back({std::move(desc), std::move(handler)});
}

void CommandLine::addOptions(const std::vector<Option>& table) {
    for (const Option& o : table) addOption(o.info, o.handler);
}

bool CommandLine::knows(const std::string& name) const {
    for (auto& o : options_)
        if (o.desc.name == name) return true;
    return false;
}

std::string CommandLine::helpText() const {
    std::string out = "Usage: knockabout [options]\n";
    std::vector<std::string> groups;
    // Groups appear in the order their first option was registered, so registration order shapes
    // the help page.
    for (auto& o : options_)
        if (std::find(groups.begin(), groups.end(), o.desc.group) == groups.end()) groups.push_back(o.desc.group);
    for (auto& g : groups) {
        out += "\n" + (g.empty() ? std::string("general") : g) + ":\n";
        for (auto& o : options_) {
            if (o.desc.group != g) continue;
            std::string left = "  " + o.desc.name + (o.desc.valueName.empty() ? "" : " " + o.desc.valueName);
            // Help starts at column 30: "  --record FILE" is 15 characters and gets 15 spaces.
            // Longer ones get two spaces so the texts don't run together.
            if (left.size() < 30) left.resize(30, ' ');
            else left += "  ";
            out += left + o.desc.help + "\n";
        }
    }
    return out;
}

int CommandLine::parse(int argc, char** argv) {
    given_.clear();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only the first '=' splits, so "--record=a=b" gives the value "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        Known* opt = nullptr;
        for (auto& o : options_)
            if (o.desc.name == arg) opt = &o;
        if (!opt) {
            std::fprintf(stderr, "knockabout: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
        const std::string& vn = opt->desc.valueName;
        bool optional = !vn.empty() && vn.front() == '[';
        if (!vn.empty() && !inlineValue) {
            // A following word that starts with "--" is taken as the next option, so such a value
            // needs the "--name=value" form; "-1" is accepted as it is.
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) value = argv[++i];
            else if (!optional) {
                std::fprintf(stderr, "knockabout: %s needs a value %s\n", arg.c_str(), vn.c_str());
                return 2;
            }
        } else if (vn.empty() && inlineValue) {
            std::fprintf(stderr, "knockabout: %s takes no value\n", arg.c_str());
            return 2;
        }
        std::string err = opt->handler ? opt->handler(value) : std::string();
        if (!err.empty()) {
            std::fprintf(stderr, "knockabout: %s: %s\n", arg.c_str(), err.c_str());
            return 2;
        }
        given_[arg] = value;
    }
    // Checked after the loop, so the two options may come in either order.
    for (auto& o : options_)
        if (!o.desc.needs.empty() && given_.count(o.desc.name) && !given_.count(o.desc.needs)) {
            // Ignoring it silently would run something else than was asked.
            std::fprintf(stderr, "knockabout: %s needs %s\n", o.desc.name.c_str(), o.desc.needs.c_str());
            return 2;
        }
    if (given_.count("--help")) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (given_.count("--version")) {
#ifdef KB_VERSION
        std::printf("knockabout %s\n", KB_VERSION);
#endif
        return 0;
    }
    return -1;
}

bool CommandLine::has(const std::string& name) const { return given_.count(name) != 0; }

// The default is for options that were not given; a flag, or an optional value left out, yields an
// empty string.
std::string CommandLine::value(const std::string& name, const std::string& def) const {
    auto it = given_.find(name);
    return it == given_.end() ? def : it->second;
}

}  // namespace engine
