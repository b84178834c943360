// ANSI music: a tune text played note by note on the speaker.
#pragma once

#include <string_view>

// Plays the text and returns when its last note and silence are over.
void PlayMusic(std::string_view text);
