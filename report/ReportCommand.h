#pragma once
// `knockabout report DATA_DIR... --out FILE`: one HTML page of the
// telemetry of the given data folders, and a short summary on stdout.
class ReportCommand {
public:
    // argv[0] is "report". Returns the exit code: 0 written, 1 the page
    // could not be written or SQLite failed, 2 bad arguments (one line on stderr).
    static int main(int argc, char** argv);
};
