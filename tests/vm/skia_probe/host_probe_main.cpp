// The Skia probe's host twin: draws the same scene with the host build of the libraries into a
// 1024 x 768 N32 bitmap, writes it as a binary PPM, and prints the probe's reports. run_probe.py
// checks its frame as it checks the screen of the virtual machine, and can compare the two.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "tests/vm/skia_probe/probe_scene.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRedShift = 16;
constexpr int kGreenShift = 8;

bool WritePpm(const char* path, const std::vector<uint32_t>& pixels) {
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
  for (const uint32_t pixel : pixels) {
    const uint8_t rgb[] = {static_cast<uint8_t>(pixel >> kRedShift),
                           static_cast<uint8_t>(pixel >> kGreenShift), static_cast<uint8_t>(pixel)};
    fwrite(rgb, 1, sizeof(rgb), file);
  }
  return fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FRAME.ppm\n", argv[0]);
    return 2;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  SkBitmap frame;
  frame.installPixels(SkImageInfo::MakeN32Premul(kWidth, kHeight), pixels.data(),
                      kWidth * sizeof(uint32_t));
  SkCanvas canvas(frame);
  const PROBE_SCENE_RESULT scene = DrawProbeScene(canvas, kWidth, kHeight);
  printf("skia-probe: mode %dx%d\n", kWidth, kHeight);
  if (!scene.face_loaded) printf("skia-probe: face not loaded\n");
  printf("skia-probe: missing glyphs %d\n", scene.missing_glyphs);
  printf("skia-probe: picture %dx%d\n", scene.picture_width, scene.picture_height);
  if (!WritePpm(argv[1], pixels)) {
    fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  printf("skia-probe: drawn on the screen\n");
  return 0;
}
