// The board rules: the shuffle's random numbers, the shuffle, the solved test and finding the gap
// next to a cell. Each takes the board it works on; the game's shuffle and solved test are thin
// forms of them over gGame.
#pragma once

#include <cstdint>

#include "game/game_state.h"

// The shuffle's 32-bit linear congruential generator.
struct RandomState {
    uint32_t state;
};
void SeedRandom(RandomState* random, uint32_t seed);
// The next value, 0..32767.
int32_t NextRandom(RandomState* random);

constexpr int32_t kShuffleSteps = 500;

// Shuffles `board` by 500 random steps of the gap, which starts at `gap`, drawing from a
// generator seeded with `seed`. A gap off the board leaves the board as it is.
void ShuffleBoard(Board* board, CellPosition gap, uint32_t seed);
// The game's shuffle: gGame.board from gGame.blankHome, seeded with the current time in seconds.
void ShuffleBoard();

// 1 when every piece of `board` is home and the gap (if any) is at `blankHome`, else 0.
int32_t IsSolved(const Board& board, CellPosition blankHome);
// The game's solved test, on gGame.board and gGame.blankHome.
int32_t IsSolved();

// The direction from cell (column, row) to the gap among its neighbours, tested left, right,
// up, down. False when no neighbour on the board is the gap.
bool FindGapNeighbour(const Board& board, int32_t column, int32_t row, int32_t* dx, int32_t* dy);

// Every cell home, the cell at blankHome the gap.
void SetSolvedWithGap(Board* board, CellPosition blankHome);
