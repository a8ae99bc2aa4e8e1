// Building, writing and reading the pattern tables.
#include "solver/pattern_tables.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace solver {

const std::array<PieceGroup, kGroups> kPieceGroups = {{
    {3, {12, 13, 14, 0, 0, 0}},
    {6, {1, 2, 4, 5, 8, 9}},
    {6, {3, 6, 7, 10, 11, 15}},
}};

uint32_t PlacementCount(int size) {
    uint32_t count = 1;
    for (int i = 0; i < size; ++i) count *= static_cast<uint32_t>(kCells - i);
    return count;
}

void PlacementCells(uint32_t index, int size, uint8_t* cells) {
    std::array<uint32_t, kMaxGroupSize> digit{};
    for (int i = size - 1; i >= 0; --i) {
        const uint32_t radix = static_cast<uint32_t>(kCells - i);
        digit[i] = index % radix;
        index /= radix;
    }
    uint32_t used = 0;
    for (int i = 0; i < size; ++i) {
        // The digit[i]-th cell not used by the pieces before.
        uint32_t free = ~used & 0xFFFF;
        for (uint32_t skip = 0; skip < digit[i]; ++skip) free &= free - 1;
        const uint32_t cell = static_cast<uint32_t>(__builtin_ctz(free));
        cells[i] = static_cast<uint8_t>(cell);
        used |= 1u << cell;
    }
}

namespace {

constexpr uint32_t kLeftColumn = 0x1111, kRightColumn = 0x8888;

uint32_t Neighbours(uint32_t cells) {
    return (((cells << 1) & ~kLeftColumn) | ((cells >> 1) & ~kRightColumn) | (cells << 4) | (cells >> 4)) & 0xFFFF;
}

// The free cells the gap can reach from `start` without moving a piece of the group.
uint32_t Region(uint32_t freeCells, uint32_t start) {
    uint32_t region = start;
    for (;;) {
        const uint32_t grown = (region | Neighbours(region)) & freeCells;
        if (grown == region) return region;
        region = grown;
    }
}

// For every set of free cells, the lowest cell of each cell's region, four bits a cell: the
// search asks this for every move, so it is worked out once for all sets (512 KiB).
std::vector<uint64_t> RegionLowestCells() {
    std::vector<uint64_t> lowest(1u << kCells, 0);
    for (uint32_t freeCells = 0; freeCells < (1u << kCells); ++freeCells) {
        uint64_t packed = 0;
        for (uint32_t left = freeCells; left;) {
            const uint32_t region = Region(freeCells, left & (0u - left));
            const uint64_t low = static_cast<uint64_t>(__builtin_ctz(region));
            for (uint32_t cells = region; cells; cells &= cells - 1) packed |= low << (4 * __builtin_ctz(cells));
            left &= ~region;
        }
        lowest[freeCells] = packed;
    }
    return lowest;
}

// Breadth-first search over (placement, gap region) for one group. Moves of the gap through free
// cells cost nothing, so a state is a placement with the region of free cells the gap is in,
// named by its lowest cell; each move of a group piece into a cell of that region costs one. The
// table keeps, per placement, the cost of its nearest region.
SOLVER_HOT_LOOP bool BuildGroupTable(const PieceGroup& group, const std::vector<uint64_t>& regionLowest,
                                     uint8_t* table, const std::atomic<bool>* cancel) {
    const int size = group.size;
    const uint32_t count = PlacementCount(size);
    std::fill(table, table + count, uint8_t{0xFF});
    std::vector<uint16_t> seen(count, 0);  // bit c: the region whose lowest cell is c was reached
    // A state waiting in a layer: the pieces' cells, four bits each from bit 4 up, and the lowest
    // cell of the gap's region in the low four bits.
    std::vector<uint32_t> layer, next;
    auto pack = [size](const uint8_t* cells, uint32_t lowest) {
        uint32_t entry = lowest;
        for (int i = 0; i < size; ++i) entry |= static_cast<uint32_t>(cells[i]) << (4 + 4 * i);
        return entry;
    };

    std::array<uint8_t, kMaxGroupSize> cells{};
    for (int i = 0; i < size; ++i) cells[i] = group.pieces[i];
    uint32_t occupied = 0;
    for (int i = 0; i < size; ++i) occupied |= 1u << cells[i];
    const uint32_t startLowest = static_cast<uint32_t>(__builtin_ctz(Region(~occupied & 0xFFFF, 1u)));
    const uint32_t start = PlacementIndex(cells.data(), size);
    seen[start] = static_cast<uint16_t>(1u << startLowest);
    table[start] = 0;
    layer.push_back(pack(cells.data(), startLowest));

    for (uint8_t depth = 0; !layer.empty(); ++depth) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return false;
        next.clear();
        // The layer goes in batches: every successor of a batch is worked out and its mark
        // asked for from memory first, then all are marked. The marks are spread over megabytes,
        // so waiting for each in turn would take most of the time.
        constexpr size_t kBatch = 64;
        std::array<uint32_t, kBatch * kMaxGroupSize * 4> successor, successorIndex;
        for (size_t first = 0; first < layer.size(); first += kBatch) {
            if ((first & 0xFFFF) == 0 && cancel && cancel->load(std::memory_order_relaxed)) return false;
            const size_t last = std::min(layer.size(), first + kBatch);
            size_t successors = 0;
            for (size_t at = first; at < last; ++at) {
                const uint32_t entry = layer[at];
                occupied = 0;
                for (int i = 0; i < size; ++i) {
                    cells[i] = static_cast<uint8_t>((entry >> (4 + 4 * i)) & 15);
                    occupied |= 1u << cells[i];
                }
                const uint32_t freeCells = ~occupied & 0xFFFF;
                const uint32_t region = Region(freeCells, 1u << (entry & 15));
                for (int i = 0; i < size; ++i) {
                    const uint8_t from = cells[i];
                    uint32_t targets = Neighbours(1u << from) & region;
                    while (targets) {
                        const uint8_t to = static_cast<uint8_t>(__builtin_ctz(targets));
                        targets &= targets - 1;
                        cells[i] = to;
                        const uint32_t moved = PlacementIndex(cells.data(), size);
                        __builtin_prefetch(&seen[moved], 1);
                        const uint32_t newFree = (freeCells | (1u << from)) & ~(1u << to);
                        const uint32_t lowest = static_cast<uint32_t>((regionLowest[newFree] >> (4 * from)) & 15);
                        successorIndex[successors] = moved;
                        successor[successors++] = pack(cells.data(), lowest);
                    }
                    cells[i] = from;
                }
            }
            for (size_t s = 0; s < successors; ++s) {
                const uint32_t moved = successorIndex[s], bit = 1u << (successor[s] & 15);
                if (!(seen[moved] & bit)) {
                    // A placement's first region reached is its nearest.
                    if (seen[moved] == 0) table[moved] = static_cast<uint8_t>(depth + 1);
                    seen[moved] = static_cast<uint16_t>(seen[moved] | bit);
                    next.push_back(successor[s]);
                }
            }
        }
        layer.swap(next);
    }
    return true;
}

