#include <string_view>

#include "engine/app/App.h"
#include "report/ReportCommand.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "report") return ReportCommand::main(argc - 1, argv + 1);
    return engine::App::main(argc, argv);
}
