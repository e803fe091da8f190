#include <iostream>
#include <string>

#include "cli/Bundle.h"
#include "cli/Commands.h"

namespace {

// Every reply is a whole line, flushed at once: the client waits for it.
void reply(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

int runInDaemonMode(Bundle* bundle) {
  reply("Ready");
  std::string command;
  while (std::getline(std::cin, command)) {
    if (command == "quit") {
      return 0;
    }
    if (command != "s") {
      std::cerr << "Unknown command" << std::endl;
      return -1;
    }
    // A crunch request: the input file, then the output file, one per line.
    std::string inputFile;
    std::string outputFile;
    if (!std::getline(std::cin, inputFile) || !std::getline(std::cin, outputFile)) {
      break;
    }
    bundle->setSingleCrunchInputFile(inputFile.c_str());
    bundle->setSingleCrunchOutputFile(outputFile.c_str());
    reply("Crunching " + inputFile);
    if (doSingleCrunch(bundle) != 0) {
      reply("Error");
    }
    reply("Done");
  }
  // End of input.
  return -1;
}