// The file: "KAMORIN-PATTERNS" (16 bytes), a layout block (the groups' sizes and pieces), the
// tables, then a 64-bit checksum of everything before it, little-endian.
constexpr char kMagic[16] = {'K', 'A', 'M', 'O', 'R', 'I', 'N', '-', 'P', 'A', 'T', 'T', 'E', 'R', 'N', 'S'};
constexpr size_t kLayoutBytes = kGroups * (1 + kMaxGroupSize);
constexpr size_t kHeaderBytes = sizeof kMagic + kLayoutBytes;

std::array<uint8_t, kLayoutBytes> Layout() {
    std::array<uint8_t, kLayoutBytes> layout{};
    for (int g = 0; g < kGroups; ++g) {
        layout[g * (1 + kMaxGroupSize)] = static_cast<uint8_t>(kPieceGroups[g].size);
        for (int i = 0; i < kMaxGroupSize; ++i) layout[g * (1 + kMaxGroupSize) + 1 + i] = kPieceGroups[g].pieces[i];
    }
    return layout;
}

size_t TablesBytes() {
    size_t total = 0;
    for (const PieceGroup& group : kPieceGroups) total += PlacementCount(group.size);
    return total;
}

// A 64-bit checksum, eight bytes at a time (any change of a byte changes it with near certainty).
uint64_t Checksum(const uint8_t* data, size_t size) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ull;
    hash ^= hash >> 32;
    return hash;
}

void AllocateTables(PatternTables* out) {
    uint32_t offset = kHeaderBytes;
    for (int g = 0; g < kGroups; ++g) {
        out->offset[g] = offset;
        offset += PlacementCount(kPieceGroups[g].size);
    }
    out->file.assign(offset + 8, 0);
}

}  // namespace

bool BuildPatternTables(PatternTables* out, const std::atomic<bool>* cancel) {
    AllocateTables(out);
    std::memcpy(out->file.data(), kMagic, sizeof kMagic);
    const auto layout = Layout();
    std::memcpy(out->file.data() + sizeof kMagic, layout.data(), layout.size());
    const std::vector<uint64_t> regionLowest = RegionLowestCells();
    for (int g = 0; g < kGroups; ++g) {
        if (!BuildGroupTable(kPieceGroups[g], regionLowest, out->file.data() + out->offset[g], cancel)) {
            out->file.clear();
            out->file.shrink_to_fit();
            return false;
        }
    }
    const size_t end = out->file.size() - 8;
    const uint64_t sum = Checksum(out->file.data(), end);
    for (int i = 0; i < 8; ++i) out->file[end + i] = static_cast<uint8_t>(sum >> (8 * i));
    return true;
}

size_t TableFileSize() { return kHeaderBytes + TablesBytes() + 8; }

const char* TableFileErrorText(TableFileError error) {
    switch (error) {
        case TableFileError::None: return "";
        case TableFileError::WrongSize: return "the table file has the wrong size";
        case TableFileError::Foreign: return "the table file is not one of this program's";
        case TableFileError::Damaged: return "the table file is damaged";
    }
    return "unknown table file error";
}

TableFileError ParsePatternTables(std::vector<uint8_t>&& file, PatternTables* out) {
    out->file.clear();
    const size_t size = file.size();
    if (size != TableFileSize()) return TableFileError::WrongSize;
    const auto layout = Layout();
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0 ||
        std::memcmp(file.data() + sizeof kMagic, layout.data(), layout.size()) != 0)
        return TableFileError::Foreign;
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i) stored |= static_cast<uint64_t>(file[size - 8 + i]) << (8 * i);
    if (Checksum(file.data(), size - 8) != stored) return TableFileError::Damaged;
    uint32_t offset = kHeaderBytes;
    for (int g = 0; g < kGroups; ++g) {
        out->offset[g] = offset;
        offset += PlacementCount(kPieceGroups[g].size);
    }
    out->file = std::move(file);
    return TableFileError::None;
}

}  // namespace solver
