// The form-set registration on the fake firmware: the engine starts with its built setup data,
// drivers register package lists with forms, and setup entry and the notifications of the HII
// database turn them into pages; "DynamicPageCount" counts the drivers' form sets.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "browser/engine/form_tables.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/ifr_parse.h"
#include "browser/engine/package_notifications.h"
#include "browser/engine/refresh_events.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/variables.h"
#include "uefi/board_contract.h"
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

// Two forms: the first refers to the second, which holds a checkbox, or, after the driver's
// update, a one-of in its place (same count of controls) or a one-of and a checkbox.
enum class SecondForm { kCheckbox, kOneOf, kOneOfAndCheckbox };
constexpr EFI_FORM_ID kSecondForm = 2;
constexpr EFI_QUESTION_ID kRefQuestion = 0x10;
constexpr EFI_QUESTION_ID kCheckboxQuestion = 0x11;
constexpr EFI_QUESTION_ID kOneOfQuestion = 0x12;

std::vector<uint8_t> TwoFormPackage(SecondForm second) {
  IfrPackageBuilder b;
  b.FormSet(kFirstFormSet, kTitle, kHelp);
  b.Form(kForm, kTitle).Ref({.prompt = kTitle, .id = kRefQuestion}, kSecondForm).End();
  b.Form(kSecondForm, kTitle);
  if (second != SecondForm::kCheckbox) {
    b.OneOf({.prompt = kTitle, .id = kOneOfQuestion, .var_store_info = 1}, EFI_IFR_NUMERIC_SIZE_1)
        .Option(kTitle, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .End();
  }
  if (second != SecondForm::kOneOf) {
    b.Checkbox({.prompt = kTitle, .id = kCheckboxQuestion, .var_store_info = 2}).End();
  }
  b.End();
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

  // The driver replaces its forms package, as it does from a callback: the database reports the
  // old package removed and the new one added.
  void UpdateForms(EFI_HII_HANDLE handle, const std::vector<uint8_t>& forms) {
    const std::vector<uint8_t> list = BuildPackageList(kListGuid, {forms});
    ASSERT_EQ(gHiiDatabase->update_package_list(
                  gHiiDatabase, handle,
                  reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data())),
              EFI_SUCCESS);
  }

  static PAGE_RECORD* PageOfForm(EFI_HII_HANDLE handle, EFI_FORM_ID form, UINTN* index) {
    for (UINTN i = 1; i < gSetupTables.page_list->count; ++i) {
      PAGE_RECORD* page = nullptr;
      if (!EFI_ERROR(GetPageRecord(i, &page)) &&
          page->hii_handle == reinterpret_cast<uint64_t>(handle) && page->form_id == form) {
        *index = i;
        return page;
      }
    }
    return nullptr;
  }

  static std::vector<EFI_QUESTION_ID> QuestionsOf(PAGE_RECORD* page) {
    std::vector<EFI_QUESTION_ID> questions;
    for (UINTN i = 0; i < page->control_count; ++i) {
      questions.push_back(
          reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + page->ControlOffsets()[i])
              ->question_id);
    }
    return questions;
  }

  // The target page of the first form's reference.
  static uint16_t ReferenceTarget(EFI_HII_HANDLE handle) {
    UINTN index = 0;
    PAGE_RECORD* first = PageOfForm(handle, kForm, &index);
    if (first == nullptr || first->control_count == 0) return 0;
    return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + first->ControlOffsets()[0])
        ->target_page_index;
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

