// The packer's failure and success lines.
#include "tools/cli.h"

#include <cstdio>

int Fail(int code, const std::string& why) {
    std::fprintf(stderr, "kamorin-pack: %s\n", why.c_str());
    return code;
}

int Wrote(const std::string& what) {
    std::printf("kamorin-pack: wrote %s\n", what.c_str());
    std::fflush(stdout);
    return 0;
}
