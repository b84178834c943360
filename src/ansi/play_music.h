// ANSI music: a tune text played note by note on the speaker.
#pragma once

#include <string_view>

// Plays the text and returns when its last note and silence are over, or
// as soon as an Esc waits in the key buffer (the speaker off, the Esc left
// there). Only the first 255 characters count, as a music text holds no more.
void PlayMusic(std::string_view text);