TEST_F(FormRegistration, ADriverThatUpdatesItsFormsKeepsItsPagesWithTheNewControls) {
  struct CASE {
    SecondForm update;
    bool same_slot;  // the same count of controls takes the withdrawn page's slot and offsets
    std::vector<EFI_QUESTION_ID> questions;
  };
  const CASE cases[] = {
      {SecondForm::kOneOf, true, {kOneOfQuestion}},
      {SecondForm::kOneOfAndCheckbox, false, {kOneOfQuestion, kCheckboxQuestion}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.questions.size());
    ReleaseFormTables();
    const EFI_HII_HANDLE driver = AddForms(TwoFormPackage(SecondForm::kCheckbox));
    ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
    UINTN shown = 0;
    PAGE_RECORD* page = PageOfForm(driver, kSecondForm, &shown);
    ASSERT_NE(page, nullptr);
    const uint32_t first_offset = page->ControlOffsets()[0];
    SetCurrentPageIndex(shown);
    const uint64_t count = DynamicPageCount();

    UpdateForms(driver, TwoFormPackage(c.update));
    ProcessPackageNotifications();

    UINTN index = 0;
    page = PageOfForm(driver, kSecondForm, &index);
    ASSERT_NE(page, nullptr) << "the page stays";
    EXPECT_EQ(QuestionsOf(page), c.questions);
    EXPECT_EQ(ReferenceTarget(driver), index) << "the reference leads to the page shown";
    EXPECT_EQ(PagesOf(driver), 2u) << "no page is listed twice";
    EXPECT_EQ(DynamicPageCount(), count) << "an update is not a new form set";
    if (c.same_slot) {
      EXPECT_EQ(index, shown);
      EXPECT_EQ(page->ControlOffsets()[0], first_offset);
    }
    ASSERT_EQ(gHiiDatabase->remove_package_list(gHiiDatabase, driver), EFI_SUCCESS);
    ProcessPackageNotifications();
  }
}

TEST_F(FormRegistration, TwoUpdatesInOneQueueAreAppliedAsTheLastOne) {
  AddForms(OneFormPackage(kSecondFormSet));
  const EFI_HII_HANDLE driver = AddForms(TwoFormPackage(SecondForm::kCheckbox));
  ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
  UINTN shown = 0;
  ASSERT_NE(PageOfForm(driver, kSecondForm, &shown), nullptr);
  SetCurrentPageIndex(shown);
  const uint64_t count = DynamicPageCount();
  const UINTN pages = gSetupTables.page_list->count;

  // Both updates come from one callback, so the loop sees them in one queue.
  UpdateForms(driver, TwoFormPackage(SecondForm::kOneOfAndCheckbox));
  UpdateForms(driver, TwoFormPackage(SecondForm::kOneOf));
  ProcessPackageNotifications();

  UINTN index = 0;
  PAGE_RECORD* page = PageOfForm(driver, kSecondForm, &index);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(QuestionsOf(page), std::vector<EFI_QUESTION_ID>{kOneOfQuestion});
  EXPECT_EQ(index, shown);
  EXPECT_EQ(gSetupTables.page_list->count, pages) << "no withdrawn page is left behind";
  EXPECT_EQ(DynamicPageCount(), count);
}

