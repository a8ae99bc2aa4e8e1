// The program's one game state.
#include "game/game_state.h"

constinit GameState gGame = InitialGameState();
