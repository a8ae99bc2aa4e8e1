// Which row loops the kernels use: the widest instruction set this processor offers, asked once.
#include "engine/render/kernel_rows.h"

namespace {

// Null means no path has been chosen yet; until then the Scalar in gActivePath is only a
// placeholder. DDSelectKernelPath sets the two together.
const DDRowKernels* gActive = nullptr;
DDKernelPath gActivePath = DDKernelPath::Scalar;

// Tries the widest path first and ends at Scalar, which is available in every build, so the
// selection made from this result cannot fail and gActive is never null when dereferenced.
DDKernelPath BestPath() {
    if (DDKernelPathAvailable(DDKernelPath::Avx2)) return DDKernelPath::Avx2;
    if (DDKernelPathAvailable(DDKernelPath::Sse2)) return DDKernelPath::Sse2;
    return DDKernelPath::Scalar;
}

}  // namespace

const DDRowKernels* DDRowKernelsFor(DDKernelPath path) {
    switch (path) {
        case DDKernelPath::Scalar:
            return &kDDRowKernelsScalar;
#if defined(__x86_64__)
        case DDKernelPath::Sse2:
            return &kDDRowKernelsSse2;
        case DDKernelPath::Avx2:
            return &kDDRowKernelsAvx2;
#endif
        default:
            return nullptr;
    }
}

bool DDKernelPathAvailable(DDKernelPath path) {
    switch (path) {
        case DDKernelPath::Scalar:
            return true;
#if defined(__x86_64__)
        case DDKernelPath::Sse2:
            return true;  // part of x86-64 itself
        case DDKernelPath::Avx2:
            // Fills in the processor data that the next call reads, in case this runs before the
            // static constructors have.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") != 0;
#endif
        default:
            return false;
    }
}

const DDRowKernels& DDActiveRowKernels() {
    if (gActive == nullptr) DDSelectKernelPath(BestPath());
    return *gActive;
}

DDKernelPath DDActiveKernelPath() {
    // Called for its side effect: it forces the first choice, so that gActivePath is valid to
    // read.
    DDActiveRowKernels();
    return gActivePath;
}

bool DDSelectKernelPath(DDKernelPath path) {
    // A refused path leaves the earlier choice in force. A path accepted before the first draw
    // also stops the automatic choice, since gActive is then set.
    if (!DDKernelPathAvailable(path)) return false;
    gActive = DDRowKernelsFor(path);
    gActivePath = path;
    return true;
}
