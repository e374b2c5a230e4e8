// Serves Skia's file port (src/core/SkOSFile.h), through which SkFILEStream and the font host
// reach files, with the graphics streams of the file layer. Skia never learns that a FILE* is one
// of our streams. Files are only read: the driver writes no file through the library.
#include <cstddef>
#include <cstdio>

#include "gui/render/graphics_stream.h"
#include "src/core/SkOSFile.h"

namespace {

GRAPHICS_STREAM* StreamOf(FILE* file) { return reinterpret_cast<GRAPHICS_STREAM*>(file); }

}  // namespace

FILE* sk_fopen(const char path[], SkFILE_Flags flags) {
  uint16_t mode = 0;
  if ((flags & kRead_SkFILE_Flag) != 0) mode |= kGraphicsStreamRead;
  if ((flags & kWrite_SkFILE_Flag) != 0) mode |= kGraphicsStreamWrite;
  return reinterpret_cast<FILE*>(OpenGraphicsStream(path, mode));
}

void sk_fclose(FILE* file) { CloseGraphicsStream(StreamOf(file)); }

size_t sk_fgetsize(FILE* file) { return file != nullptr ? StreamOf(file)->size : 0; }

size_t sk_fwrite(const void* /*buffer*/, size_t /*count*/, FILE* /*file*/) { return 0; }

void sk_fflush(FILE* /*file*/) {}

size_t sk_ftell(FILE* file) { return file != nullptr ? StreamOf(file)->position : 0; }

// Reads `count` bytes at `offset`: all of them, or 0.
size_t sk_qread(FILE* file, void* buffer, size_t count, size_t offset) {
  GRAPHICS_STREAM* stream = StreamOf(file);
  if (stream == nullptr || count > stream->size || offset > stream->size - count) return 0;
  if (EFI_ERROR(SeekGraphicsStream(stream, static_cast<int64_t>(offset), kSeekFromStart))) {
    return 0;
  }
  return ReadGraphicsStream(stream, buffer, static_cast<uint32_t>(count));
}

// A built-in file is already in memory: Skia may use its bytes in place. Volume files are read.
void* sk_fmmap(FILE* file, size_t* length) {
  GRAPHICS_STREAM* stream = StreamOf(file);
  *length = 0;
  if (stream == nullptr || stream->kind != kGraphicsStreamMemory) return nullptr;
  *length = stream->size;
  return const_cast<uint8_t*>(stream->data);
}

// The only mappings are built-in files, which stay.
void sk_fmunmap(const void* /*address*/, size_t /*length*/) {}
