// The command line: one argument per input line.
#include <vector>

#include "engine/app/App.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/Modules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string all = fuzz::text(data, size);
    std::vector<std::string> args = {"knockabout"};
    for (size_t start = 0; start <= all.size() && args.size() < 64;) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A fresh program each time: options parsed by one input never leak into the next.
    engine::App app;
    testing_support::registerModules(&app);
    int rc = app.commandLine().parse(int(args.size()), argv.data());
    if (rc != -1 && rc != 0 && rc != 2) fuzz::fail("an exit code other than 0 or 2 from parsing");
    return 0;
}
