// Kamorin: a 4 x 4 picture sliding puzzle.
#include "game/main_window.h"

int main() { return RunGame(); }
