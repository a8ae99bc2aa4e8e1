// Where the real backend finds the data installed with the program: beside the running program.
#include "platform/common/backend.h"

namespace platform::detail {

std::string ExecutablePath() { return RunningExecutablePath(); }

}  // namespace platform::detail
