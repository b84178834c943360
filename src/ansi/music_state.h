// What the commands of a music text set and its notes use.
#pragma once

struct MusicState {
  double tempo = 30.0;          // whole notes per minute: the tempo number / 4
  int octave = 4;               // 1 to 7
  unsigned length = 0;          // sounding milliseconds of a note without a length of its own
  double articulation = 0.875;  // the part of a note's time that sounds
};

// Every music text starts from T120, O4, L4 and MN: a tune cannot leave a
// changed tempo or octave behind for the next one, so each piece sounds as
// written wherever it stands in a file.
MusicState FreshMusicState();

// trunc(60000 / (n * tempo) * articulation) milliseconds, for n 1 to 64.
unsigned LengthValue(const MusicState& state, int n);

// The frequency of a semitone (0 = C ... 11 = B) in an octave, in whole Hz.
unsigned NoteFrequency(int octave, int semitone);
