#include "browser/text/text_colours.h"

#include "browser/engine/post_services.h"
#include "browser/hooks/hook_runner.h"

namespace {

EFI_STATUS PostColours(POST_COLOUR_REQUEST* request) { return gPostServices->get_colours(request); }

}  // namespace

uint8_t GetTextColour(UINTN output) {
  uint8_t colour = 0;
  if (output == 0 || output > kPostColourCount) return colour;
  POST_COLOUR_REQUEST request = {};
  request.colours[output - 1] = &colour;
  GetColorsHook(HookEntry<PostColours>, &request);
  return colour;
}
