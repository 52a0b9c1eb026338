/*
 * Sends a log message to up to three places in turn: stderr, a log file and the listeners. write
 * does this from one process-wide LogState, which the setters change. walkMarkup splits rich text
 * into plain runs and known tags for its callbacks: stripMarkup keeps just the text, while toAnsi
 * turns colour and bold into terminal escapes. The level and the console switch hold back stderr
 * alone, not the file or the listeners.
 */
#include "engine/core/Log.h"

#include "engine/core/SafeFile.h"

#include <unistd.h>

#include <cstdio>
#include <map>

namespace engine {
namespace {
struct LogState {
    LogKind minLevel = LogKind::Info;
    bool console = true;
    int file = -1;  // the log file, appended to line by line
    int tty = -1;  // unknown yet
};
LogState& state() {
    // Never deleted, so code that logs from a static destructor at exit still finds it.
    static LogState* s = new LogState();
    return *s;
}

// Colour names the log console's rich text knows, as 24-bit ANSI.
bool ansiColour(std::string_view c, std::string& out) {
    static const std::map<std::string_view, const char*> named = {
        {"red", "255;64;64"},      {"green", "64;220;64"},  {"blue", "80;120;255"},   {"yellow", "255;220;0"},
        {"cyan", "0;220;220"},     {"magenta", "255;0;255"}, {"white", "255;255;255"}, {"black", "0;0;0"},
        {"orange", "255;165;0"},   {"grey", "128;128;128"}, {"gray", "128;128;128"}, {"lime", "0;255;0"},
    };
    if (!c.empty() && c.front() == '#' && (c.size() == 7 || c.size() == 9)) {
        auto hex = [&](size_t i) { return std::stoi(std::string(c.substr(i, 2)), nullptr, 16); };
        // stoi throws on a pair that is no number, which makes the colour unknown. #FF8000 gives
        // 255;128;0; a fourth pair is not read.
        try {
            out = fmt::format("\x1b[38;2;{};{};{}m", hex(1), hex(3), hex(5));
            return true;
        } catch (...) {
            return false;
        }
    }
    auto it = named.find(c);
    if (it == named.end()) return false;
    out = fmt::format("\x1b[38;2;{}m", it->second);
    return true;
}

// Walks markup tags; emit(text) for plain runs, tag(name, value, closing) for tags.
template <class Text, class Tag>
void walkMarkup(std::string_view s, Text text, Tag tag) {
    size_t i = 0;
    while (i < s.size()) {
        size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) {
            text(s.substr(i));
            break;
        }
        size_t gt = s.find('>', lt);
        if (gt == std::string_view::npos) {
            text(s.substr(i));
            break;
        }
        std::string_view inner = s.substr(lt + 1, gt - lt - 1);
        bool closing = !inner.empty() && inner.front() == '/';
        std::string_view body = closing ? inner.substr(1) : inner;
        // color=red splits into the name color and the value red; /color sets closing and leaves
        // the value empty.
        std::string_view name = body.substr(0, body.find('='));
        std::string_view value = body.find('=') == std::string_view::npos ? std::string_view{} : body.substr(body.find('=') + 1);
        if (name == "color" || name == "b" || name == "i" || name == "size") {
            text(s.substr(i, lt - i));
            tag(name, value, closing);
        } else {
            // An unknown tag is ordinary text: the run before it and the tag go out together,
            // unchanged.
            text(s.substr(i, gt + 1 - i));
        }
        i = gt + 1;
    }
}
}  // namespace

std::string Log::stripMarkup(std::string_view s) {
    std::string out;
    walkMarkup(s, [&](std::string_view t) { out += t; }, [](std::string_view, std::string_view, bool) {});
    return out;
}

std::string Log::toAnsi(std::string_view s) {
    std::string out;
    walkMarkup(
        s, [&](std::string_view t) { out += t; },
        [&](std::string_view name, std::string_view value, bool closing) {
            if (name == "color") {
                std::string code;
                // 39 resets just the foreground and 22 just the weight, so closing a colour leaves
                // bold on.
                if (closing) out += "\x1b[39m";
                else if (ansiColour(value, code)) out += code;
            } else if (name == "b") {
                out += closing ? "\x1b[22m" : "\x1b[1m";
            }
        });
    // Ends the styles of tags left open, so they cannot run into the next line.
    if (out.find("\x1b[") != std::string::npos) out += "\x1b[0m";
    return out;
}

Event<const std::string&, LogKind>& Log::onMessage() {
    static auto* e = new Event<const std::string&, LogKind>();
    return *e;
}

void Log::setConsoleLevel(LogKind min) { state().minLevel = min; }
void Log::setConsoleEnabled(bool on) { state().console = on; }

bool Log::setFile(const std::string& path, std::string* error) {
    auto& s = state();
    // The old file is closed before the new one is tried, so a failed open leaves no log file at
    // all.
    if (s.file >= 0) ::close(s.file);
    s.file = -1;
    if (path.empty()) return true;
    // A file of the data folder: never through a link, never a FIFO.
    std::string why;
    s.file = SafeFile::openAppend(path, why);
    if (s.file < 0 && error) *error = why;
    return s.file >= 0;
}

void Log::write(LogKind kind, std::string_view msg) {
    auto& s = state();
    std::string text(msg);
    // Relies on the order of LogKind: with a minimum of Warning (1), Info (0) is not printed.
    if (s.console && int(kind) >= int(s.minLevel)) {
        // Asked once, at the first printed line; redirecting stderr later does not change the
        // answer.
        if (s.tty < 0) s.tty = isatty(STDERR_FILENO) ? 1 : 0;
        const char* prefix = kind == LogKind::Error ? "error: " : kind == LogKind::Warning ? "warning: " : "";
        if (s.tty) {
            const char* colour = kind == LogKind::Error ? "\x1b[31m" : kind == LogKind::Warning ? "\x1b[33m" : "";
            std::fprintf(stderr, "%s%s\x1b[0m%s\n", colour, prefix, toAnsi(text).c_str());
        } else {
            std::fprintf(stderr, "%s%s\n", prefix, stripMarkup(text).c_str());
        }
    }
    if (s.file >= 0) {
        const char* k = kind == LogKind::Error ? "E " : kind == LogKind::Warning ? "W " : "I ";
        SafeFile::writeAll(s.file, k + stripMarkup(text) + '\n');
    }
    onMessage().raise(text, kind);
}

}  // namespace engine
