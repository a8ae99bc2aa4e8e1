// The game's own texts for the player.
#include "game/game_text.h"

#include "platform/platform.h"

// The one place where the game's own texts are looked up in the player's language.
const char* GameText(const char* english) { return platform::TranslateText(english); }
