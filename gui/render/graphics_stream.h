// The streams through which the graphics library and its font host read files. A name that
// begins with "file://" (any case) is a path on the file system volumes, looked for first on the
// volume the driver was loaded from, then on the one it names ("fs1:\..."), then on every other;
// any other name is a built-in file. Reads are whole or nothing.
#pragma once

#include <cstdint>

#include "gui/render/volume_file.h"
#include "uefi/base.h"

enum GraphicsStreamKind : uint32_t {
  kGraphicsStreamMemory = 0,
  kGraphicsStreamFile = 1,
};

// Mode bits of OpenGraphicsStream.
inline constexpr uint16_t kGraphicsStreamRead = 1;
inline constexpr uint16_t kGraphicsStreamWrite = 2;

// Longest path after "file://" that is looked for.
inline constexpr size_t kMaxVolumePathLength = 506;

struct GRAPHICS_STREAM {
  const uint8_t* data;  // a memory stream's bytes
  uint32_t position;
  uint16_t mode;
  uint32_t size;
  uint32_t kind;
  VOLUME_FILE* volume_file;  // a file stream's file, owned
};

GRAPHICS_STREAM* OpenGraphicsStream(const char* name, uint16_t mode);
GRAPHICS_STREAM* OpenGraphicsStreamForRead(const char* name);
// `count` bytes, or 0 when they cannot all be read; the position moves only on success.
uint32_t ReadGraphicsStream(GRAPHICS_STREAM* stream, void* buffer, uint32_t count);
EFI_STATUS SeekGraphicsStream(GRAPHICS_STREAM* stream, int64_t offset, uint32_t mode);
void CloseGraphicsStream(GRAPHICS_STREAM* stream);
