/*
 * Draws a stored picture straight into the video cells, choosing the decoder by the image's
 * encoding. Raw images share one moving top row, which shifts by a row at each drawing; crunched
 * ones stay at their own row.
 */
#include "screens/draw_screen.h"

#include <span>

#include "platform/machine/console.h"
#include "screens/picture_codec.h"
#include "screens/screen_images.h"

namespace {

constexpr int kLogoFirstTop = 6;
constexpr int kLogoLowestTop = 12;  // rows 12-25, the last that fit
constexpr int kLogoHighestTop = 1;

int gLogoTop = kLogoFirstTop;
int gLogoStep = 0;  // 0 until the first drawing, then +1 or -1

void MoveLogo() {
  if (gLogoStep == 0) {
    gLogoStep = 1;
    return;
  }
  // The step turns before it would leave the range: from 12 going down, the next top is 11.
  if (gLogoTop + gLogoStep > kLogoLowestTop || gLogoTop + gLogoStep < kLogoHighestTop) gLogoStep = -gLogoStep;
  gLogoTop += gLogoStep;
}

}  // namespace

void DrawScreen(int number) {
  const ScreenImage* image = FindScreenImage(number);
  // An unknown number leaves both screen and logo position alone.
  if (image == nullptr) return;
  const std::span<std::uint8_t> cells(VideoCells(), 2 * kColourMemoryCells);
  if (image->encoding == ImageEncoding::RawImage) {
    MoveLogo();
    DecodeRaw(image->bytes, gLogoTop, cells);
  } else {
    DecodeCrunched(image->bytes, image->rows, image->topRow, cells);
  }
}

int SaverLogoTopRow() {
  return gLogoTop;
}

void ResetSaverLogo() {
  gLogoTop = kLogoFirstTop;
  gLogoStep = 0;
}
