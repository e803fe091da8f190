// The commands of mivo and their dispatch.
//
// Each command function takes the options record and returns the process
// exit status: 0 on success, typically 1 on failure.
#pragma once

class Bundle;

// Calls the function of bundle->getCmd() and returns its result.
int handleCommand(Bundle* bundle);

int doList(Bundle* bundle);
int doAdd(Bundle* bundle);
int doRemove(Bundle* bundle);
int doDump(Bundle* bundle);
int doPackage(Bundle* bundle);
int doCrunch(Bundle* bundle);
int doSingleCrunch(Bundle* bundle);

// Serves single-image crunch requests read line by line from standard input
// until "quit" (result 0) or end of input or an unknown request (result -1).
int runInDaemonMode(Bundle* bundle);

// Prints the usage text to standard error.
void usage();
