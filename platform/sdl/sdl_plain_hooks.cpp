// The shared code's questions and notices that only the headless backend acts on: the real
// backend makes no call fail on purpose and keeps no record of dispatched messages.
#include "platform/common/backend.h"

namespace platform::detail {

Result InjectedFailure(Fault) { return DD_OK; }

void NoteDispatch(const Message&) {}

}  // namespace platform::detail
