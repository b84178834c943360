#include "screens/draw_screen.h"

// The pictures are not in yet; until they are, drawing one leaves the
// screen as it was.
void DrawScreen(int number) {
  (void)number;
}
