// Placeholder until the music interpreter lands: tunes are skipped.
#include "ansi/play_music.h"

void PlayMusic(std::string_view) {}
