// Turning mivo's command line into the options record.
//
// The first argument names the command (only its first letter counts); the
// options follow; the first argument that does not begin with '-' ends them
// and it and everything after it become the command's file arguments.
#pragma once

class Bundle;

// Parses the whole argument vector (argv[0] is the program path) into
// `bundle`. Returns 0 when the command is ready to run; otherwise prints the
// error and the usage text to standard error and returns the exit status, 2.
//
// Path values are stored as given: the host separator is already '/'.
int parseCommandLine(Bundle* bundle, int argc, char* const argv[]);
