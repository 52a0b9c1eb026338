/*
 * Hands the whole run to the engine and returns its exit code.
 */
#include "engine/app/App.h"

int main(int argc, char** argv) { return engine::App::main(argc, argv); }
