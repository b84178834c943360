// A short message about a file that could not be used, shown the way the
// program shows its other messages: a small box for a fixed pause. The
// cells under the box are put back afterwards, so a picture that is being
// drawn goes on undisturbed.
#pragma once

#include <chrono>
#include <string_view>

inline constexpr std::chrono::milliseconds kFileMessageTime{1500};

// Shows `text` in a white-on-red box in the middle of the screen for
// kFileMessageTime. The box is as wide as its text needs, up to the width
// of the screen; a text that does not fit even then ends in "...". Every
// byte is shown as its CP437 glyph, control bytes included.
void ShowFileMessage(std::string_view text);

// "<action> <name>: <reason>", e.g. "Cannot open MYFILE.ANS: Permission
// denied"; `path` is shown by its last component, `error` is an errno value
// or kNotRegularFile (platform/machine/open_for_reading.h). A name too long for the
// box gives up its middle to "...", so that the reason stays whole; a
// reason that cannot stay whole even so ends in "..." instead, and the name
// keeps up to 12 cells.
// The text is host text (UTF-8 or any bytes) and is shown as the file lists
// show names: a character without a CP437 glyph, or a byte that is no part
// of UTF-8, as an inverted question mark.
void ShowFileError(std::string_view action, std::string_view path, int error);
// The same with the reason in words: "Cannot play SONG.MOD: libopenmpt.so.0: ...".
void ShowFileError(std::string_view action, std::string_view path, std::string_view reason);
