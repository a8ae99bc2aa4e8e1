// The real backend makes no call fail on purpose: every call does its work.
#include "platform/common/backend.h"

namespace platform::detail {

Result InjectedFailure(Fault) { return DD_OK; }

}  // namespace platform::detail
