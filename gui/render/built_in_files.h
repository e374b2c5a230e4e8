// The files compiled into the driver, found by the file layer under their names: one row, the
// TrueType face that text falls back to when the front end has loaded no font.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kBuiltInFontName[] = "DroidSans.ttf";

struct BUILT_IN_FILE {
  const char* name;
  const uint8_t* data;
  size_t size;
};

// The row whose name equals `name` exactly (case counts), or null.
const BUILT_IN_FILE* FindBuiltInFile(const char* name);
