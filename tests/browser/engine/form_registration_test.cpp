// The form-set registration on the fake firmware: the engine starts with its built setup data,
// drivers register package lists with forms, and setup entry and the notifications of the HII
// database turn them into pages; "DynamicPageCount" counts the drivers' form sets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "browser/engine/form_tables.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/package_notifications.h"
#include "browser/engine/setup_data.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/variables.h"
#include "uefi/ifr_builder.h"

namespace {

constexpr EFI_GUID kFirstFormSet = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kSecondFormSet = {0x11111112, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kOtherClass = {0x99999999, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kListGuid = {0x55555555, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_FORM_ID kForm = 1;
constexpr EFI_STRING_ID kTitle = 2;
constexpr EFI_STRING_ID kHelp = 3;
constexpr size_t kOpcodeLengthOffset = 1;

std::vector<uint8_t> OneFormPackage(const EFI_GUID& formset,
                                    std::initializer_list<EFI_GUID> classes = {
                                        EFI_HII_PLATFORM_SETUP_FORMSET_GUID}) {
  IfrPackageBuilder b;
  b.FormSet(formset, kTitle, kHelp, classes);
  b.Form(kForm, kTitle).Subtitle(kTitle).End();
  b.End();
  return b.Build();
}

// A form set whose subtitle claims a length of 0.
std::vector<uint8_t> ZeroLengthOpcodePackage() {
  IfrPackageBuilder b;
  b.FormSet(kSecondFormSet, kTitle, kHelp);
  b.Form(kForm, kTitle);
  const size_t subtitle = b.Position();
  b.Subtitle(kTitle).End();
  b.End();
  std::vector<uint8_t> package = b.Build();
  package[subtitle + kOpcodeLengthOffset] &= 0x80;  // keep the scope bit, drop the length
  return package;
}

class FormRegistration : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GivenBuiltDriverFile();
    ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  }

  EFI_HII_HANDLE AddForms(const std::vector<uint8_t>& forms) {
    STRING_PACKAGE strings;
    strings.language = "en-US";
    strings.strings = {{kTitle, u"Driver"}, {kHelp, u"Help"}};
    const std::vector<uint8_t> list =
        BuildPackageList(kListGuid, {BuildStringPackage(strings), forms});
    EFI_HII_HANDLE handle = nullptr;
    EXPECT_EQ(gHiiDatabase->new_package_list(
                  gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                  nullptr, &handle),
              EFI_SUCCESS);
    return handle;
  }

  uint64_t DynamicPageCount() {
    const FakeVariableStore::VARIABLE* count =
        firmware().variables().Find(u"DynamicPageCount", kDynamicPageCountGuid);
    if (count == nullptr) return ~0ull;
    EXPECT_EQ(count->data.size(), sizeof(uint64_t));
    uint64_t value = 0;
    std::memcpy(&value, count->data.data(), std::min(sizeof(value), count->data.size()));
    return value;
  }

  static UINTN PagesOf(EFI_HII_HANDLE handle) {
    UINTN pages = 0;
    for (UINTN i = 0; i < gSetupTables.page_list->count; ++i) {
      PAGE_RECORD* page = nullptr;
      if (!EFI_ERROR(GetPageRecord(i, &page)) &&
          page->hii_handle == reinterpret_cast<uint64_t>(handle)) {
        ++pages;
      }
    }
    return pages;
  }
};

TEST_F(FormRegistration, OnlyDriversFormSetsOfThePlatformClassGivePagesAndCount) {
  const EFI_HII_HANDLE driver = AddForms(OneFormPackage(kFirstFormSet));
  const EFI_HII_HANDLE other_class = AddForms(OneFormPackage(kOtherClass, {kOtherClass}));
  const EFI_HII_HANDLE malformed = AddForms(ZeroLengthOpcodePackage());

  ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
  EXPECT_EQ(PagesOf(driver), 1u);
  EXPECT_EQ(PagesOf(other_class), 0u);
  EXPECT_EQ(PagesOf(malformed), 0u);
  EXPECT_EQ(DynamicPageCount(), 1u);
}

TEST_F(FormRegistration, AFormSetAddedDuringSetupComesAndGoesWithTheCount) {
  AddForms(OneFormPackage(kFirstFormSet));
  ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
  ASSERT_EQ(DynamicPageCount(), 1u);

  const EFI_HII_HANDLE added = AddForms(OneFormPackage(kSecondFormSet));
  EXPECT_EQ(PagesOf(added), 0u) << "pages appear only when the loop applies the notification";
  ASSERT_TRUE(PackageNotificationsPending());
  ProcessPackageNotifications();
  EXPECT_EQ(PagesOf(added), 1u);
  EXPECT_EQ(DynamicPageCount(), 2u);

  ASSERT_EQ(gHiiDatabase->remove_package_list(gHiiDatabase, added), EFI_SUCCESS);
  ProcessPackageNotifications();
  EXPECT_EQ(PagesOf(added), 0u);
  EXPECT_EQ(DynamicPageCount(), 1u);
}

}  // namespace
