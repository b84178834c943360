// Build-time tool: reads the picture sources and writes a C++ file that
// holds the 57 encoded pictures and their table.
//
//   picture_encoder ART_DIRECTORY OUTPUT.cpp

#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "screens/picture_codec.h"
#include "screens/picture_source.h"

namespace {

// The cast makes each byte print as a number; a bare uint8_t would go out as a character. Rows
// break before bytes 0, 20, 40 and so on, and the comma after the last byte is legal in an
// initializer.
void WriteBytes(std::ostream& out, int number, const std::vector<std::uint8_t>& bytes) {
  out << "constexpr std::uint8_t kPicture" << number << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: picture_encoder ART_DIRECTORY OUTPUT.cpp\n";
    return 2;
  }
  try {
    const PictureSet pictures = ReadPictureSources(argv[1]);
    // The whole text is built in memory, so an exception while encoding reaches the catch before
    // the output file is opened and truncated.
    std::ostringstream out;
    out << "// Made by tools/picture_encoder from src/screens/art; edit those files, not this one.\n"
        << "#include \"screens/screen_images.h\"\n\nnamespace {\n\n";
    std::size_t total = 0;
    for (int n = 1; n <= kPictureCount; ++n) {
      // The choice of encoder must match the ImageEncoding name written in the table loop below,
      // which repeats this kSaverLogo test.
      const auto bytes = n == kSaverLogo ? EncodeRaw(pictures[n]) : EncodeCrunched(pictures[n]);
      total += bytes.size();
      WriteBytes(out, n, bytes);
    }
    out << "\nconstexpr ScreenImage kImages[" << kPictureCount << "] = {\n";
    // Rows go out in ascending number order because the generated FindScreenImage indexes by
    // position: picture 1 is kImages[0].
    for (int n = 1; n <= kPictureCount; ++n) {
      out << "    {" << n << ", ImageEncoding::" << (n == kSaverLogo ? "RawImage" : "CrunchedImage") << ", "
          << PictureRowCount(n) << ", " << PictureTopRow(n) << ", kPicture" << n << "},\n";
    }
    out << "};\n\n}  // namespace\n\n"
        << "const ScreenImage* FindScreenImage(int number) {\n"
        << "  if (number < 1 || number > " << kPictureCount << ") return nullptr;\n"
        << "  return &kImages[number - 1];\n}\n";
    // Binary mode keeps line ends as plain \n on Windows too.
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file) {
      std::cerr << argv[2] << ": cannot be written\n";
      return 1;
    }
    std::cout << "picture_encoder: " << kPictureCount << " pictures, " << total << " bytes\n";
  } catch (const std::exception& e) {
    std::cerr << "picture_encoder: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
