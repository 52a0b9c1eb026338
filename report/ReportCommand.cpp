/*
 * Checks the arguments, builds the data and renders the whole page in memory before the output
 * file is opened. An exception while building or rendering therefore leaves an existing file at
 * that path as it was. Messages about failures go to stderr, the summary to stdout.
 */
#include "report/ReportCommand.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/HtmlReport.h"
#include "report/ReportBuilder.h"

namespace fs = std::filesystem;

namespace {
const char* kUsage = "usage: knockabout report DATA_DIR... --out FILE.html";

int bad(const std::string& why) {
    std::fprintf(stderr, "knockabout report: %s (%s)\n", why.c_str(), kUsage);
    return 2;
}
}  // namespace

int ReportCommand::main(int argc, char** argv) {
    std::vector<std::string> folders;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s\n  reads analytics.jsonl, attribution.jsonl, crashes.jsonl and knockabout.log of each folder\n",
                        kUsage);
            return 0;
        }
        if (a == "--out") {
            // An empty name is refused because an empty `out` is what marks the option as not
            // given.
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) return bad("--out expects a file name");
            if (!out.empty()) return bad("--out given twice");
            out = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            return bad("unknown option '" + a + "'");
        } else {
            std::error_code ec;
            // The error_code overload reports a failed lookup as false instead of throwing, which
            // matters because this runs outside the try block.
            if (!fs::is_directory(a, ec)) return bad("no such folder '" + a + "'");
            folders.push_back(a);
        }
    }
    if (folders.empty()) return bad("expected at least one data folder");
    if (out.empty()) return bad("expected --out FILE");
    try {
        ReportData data = ReportBuilder::build(folders);
        std::string page = HtmlReport::render(data);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file << page;
        file.close();
        // Tested after close(), which flushes the buffer, so one check covers a failed open, write
        // or flush.
        if (!file) {
            std::fprintf(stderr, "knockabout report: cannot write %s\n", out.c_str());
            return 1;
        }
        std::fputs(HtmlReport::summary(data).c_str(), stdout);
        // Rounds up to whole kilobytes: 2049 bytes print as 3 KB.
        std::printf("wrote %s (%zu KB)\n", out.c_str(), (page.size() + 1023) / 1024);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "knockabout report: %s\n", e.what());
        return 1;
    }
}
