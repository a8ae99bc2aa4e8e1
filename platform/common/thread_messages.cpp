// Messages posted from other threads: kept under a lock until the window's thread takes them into
// its queue, the backend woken so a thread waiting for events sees them at once.
#include <mutex>
#include <vector>

#include "platform/common/backend.h"

namespace platform {
namespace {

struct Posted {
    std::mutex lock;
    std::vector<Message> messages;
};
Posted& ThreadPosted() {
    static Posted posted;
    return posted;
}

}  // namespace

void PostMessageFromAnyThread(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    {
        std::lock_guard<std::mutex> hold(ThreadPosted().lock);
        ThreadPosted().messages.push_back(Message{window, message, wParam, lParam});
    }
    detail::WakeEventWait();
}

namespace detail {

bool TakeThreadMessages() {
    std::vector<Message> taken;
    {
        std::lock_guard<std::mutex> hold(ThreadPosted().lock);
        taken.swap(ThreadPosted().messages);
    }
    for (const Message& message : taken) {
        // The window may have gone since; its messages go with it, as DestroyWindow's do.
        if (message.window == nullptr || !message.window->destroyed) Queue().push_back(message);
    }
    return !taken.empty();
}

}  // namespace detail
}  // namespace platform
