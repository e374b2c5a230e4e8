#include "frontend/tools/token_texts.h"

#include "browser/engine/hii_string.h"
#include "frontend/hii_format.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/pool.h"

std::u16string OwnText(uint16_t token) {
  CHAR16* text = GetHiiString(gEngineHiiHandle, token, nullptr);
  if (text == nullptr) return {};
  std::u16string owned(text);
  FreePoolBuffer(text);
  return owned;
}

void SetOwnText(uint16_t token, const std::u16string& text) {
  FormatHiiString(gEngineHiiHandle, token, u"%s", text.c_str());
}

void RefreshOwnIdText(ITEM_NODE* root, uint32_t own_id) {
  if (root == nullptr) return;
  ITEM_NODE* node = root->own_id == static_cast<int32_t>(own_id)
                        ? root
                        : FindNodeByOwnId(root, static_cast<int32_t>(own_id));
  RaiseUpdateLevel(node, kUpdateValue);
}
