#include "browser/variables/confirmation.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/lib/pool.h"

namespace {
constexpr uint8_t kYesNoBox = 3;
constexpr uint8_t kFirstButton = 0;
}  // namespace

bool Confirm(const CONFIRMATION& question) {
  const PoolPtr<CHAR16> title(GetHiiString(gEngineHiiHandle, question.title_token, nullptr));
  const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, question.text_token, nullptr));
  const POST_MANAGER_PROTOCOL* post = gPostServices->post_manager;
  if (title == nullptr || text == nullptr || post == nullptr ||
      post->show_post_message_box == nullptr) {
    return false;
  }
  uint8_t chosen = 0xFF;
  const EFI_STATUS status =
      post->show_post_message_box(title.get(), text.get(), kYesNoBox, &chosen);
  return !EFI_ERROR(status) && chosen == kFirstButton;
}
