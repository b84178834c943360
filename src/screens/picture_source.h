// The editable sources of the pictures (src/screens/art, described in its
// README) read into rows of cells: one file per picture, the minute numbers
// from a digit font laid over the timer picture, the help pages from one
// page and a file of texts.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "screens/picture_codec.h"

inline constexpr int kPictureCount = 57;
inline constexpr int kSaverLogo = 1;
inline constexpr int kTimerPicture = 5;
inline constexpr int kFirstMinutePicture = 15;
inline constexpr int kLastMinutePicture = 44;
inline constexpr int kFirstHelpPage = 45;
inline constexpr int kLastHelpPage = 57;

// Where each picture sits and how tall it is.
int PictureTopRow(int number);
int PictureRowCount(int number);

// The first columns of the large digits of the timer pictures: the two
// minute digits and the two zeros after the colon.
inline constexpr std::array<int, 2> kMinuteDigitColumns = {19, 30};
inline constexpr std::array<int, 2> kZeroDigitColumns = {46, 57};
inline constexpr int kDigitWidth = 9;
inline constexpr int kDigitHeight = 8;

// Index 0 is unused; 1 to 57 hold the pictures.
using PictureSet = std::array<PictureRows, kPictureCount + 1>;

// Reads every picture from `artDirectory`. Throws std::runtime_error naming
// the file and line of the first fault found.
PictureSet ReadPictureSources(const std::filesystem::path& artDirectory);

// One picture file's text, as ReadPictureSources reads it; `name` is used in
// messages. The rows are numbered from `firstRow`, `rowCount` of them.
PictureRows ParsePictureText(std::string_view text, std::string_view name, int firstRow, int rowCount);
