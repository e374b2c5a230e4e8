// The setup service as another driver calls it: a variable found by name is the engine's cached
// buffer itself, and nothing once the cache is gone; the board's platform type is its low four
// bits, or 0 when the board has no such protocol.
#include "frontend/service/setup_service.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string_view>

#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/variables/setup_value.h"
#include "tests/browser/support/forms_fixture.h"
#include "uefi/ifr_builder.h"
#include "uefi/platform_type.h"

namespace {

constexpr EFI_VARSTORE_ID kStore = 5;

class SetupService : public FormsFixture {
 protected:
  void ParseStore() {
    IfrPackageBuilder b;
    b.FormSet(kFormSetGuid, 10, 11).VarStore(kStoreGuid, kStore, 16, "Cfg");
    b.Form(1, 10);
    b.Checkbox({.prompt = 10, .id = 1, .var_store_id = kStore, .var_store_info = 3}).End();
    b.End();
    b.End();
    Parse(b.Build());
  }

  static UINTN StoreSlot() {
    for (UINTN slot = 0; slot < VariableCount(); ++slot) {
      const VARIABLE_RECORD* record = GetVariableRecord(slot);
      if (record != nullptr && std::u16string_view(record->name) == u"Cfg") return slot;
    }
    return 0;
  }
};

TEST_F(SetupService, AVariableFoundByNameIsTheCachedBuffer) {
  store_[3] = 1;
  ParseStore();
  void* buffer = nullptr;
  UINTN size = 0;
  // The fixture's cache fills on first read, as the engine's does at setup entry.
  uint8_t probe = 0;
  GetSetupValue(StoreSlot(), 3, 1, &probe, false);
  ASSERT_EQ(probe, 1);
  ASSERT_EQ(gSetupServiceInterface.find_variable_by_name(u"Cfg", &kStoreGuid, &buffer, &size),
            EFI_SUCCESS);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(size, 16u);
  static_cast<uint8_t*>(buffer)[3] = 0;
  GetSetupValue(StoreSlot(), 3, 1, &probe, false);
  EXPECT_EQ(probe, 0);  // a write through the pointer is a write of the cache

  const EFI_GUID other = {};
  EXPECT_EQ(gSetupServiceInterface.find_variable_by_name(u"Cfg", &other, &buffer, &size),
            EFI_NOT_FOUND);
  EXPECT_EQ(gSetupServiceInterface.find_variable_by_name(u"Cf", &kStoreGuid, &buffer, &size),
            EFI_NOT_FOUND);
}

TEST_F(SetupService, OutsideARunNoVariableIsFound) {
  ParseStore();
  gVariableCache = nullptr;
  void* buffer = nullptr;
  UINTN size = 0;
  EXPECT_EQ(gSetupServiceInterface.find_variable_by_name(u"Cfg", &kStoreGuid, &buffer, &size),
            EFI_NOT_FOUND);
  EXPECT_EQ(gSetupServiceInterface.load_setup_defaults(), EFI_NOT_READY);
}

TEST_F(SetupService, ThePlatformTypeIsItsLowFourBitsAndZeroWithoutTheProtocol) {
  uint8_t type = 0xAA;
  EXPECT_EQ(QueryPlatformType(&type), EFI_NOT_FOUND);
  EXPECT_EQ(type, 0);

  static uint32_t asked = 0;
  PLATFORM_TYPE_PROTOCOL platform = {
      nullptr, [](const PLATFORM_TYPE_PROTOCOL*, uint32_t selector, uint8_t* value) EFIAPI {
        asked = selector;
        *value = 0x5C;
        return EFI_SUCCESS;
      }};
  firmware().protocols().InstallPlatformProtocol(nullptr, kPlatformTypeProtocolGuid, &platform);
  EXPECT_EQ(QueryPlatformType(&type), EFI_SUCCESS);
  EXPECT_EQ(type, 0x0C);
  EXPECT_EQ(asked, kPlatformTypeSelector);
  EXPECT_EQ(QueryPlatformType(nullptr), EFI_SUCCESS);
}

}  // namespace
