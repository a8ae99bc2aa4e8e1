// Files dropped on a window: the paths kept between the drop and the handling of its message.
#include <map>

#include "platform/platform.h"

namespace platform {
namespace {

struct Drops {
    std::map<uintptr_t, std::string> paths;
    uintptr_t nextId = 1;
};
Drops& TheDrops() {
    static Drops drops;
    return drops;
}

}  // namespace

bool PostDroppedFile(Window* window, const std::string& path) {
    Drops& drops = TheDrops();
    const uintptr_t id = drops.nextId++;
    drops.paths[id] = path;
    if (PostMessage(window, WM_DROPFILES, id, 0)) return true;
    drops.paths.erase(id);
    return false;
}

std::string TakeDroppedFile(uintptr_t id) {
    Drops& drops = TheDrops();
    auto found = drops.paths.find(id);
    if (found == drops.paths.end()) return {};
    std::string path = std::move(found->second);
    drops.paths.erase(found);
    return path;
}

}  // namespace platform
