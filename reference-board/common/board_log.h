// The board's trace: lines on the debug port, which the virtual machine writes to a file. The
// tests read it to see how far the board and the product came.
#pragma once

// Writes one line, formatted as printf does, followed by a line feed.
void BoardLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
