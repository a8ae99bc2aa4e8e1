// The packer's failure and success lines.
#include "tools/cli.h"

#include <cstdio>

#include "tools/pack.h"

int Fail(int code, const std::string& why) {
    std::fprintf(stderr, "kamorin-pack: %s\n", why.c_str());
    return code;
}

int Wrote(const std::string& what) {
    std::printf("kamorin-pack: wrote %s\n", what.c_str());
    // Flushed here so the line is out before the caller goes on.
    std::fflush(stdout);
    return 0;
}

int ReadCommandInput(const std::string& input, const std::string& output, std::vector<uint8_t>* bytes) {
    std::string error;
    // The output path is checked first, so a refused one costs no read and gives kExitNotWritten
    // even when the input is bad too.
    if (!CheckOutputPath(output, input, &error)) return Fail(kExitNotWritten, error);
    if (!ReadWholeFile(input, bytes, &error)) return Fail(kExitBadInput, error);
    return 0;
}
