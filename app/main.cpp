/*
 * Passes the command line to Main and returns its exit code.
 */
#include "app/Cli.h"

int main(int argc, char** argv) { return mp::app::Main(argc, argv); }
