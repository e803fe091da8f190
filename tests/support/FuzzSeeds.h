// Starting inputs for the fuzz targets, made by the fixture builders: small,
// valid archives, string pools, compiled XML documents, resource tables and
// configuration records that reach deep into each reader, and value texts,
// so that mutation starts from well-formed input rather than from nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mivo_test {

// One starting input: a file name (unique within its kind) and its bytes.
using FuzzSeed = std::pair<std::string, std::string>;

// The kinds of input, each one directory of seeds: "zip", "pool", "xml",
// "table", "config", "xmlsource" (XML text), "value" (value text) and
// "values" (values files).
const std::vector<std::string>& fuzzSeedKinds();

// The seeds of one kind; empty for an unknown kind.
std::vector<FuzzSeed> fuzzSeeds(const std::string& kind);

// Writes every kind into `dir`/<kind>/, creating the directories. Returns
// false (after a message on standard error) when a file cannot be written.
bool writeFuzzSeeds(const std::string& dir);

// For the fuzz targets' initialisation: when the environment variable
// MIVO_FUZZ_WRITE_SEEDS names a directory, writes the seeds there and ends
// the process (status 0 on success, 1 on failure); otherwise does nothing.
void writeFuzzSeedsIfAsked();

}  // namespace mivo_test
