// Writing cells that came from outside (file and directory names).
#pragma once

#include <string_view>

// Writes each byte as one cell holding that glyph, in the current colours,
// from the cursor to at most the right edge of the window: no byte acts as
// a control (a bell, a line end), and nothing wraps onto the next row. The
// cursor ends behind the last cell written, or on the window's edge.
void WriteCells(std::string_view cells);
