#include "frontend/tools/token_texts.h"

#include "browser/engine/hii_string.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/pool.h"
#include "frontend/hii_format.h"
#include "frontend/string_tokens.h"

std::u16string OwnText(uint16_t token) {
  CHAR16* text = GetHiiString(gEngineHiiHandle, token, nullptr);
  if (text == nullptr) return {};
  std::u16string owned(text);
  FreePoolBuffer(text);
  return owned;
}

std::u16string NotAvailableText() {
  std::u16string text = OwnText(kStrNotAvailable);
  return text.empty() ? u"N/A" : text;
}

void SetOwnText(uint16_t token, const std::u16string& text) {
  FormatHiiString(gEngineHiiHandle, token, u"%s", text.c_str());
}

std::u16string AsciiText(const char* text) {
  std::u16string wide;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
  }
  return wide;
}

void RefreshOwnIdText(ITEM_NODE* root, uint32_t own_id) {
  if (root == nullptr) return;
  ITEM_NODE* node = root->own_id == static_cast<int32_t>(own_id)
                        ? root
                        : FindNodeByOwnId(root, static_cast<int32_t>(own_id));
  RaiseUpdateLevel(node, kUpdateValue);
}
