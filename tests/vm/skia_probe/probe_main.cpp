// A UEFI application that proves the firmware build of the libraries and of the image: it starts
// the run time, finds the package list the loader took from its "HII" resource, draws the probe's
// scene with Skia into an N32 bitmap and copies it to the screen. It reports on the debug port
// (0xE9) what run_probe.py checks: that static constructors ran, the package list, the mode, any
// character the face lacks, the picture, and the end of drawing. Then it waits, so that the screen
// can be captured.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "platform/hardware.h"
#include "tests/vm/probe_support/probe_harness.h"
#include "tests/vm/skia_probe/probe_scene.h"
#include "uefi/graphics_output.h"
#include "uefi/hii_package.h"
#include "uefi/system_table.h"

const char kProbeName[] = "skia-probe";

namespace {

constexpr int kWaitSteps = 1200;  // two minutes: the launcher captures the screen long before
// The heap's cost for the framework's pattern: a row's layer (777 x 72 pixels) made and dropped
// over and over, through the pool directly and through malloc.
constexpr size_t kRowLayerBytes = size_t{777} * 72 * 4;
constexpr int kLayerCycles = 32;
constexpr UINTN kCalibrationMicroseconds = 1000;

// A static object whose constructor only RunLibraryConstructors can have run: the volatile read
// keeps the compiler from initialising it at build time.
volatile bool gConstructionSource = true;
struct CONSTRUCTION_MARK {
  CONSTRUCTION_MARK() : constructed(gConstructionSource) {}
  bool constructed = false;
};
CONSTRUCTION_MARK gConstructionMark;

// The run time's own duties, each as a caller sees them; returns the first that fails, or null.
const char* FirstRuntimeFault() {
  constexpr size_t kBlockSize = 100;
  constexpr size_t kGrownSize = 5000;
  constexpr size_t kWideAlignment = 64;
  constexpr int kEntries = 200;

  auto* block = static_cast<uint8_t*>(malloc(kBlockSize));
  if (block == nullptr || reinterpret_cast<uintptr_t>(block) % alignof(max_align_t) != 0) {
    return "malloc alignment";
  }
  for (size_t i = 0; i < kBlockSize; ++i) block[i] = static_cast<uint8_t>(i);
  block = static_cast<uint8_t*>(realloc(block, kGrownSize));
  for (size_t i = 0; i < kBlockSize; ++i) {
    if (block == nullptr || block[i] != static_cast<uint8_t>(i)) return "realloc contents";
  }
  free(block);
  auto* zeroed = static_cast<uint8_t*>(calloc(kGrownSize, 1));
  for (size_t i = 0; i < kGrownSize; ++i) {
    if (zeroed == nullptr || zeroed[i] != 0) return "calloc zeroing";
  }
  free(zeroed);

  struct alignas(kWideAlignment) WIDE_RECORD {
    uint8_t bytes[kWideAlignment];
  };
  auto wide = std::make_unique<WIDE_RECORD>();
  if (reinterpret_cast<uintptr_t>(wide.get()) % kWideAlignment != 0) return "aligned new";

  std::weak_ptr<int> watcher;
  {
    auto shared = std::make_shared<int>(kEntries);
    watcher = shared;
    if (auto locked = watcher.lock(); locked == nullptr || *locked != kEntries) return "weak lock";
  }
  if (!watcher.expired() || watcher.lock() != nullptr) return "weak expiry";

  std::unordered_map<int, std::string> names;
  for (int i = 0; i < kEntries; ++i) names[i] = std::string(static_cast<size_t>(i % 7), 'x');
  if (names.size() != kEntries || names[kEntries - 1].size() != (kEntries - 1) % 7) {
    return "unordered_map";
  }
  char formatted[32];
  snprintf(formatted, sizeof(formatted), "%.2f|%5d|%s", 2.5, -42, "ok");
  if (strcmp(formatted, "2.50|  -42|ok") != 0) return "snprintf";
  return nullptr;
}

void ReportPackageList(EFI_BOOT_SERVICES* boot_services, EFI_HANDLE image) {
  void* interface = nullptr;
  if (EFI_ERROR(boot_services->handle_protocol(image, &kHiiPackageListProtocolGuid, &interface))) {
    Report("no package list");
    return;
  }
  const auto* list = static_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(interface);
  Report("package list %08x length %u", list->package_list_guid.data1, list->package_length);
}

// Microseconds per make-and-drop of a row's layer, through the pool and through the heap.
void ReportLayerChurn(EFI_BOOT_SERVICES* boot_services) {
  const uint64_t calibration_start = ReadTimeStampCounter();
  boot_services->stall(kCalibrationMicroseconds);
  const uint64_t ticks_per_microsecond =
      (ReadTimeStampCounter() - calibration_start) / kCalibrationMicroseconds;
  if (ticks_per_microsecond == 0) return;
  uint64_t start = ReadTimeStampCounter();
  for (int i = 0; i < kLayerCycles; ++i) {
    void* block = nullptr;
    if (EFI_ERROR(boot_services->allocate_pool(EfiBootServicesData, kRowLayerBytes, &block))) break;
    memset(block, 0, kRowLayerBytes);
    boot_services->free_pool(block);
  }
  const uint64_t pool_ticks = ReadTimeStampCounter() - start;
  start = ReadTimeStampCounter();
  for (int i = 0; i < kLayerCycles; ++i) {
    void* block = malloc(kRowLayerBytes);
    if (block == nullptr) break;
    memset(block, 0, kRowLayerBytes);
    // Seen from outside, so that the compiler keeps the block, its clear and its free.
    __asm__ volatile("" : : "r"(block) : "memory");
    free(block);
  }
  const uint64_t heap_ticks = ReadTimeStampCounter() - start;
  Report("layer churn: pool %u us, heap %u us a row layer",
         static_cast<unsigned>(pool_ticks / ticks_per_microsecond / kLayerCycles),
         static_cast<unsigned>(heap_ticks / ticks_per_microsecond / kLayerCycles));
}

EFI_STATUS Run(EFI_BOOT_SERVICES* boot_services, EFI_HANDLE image) {
  Report("constructors %s", gConstructionMark.constructed ? "ran" : "did not run");
  const char* fault = FirstRuntimeFault();
  Report("runtime %s", fault == nullptr ? "ok" : fault);
  ReportPackageList(boot_services, image);
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  EFI_STATUS status = boot_services->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr,
                                                     reinterpret_cast<void**>(&gop));
  if (EFI_ERROR(status)) {
    Report("no graphics output");
    return status;
  }
  const int width = static_cast<int>(gop->mode->info->horizontal_resolution);
  const int height = static_cast<int>(gop->mode->info->vertical_resolution);
  Report("mode %dx%d", width, height);

  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  SkBitmap screen;
  screen.installPixels(SkImageInfo::MakeN32Premul(width, height), pixels.data(),
                       static_cast<size_t>(width) * sizeof(uint32_t));
  SkCanvas canvas(screen);
  const PROBE_SCENE_RESULT scene = DrawProbeScene(canvas, width, height);
  if (!scene.face_loaded) Report("face not loaded");
  Report("missing glyphs %d", scene.missing_glyphs);
  Report("picture %dx%d", scene.picture_width, scene.picture_height);

  // Timed before the screen is captured: a capture stalls the machine.
  ReportLayerChurn(boot_services);
  status = gop->blt(gop, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels.data()),
                    EfiBltBufferToVideo, 0, 0, 0, 0, width, height, 0);
  Report("drawn %s", EFI_ERROR(status) ? "with a failed Blt" : "on the screen");
  return status;
}

}  // namespace

extern "C" EFIAPI EFI_STATUS efi_main(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
  StartProbe(system_table);
  const EFI_STATUS status = Run(system_table->boot_services, image);
  EndProbe(kWaitSteps);
  return status;
}
