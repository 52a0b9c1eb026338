#pragma once
// Reading JSON documents from files and text for every reader of content,
// settings, rules, preferences and recordings: one nesting limit, and every failure (a missing or
// unreadable file, a folder, bad JSON, a number past the double range, a
// document nested too deep) turned into an error text instead of an
// exception.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class JsonDocument {
public:
    // Arrays and objects nested deeper than this are refused while parsing,
    // before anything walks the tree recursively. Shipped content nests
    // fewer than 20 levels.
    static constexpr int kMaxDepth = 256;

    // Parses text; comments are allowed. On failure returns false with
    // `error` set ("not valid JSON: ...", "nested deeper than 256 levels").
    static bool parse(std::string_view text, nlohmann::json& out, std::string& error);
    // The same, but a value nested too deep costs only the member that
    // holds it: a member of the top object, or of an object in it, is left
    // out and its key path ("int/levelNo") listed in `dropped`. Too deep
    // elsewhere still fails the document.
    static bool parse(std::string_view text, nlohmann::json& out, std::string& error, std::vector<std::string>& dropped);
    // Reads and parses a file. A missing path, a folder or an unreadable
    // file is an error naming the path; parse errors are prefixed "path: ".
    static bool readFile(const std::string& path, nlohmann::json& out, std::string& error);
    // The file's text, with the same errors for missing paths and folders.
    static bool readText(const std::string& path, std::string& out, std::string& error);
    // Whether path names an existing regular file, without throwing on
    // names the file system refuses (too long, bad characters).
    static bool isFile(const std::string& path);
    // A value for a message: its JSON text cut to about `max` characters
    // ("[[[[..."), never the whole of a large or deep value.
    static std::string brief(const nlohmann::json& value, size_t max = 60);
};

}  // namespace engine
