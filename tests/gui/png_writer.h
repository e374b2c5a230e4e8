// Writes a screen to a PNG file, so a failing test can leave a picture of what it saw. The image
// data is stored uncompressed (the driver's zlib has only the inflater); checksums come from zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `pixels` are 0x00RRGGBB words, row after row. Returns false when the file cannot be written.
bool WritePng(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint32_t>& pixels);
