// One art file made into a picture: the interpreter runs headless over the
// file (no host, no delay, tunes read and skipped) and the final screen, or
// with `tall` the whole canvas that scrolled through it, is painted with
// the VGA fonts into a PNG.
#pragma once

#include <string>

#include "export/png_writer.h"
#include "platform/fonts/cell_painter.h"
#include "platform/fonts/vga_font.h"
#include "platform/text/screen_model.h"

struct PictureFonts {
  CellFont font16;  // 25 rows
  CellFont font8;   // 43 and 50 rows
};

struct PictureRequest {
  std::string input;
  int mode = 3;  // the display's text mode: 3, 259 or 1
  bool tall = false;
  // The columns of the canvas an ANSI file is drawn on in an 80-column
  // mode: 1 to kMostColumns, or 0 for the width its description record
  // gives. The 40-column modes and captures are the PC's screen.
  int columns = 0;
};

// A tall picture ends after this many rows of cells.
inline constexpr int kMostPictureRows = 10000;
// The PC's screen is 640 pixels across in every mode: 80 cells of 8, or 40
// of 16. A wider canvas is 8 pixels a column.
inline constexpr int kPictureWidth = 640;

struct PictureResult {
  bool drawn = false;
  std::string reason;     // why not, when not drawn
  bool cutShort = false;  // a tall canvas longer than kMostPictureRows
  int rows = 0;           // rows of cells in the picture
  int columns = 80;       // columns of the canvas (of 8 pixels each)
  // The record asks for more columns than a canvas has: the picture is
  // kMostColumns wide and its art cut there.
  bool narrowed = false;
  // Bright backgrounds when the file's description record asks for iCE
  // colours; blink (drawn in its visible phase) otherwise, and always for
  // a capture, which has no record.
  BlinkBit blinkBit = BlinkBit::Blink;
};

// Draws the file named in the request into `fd`, an empty regular file. A
// name ending in ".cap" is a capture, put on the screen as the capture
// viewer puts it; an ANSI file is read as the display reads it, to where
// its description record begins. Uses the console's screen, which it leaves as the picture.
PictureResult DrawPicture(const PictureRequest& request, const PictureFonts& fonts, PngWriter& png, int fd);

// The palette of a picture in `mode`: the VGA's sixteen colours, or their
// greys in the monochrome modes.
Palette16 PaletteFor(const TextMode& mode);
