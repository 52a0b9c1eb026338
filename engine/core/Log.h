#pragma once
// The log: three levels, a listener event for every message, rich-text
// markup ("<color=...>", "<b>") shown as terminal colour on a TTY and
// stripped elsewhere.
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Event.h"

namespace engine {

enum class LogKind { Info, Warning, Error };

class Log {
public:
    static void info(std::string_view msg) { write(LogKind::Info, msg); }
    static void warning(std::string_view msg) { write(LogKind::Warning, msg); }
    static void error(std::string_view msg) { write(LogKind::Error, msg); }
    template <class... A>
    static void infof(fmt::format_string<A...> f, A&&... a) { write(LogKind::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void warningf(fmt::format_string<A...> f, A&&... a) { write(LogKind::Warning, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void errorf(fmt::format_string<A...> f, A&&... a) { write(LogKind::Error, fmt::format(f, std::forward<A>(a)...)); }

    static void write(LogKind kind, std::string_view msg);

    // Every message, with its markup, as written.
    static Event<const std::string&, LogKind>& onMessage();

    // Messages below this level are not printed (the listeners still get them).
    static void setConsoleLevel(LogKind min);
    static void setConsoleEnabled(bool on);
    // Also appends every message to this file (empty path: none); false
    // (error set) when it cannot be opened: a link or a FIFO is refused.
    static bool setFile(const std::string& path, std::string* error = nullptr);

    // Markup helpers.
    static std::string stripMarkup(std::string_view s);
    static std::string toAnsi(std::string_view s);
};

}  // namespace engine
