// Files dropped on a window: the paths, and where they were dropped, kept between the drop and
// the handling of its message.
#include <map>

#include "platform/platform.h"

namespace platform {
namespace {

// Each drop is stored under a new id, and only that id travels in the posted message, so the
// receiver uses it to fetch the rest. DroppedFilePoint leaves the entry in place while
// TakeDroppedFile removes it, so the point must be asked for before the path is taken.
struct Drop {
    std::string path;
    bool hasPoint = false;
    Point point{0, 0};
};

struct Drops {
    std::map<uintptr_t, Drop> drops;
    uintptr_t nextId = 1;
};
Drops& TheDrops() {
    static Drops drops;
    return drops;
}

}  // namespace

bool PostDroppedFile(Window* window, const std::string& path, const Point* clientPoint) {
    Drops& drops = TheDrops();
    const uintptr_t id = drops.nextId++;
    Drop& drop = drops.drops[id];
    drop.path = path;
    if (clientPoint != nullptr) {
        drop.hasPoint = true;
        drop.point = *clientPoint;
    }
    // The entry is stored before posting, so it is there whenever the message is handled; a failed
    // post withdraws it.
    if (PostMessage(window, WM_DROPFILES, id, 0)) return true;
    drops.drops.erase(id);
    return false;
}

bool DroppedFilePoint(uintptr_t id, Point* out) {
    Drops& drops = TheDrops();
    auto found = drops.drops.find(id);
    if (found == drops.drops.end() || !found->second.hasPoint) return false;
    *out = found->second.point;
    return true;
}

std::string TakeDroppedFile(uintptr_t id) {
    Drops& drops = TheDrops();
    auto found = drops.drops.find(id);
    if (found == drops.drops.end()) return {};
    std::string path = std::move(found->second.path);
    drops.drops.erase(found);
    return path;
}

}  // namespace platform
