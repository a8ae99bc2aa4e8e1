// The packer's exit codes and its two kinds of report: a failure on stderr, a success on stdout.
#pragma once

#include <string>

constexpr int kExitBadInput = 1;    // the input is missing, unreadable or not a file the command reads
constexpr int kExitNotWritten = 2;  // the output was not written (nothing at the output path changed)

// Prints "kamorin-pack: WHY" on stderr and returns `code`.
int Fail(int code, const std::string& why);
// Prints "kamorin-pack: wrote WHAT" on stdout, the one line of a successful run, and returns 0.
int Wrote(const std::string& what);
