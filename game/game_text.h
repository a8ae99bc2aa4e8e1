// The game's own texts for the player (the window title's additions, its error-stream lines).
#pragma once

// The text to show for the English `english`, a whole string literal (a printf format keeps its
// placeholders inside it): UTF-8 in the player's language. Returns a text that lives as long as
// the program.
const char* GameText(const char* english);
