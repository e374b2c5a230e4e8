// Serves Skia's file port (src/core/SkOSFile.h), through which SkFILEStream and friends reach
// files. The driver gives Skia its data as memory streams, so for now no file opens and every
// other call has nothing to work on.
#include <cstddef>
#include <cstdio>

#include "src/core/SkOSFile.h"

FILE* sk_fopen(const char /*path*/[], SkFILE_Flags /*flags*/) { return nullptr; }

void sk_fclose(FILE* /*file*/) {}

size_t sk_fgetsize(FILE* /*file*/) { return 0; }

size_t sk_fwrite(const void* /*buffer*/, size_t /*count*/, FILE* /*file*/) { return 0; }

void sk_fflush(FILE* /*file*/) {}

size_t sk_ftell(FILE* /*file*/) { return 0; }

size_t sk_qread(FILE* /*file*/, void* /*buffer*/, size_t /*count*/, size_t /*offset*/) { return 0; }

void* sk_fmmap(FILE* /*file*/, size_t* length) {
  *length = 0;
  return nullptr;
}

void sk_fmunmap(const void* /*address*/, size_t /*length*/) {}
