#include "hosts/launcher/launcher.h"
#include "shell/main_program.h"

int main(int argc, char** argv) { return zoomling::RunOnHost(argc, argv, zoomling::RunMainProgram); }
