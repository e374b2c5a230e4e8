// A redraw of the screen that takes no input: what a window shows while the flash is written.
// A modal pass would read keys and the pointer, and an Exit clicked in mid-write could reset a
// half-written flash.
#pragma once

// Applies the pending updates of the shown tree, then lays out, renders and paints.
void RedrawScreenOnly();
