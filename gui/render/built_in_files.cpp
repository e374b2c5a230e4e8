#include "gui/render/built_in_files.h"

#include <cstring>
#include <iterator>

// Made by the build from a Debian face (see gui/CMakeLists.txt).
extern const uint8_t kBuiltInFont[];
extern const size_t kBuiltInFontSize;

const BUILT_IN_FILE* FindBuiltInFile(const char* name) {
  static const BUILT_IN_FILE kFiles[] = {
      {kBuiltInFontName, kBuiltInFont, kBuiltInFontSize},
  };
  if (name == nullptr) return nullptr;
  for (const BUILT_IN_FILE& file : kFiles) {
    if (std::strcmp(file.name, name) == 0) return &file;
  }
  return nullptr;
}
