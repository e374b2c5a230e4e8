#include "post/flow/post_services_table.h"
// The built-in colour set of the text-mode screens, which HOOK_GET_COLORS hands out unless a
// board replaces it.

namespace {

constexpr uint8_t kPostColours[kPostColourCount] = {
    0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01, 0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10,
};

}  // namespace

EFI_STATUS GetPostColours(POST_COLOUR_REQUEST* request) {
  if (request == nullptr) return EFI_SUCCESS;
  for (size_t i = 0; i < kPostColourCount; ++i) {
    if (request->colours[i] != nullptr) *request->colours[i] = kPostColours[i];
  }
  return EFI_SUCCESS;
}
