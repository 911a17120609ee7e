#include "shell/main_program.h"
#include "hosts/launcher/launcher.h"

int main(int argc, char** argv) { return zoomling::RunOnHost(argc, argv, zoomling::RunMainProgram); }
