#include "browser/engine/engine_error.h"

#include "browser/engine/post_services.h"
#include "browser/lib/firmware_services.h"
#include "uefi/simple_text.h"

namespace {
constexpr CHAR16 kEngineErrorTitle[] = u" Unrecoverable Error";
constexpr CHAR16 kLineEnd[] = u"\r\n";
}  // namespace

void ShowEngineError(const CHAR16* message) {
  void* box = nullptr;
  const POST_MANAGER_PROTOCOL* post = gPostServices->post_manager;
  if (post != nullptr && post->show_post_info_box != nullptr &&
      !EFI_ERROR(post->show_post_info_box(kEngineErrorTitle, message, kEngineErrorSeconds, &box))) {
    return;
  }
  if (gSystemTable == nullptr || gSystemTable->con_out == nullptr) return;
  gSystemTable->con_out->output_string(gSystemTable->con_out, const_cast<CHAR16*>(message));
  gSystemTable->con_out->output_string(gSystemTable->con_out, const_cast<CHAR16*>(kLineEnd));
}