// The platform's form set as the build saw it: a top-level page of the setup data gets two
// controls that point into the live package, a check box of the vendor's kind (recorded as a
// plain one) and a numeric with a refresh group.
class BuiltPagesOfALiveFormSet : public FormRegistration {
 protected:
  static constexpr EFI_GUID kRefreshGroup = {0x66666666, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  static constexpr uint16_t kPlatformFormSetIndex = 1;
  static constexpr uint16_t kPlatformClass = 1;
  static constexpr EFI_QUESTION_ID kBoxQuestion = 0x21;
  static constexpr EFI_QUESTION_ID kNumberQuestion = 0x22;

  void SetUp() override { EngineTest::SetUp(); }

  template <typename T>
  static size_t Append(std::vector<uint8_t>& image, const T& record) {
    image.resize((image.size() + 7) & ~size_t{7});
    const size_t at = image.size();
    image.resize(at + sizeof(record));
    std::memcpy(image.data() + at, &record, sizeof(record));
    return at;
  }
};

TEST_F(BuiltPagesOfALiveFormSet, TakeTheirCheckboxKindAndRefreshEventFromTheLiveForms) {
  std::vector<uint8_t> image = BuiltSetupData();
  SETUP_DATA header;
  std::memcpy(&header, image.data(), sizeof(header));
  uint32_t page_count = 0;
  std::memcpy(&page_count, image.data() + header.page_list_offset, sizeof(page_count));
  const auto page_entry = [&](uint32_t index) {
    return header.page_list_offset + sizeof(uint32_t) * (1 + size_t{index});
  };
  PAGE_RECORD page = {};
  uint32_t chosen = 0;
  for (uint32_t index = 1; index < page_count && chosen == 0; ++index) {
    uint32_t offset = 0;
    std::memcpy(&offset, image.data() + page_entry(index), sizeof(offset));
    std::memcpy(&page, image.data() + offset, sizeof(page));
    if (page.formset_index == kPlatformFormSetIndex && page.parent_page == 0) chosen = index;
  }
  ASSERT_NE(chosen, 0u);

  IfrPackageBuilder b;
  b.FormSet(kSetupFormSetGuid, kTitle, kHelp).FormSetClass(kPlatformClass);
  b.Form(page.form_id, kTitle);
  const size_t box = b.Position();
  b.Checkbox({.prompt = kTitle, .id = kBoxQuestion}).Guid(kVendorCheckboxGuid).End();
  const size_t number = b.Position();
  b.Numeric({.prompt = kTitle, .id = kNumberQuestion, .var_store_info = 1}, EFI_IFR_NUMERIC_SIZE_1,
            {0, 9, 1})
      .RefreshId(kRefreshGroup)
      .End();
  b.End();
  b.End();
  const std::vector<uint8_t> forms = b.Build();

  // The build recorded this package's length, and the page's controls as offsets into it.
  PACKAGE_LENGTH_ENTRY length = {};
  length.package_length = static_cast<uint32_t>(forms.size());
  std::memcpy(image.data() + header.package_length_table_offset, &length, sizeof(length));
  uint32_t controls[2] = {};
  for (const auto& [type, flags, question, id, slot] :
       {std::tuple{kControlCheckbox, 0u, box, kBoxQuestion, 0u},
        std::tuple{kControlNumeric, kControlRefreshGroup, number, kNumberQuestion, 1u}}) {
    CONTROL_RECORD control = {};
    control.question_id = id;
    control.control_type = type;
    control.page_index = static_cast<uint16_t>(chosen);
    control.target_page_index = kNoTargetPage;
    control.flags = kControlParsed | flags;
    control.question_opcode = question;
    control.value_width = 1;
    controls[slot] = static_cast<uint32_t>(Append(image, control) - header.control_area_offset);
  }
  page.control_count = 2;
  const auto page_at = static_cast<uint32_t>(Append(image, page));
  for (const uint32_t control : controls) {
    const size_t at = image.size();
    image.resize(at + sizeof(control));
    std::memcpy(image.data() + at, &control, sizeof(control));
  }
  std::memcpy(image.data() + page_entry(chosen), &page_at, sizeof(page_at));
  GivenDriverFile({SetupDataSection(image)});
  ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  const EFI_HII_HANDLE live = AddForms(forms);
  ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);

  UINTN index = 0;
  PAGE_RECORD* bound = PageOfForm(live, page.form_id, &index);
  ASSERT_NE(bound, nullptr) << "the built page is bound to the live form set";
  ASSERT_EQ(bound->control_count, 2u);
  EXPECT_EQ(DynamicPageCount(), 0u) << "the form set is not parsed again";
  const auto* box_control =
      reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + bound->ControlOffsets()[0]);
  const auto* number_control =
      reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + bound->ControlOffsets()[1]);
  EXPECT_EQ(box_control->control_type & kControlTypeMask, kControlVendorCheckbox);
  // Page 0 lists the page through its form set, so its controls lose the parsed mark.
  EXPECT_EQ(box_control->flags & kControlParsed, 0u);
  EXPECT_EQ(number_control->flags & kControlParsed, 0u);
  ASSERT_EQ(gRefreshEventCount, 1u);
  EXPECT_EQ(gRefreshEvents[0].control->question_id, kNumberQuestion);
  EXPECT_EQ(gRefreshEvents[0].control->question_opcode, number_control->question_opcode);
  CloseRefreshEvents();
}

}  // namespace
