// The Skia probe's scene: a panel, three lines of Latin, Cyrillic and CJK text from an embedded
// TrueType subset, and a decoded PNG. The firmware probe draws it to the screen and the host twin
// into a file, so the two builds of the libraries can be compared pixel for pixel.
#pragma once

#include "include/core/SkCanvas.h"

struct PROBE_SCENE_RESULT {
  bool face_loaded = false;
  int missing_glyphs = 0;
  int picture_width = 0;  // 0 when the picture did not decode
  int picture_height = 0;
};

PROBE_SCENE_RESULT DrawProbeScene(SkCanvas& canvas, int width, int height);
