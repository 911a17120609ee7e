#include "shell/main_program.h"
#include "shell/platform/host.h"

int main(int argc, char** argv) { return zoomling::RunOnHost(argc, argv, zoomling::RunMainProgram); }
