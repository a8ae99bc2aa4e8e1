// The additive pattern tables: for each group of pieces, the fewest moves of that group's own
// pieces that bring them home from any placement, whatever the other pieces do.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/puzzle.h"

namespace solver {

constexpr int kGroups = 3;
constexpr int kMaxGroupSize = 6;

struct PieceGroup {
    int size;
    std::array<uint8_t, kMaxGroupSize> pieces;  // canonical labels (= home cells)
};

// The groups: the top row, the left two columns below it, the right two columns below it.
extern const std::array<PieceGroup, kGroups> kPieceGroups;

// Placements of a group of `size` pieces on the 16 cells: 16 x 15 x ... (size factors).
uint32_t PlacementCount(int size);

// The hot loops are made twice, for processors with and without a bit-count instruction (which
// the base x86-64 set lacks), the one to run chosen when the program starts. Not in sanitizer
// builds: the choice runs before their runtime is ready, which the thread sanitizer cannot take.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define SOLVER_HOT_LOOP __attribute__((target_clones("popcnt", "default")))
#else
#define SOLVER_HOT_LOOP
#endif

// The index of a group's placement, the pieces' cells given in the group's order.
inline uint32_t PlacementIndex(const uint8_t* cells, int size) {
    uint32_t index = 0, used = 0;
    for (int i = 0; i < size; ++i) {
        const uint32_t cell = cells[i];
        const uint32_t below = static_cast<uint32_t>(__builtin_popcount(used & ((1u << cell) - 1)));
        index = index * static_cast<uint32_t>(kCells - i) + (cell - below);
        used |= 1u << cell;
    }
    return index;
}

// The cells of the placement with this index (the inverse of PlacementIndex).
void PlacementCells(uint32_t index, int size, uint8_t* cells);

// The tables are kept as the bytes of their file: a header naming the layout, the groups'
// tables one after another, and a checksum; so writing or reading them copies nothing.
struct PatternTables {
    std::vector<uint8_t> file;
    std::array<uint32_t, kGroups> offset;  // where each group's table begins in file
    bool Ready() const { return !file.empty(); }
    const uint8_t* Table(int group) const { return file.data() + offset[group]; }
};

// Builds the tables by breadth-first search from the goal. False (and `out` left empty) when
// `cancel` was set meanwhile.
bool BuildPatternTables(PatternTables* out, const std::atomic<bool>* cancel = nullptr);

// The size of the tables' file.
size_t TableFileSize();

enum class TableFileError { None, WrongSize, Foreign, Damaged };
const char* TableFileErrorText(TableFileError error);
// Takes tables from a file's bytes, checking its size, its header and its checksum; `out` is
// left empty unless the answer is None.
TableFileError ParsePatternTables(std::vector<uint8_t>&& file, PatternTables* out);

}  // namespace solver
