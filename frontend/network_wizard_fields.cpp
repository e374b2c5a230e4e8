#include "frontend/network_wizard_fields.h"

#include <cstring>

#include "browser/lib/pool.h"
#include "frontend/node_refresh.h"

CHAR16* gAccountText = nullptr;
CHAR16* gPasswordText = nullptr;
uint16_t gFixedIpFields[kFixedIpFieldCount] = {};

namespace {

CHAR16* TextField(uint32_t code) { return code == kCodeWizardText1 ? gAccountText : gPasswordText; }

bool IsAddressCode(uint32_t code) {
  return code >= kCodeWizardAddressFirst && code < kCodeWizardAddressFirst + kFixedIpFieldCount;
}

// The wizard's text fields keep at most their limit of the committed text.
void StoreWizardText(CHAR16* field, const CHAR16* text) {
  if (field == nullptr || text == nullptr) return;
  UINTN length = 0;
  for (; length < kWizardTextCharacters && text[length] != 0; ++length)
    field[length] = text[length];
  field[length] = 0;
}

// An octet larger than its field allows is stored as the limit.
void StoreWizardOctet(UINTN index, int32_t number) {
  const auto value = static_cast<uint16_t>(number);
  const uint16_t limit = FixedIpFieldLimit(index);
  gFixedIpFields[index] = value > limit ? limit : value;
}

class CWizardFieldsWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD& item, const ItemPayload& payload) override {
    if (IsAddressCode(item.code)) {
      if (const int32_t* number = std::get_if<int32_t>(&payload)) {
        StoreWizardOctet(item.code - kCodeWizardAddressFirst, *number);
      }
      return;
    }
    StoreWizardText(TextField(item.code), PayloadPointer<CHAR16>(payload));
    // The wizard hears of a committed text through the box's row.
    CallRowOnEvent(item, 0);
  }
  bool OnEscape(ITEM_RECORD&) override { return false; }
  void OnTick(ITEM_RECORD&) override {}
  void* TextOf(const ITEM_RECORD& item, uint32_t* size) const override {
    if (IsAddressCode(item.code)) {
      return NumberValue(gFixedIpFields[item.code - kCodeWizardAddressFirst], sizeof(uint16_t),
                         size);
    }
    const CHAR16* text = TextField(item.code);
    return text != nullptr ? CopyText(text, size) : nullptr;
  }
};

CWizardFieldsWindow gWizardFieldsWindow;

}  // namespace

IWindow* WizardFieldsWindow() { return &gWizardFieldsWindow; }

bool AllocateWizardTexts() {
  constexpr UINTN kTextBytes = (kWizardTextCharacters + 1) * sizeof(CHAR16);
  if (gAccountText == nullptr) gAccountText = static_cast<CHAR16*>(AllocZeroedBuffer(kTextBytes));
  if (gPasswordText == nullptr) {
    gPasswordText = static_cast<CHAR16*>(AllocZeroedBuffer(kTextBytes));
  }
  return gAccountText != nullptr && gPasswordText != nullptr;
}
