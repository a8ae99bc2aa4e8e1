// The packer's exit codes, its two kinds of report (a failure on stderr, a success on stdout) and
// the first step every file command shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kExitBadInput = 1;    // the input is missing, unreadable or not a file the command reads
constexpr int kExitNotWritten = 2;  // the output was not written (nothing at the output path changed)

// Prints "kamorin-pack: WHY" on stderr and returns `code`.
int Fail(int code, const std::string& why);
// Prints "kamorin-pack: wrote WHAT" on stdout, the one line of a successful run, and returns 0.
int Wrote(const std::string& what);

// Checks that `output` may be written (CheckOutputPath) and reads the whole of `input`. Returns 0
// with `bytes` filled, or the exit code after printing why not.
int ReadCommandInput(const std::string& input, const std::string& output, std::vector<uint8_t>* bytes);
