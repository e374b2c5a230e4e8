// Setup values on the fake firmware: the driver starts with its built setup data, then values are
// changed, saved, discarded and defaulted as the front end does it, and the store is checked.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "browser/engine/control_conditions.h"
#include "browser/engine/form_browser.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/hii_protocols.h"
#include "browser/engine/language_list.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_data.h"
#include "browser/string_tokens.h"
#include "browser/variables/boot_options.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/user_defaults.h"
#include "browser/variables/variable_cache.h"
#include "tests/browser/support/engine_test.h"
#include "tests/fake/hii_package_builder.h"
#include "tests/fake/variables.h"
#include "uefi/board_contract.h"
#include "uefi/global_variable.h"
#include "uefi/ifr_builder.h"

namespace {

constexpr EFI_GUID kPasswordGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr EFI_GUID kBootOrderChanged = {
    0x1B6BC809, 0xC986, 0x4937, {0x93, 0x4F, 0x1E, 0xA5, 0x86, 0x22, 0xFE, 0x50}};
constexpr EFI_GUID kBeforeSave = {
    0xF7AE935C, 0xE0CF, 0x42C6, {0xA6, 0x34, 0xE9, 0x2D, 0x73, 0xAE, 0xB1, 0x07}};
constexpr EFI_GUID kAfterSave = {
    0xD84BEFF0, 0x159A, 0x4B60, {0x9A, 0xB9, 0xAC, 0x5C, 0x47, 0x4B, 0xD3, 0xB1}};
// Non-volatile, boot-service and runtime access: 1 + 2 + 4.
constexpr uint32_t kNvAttributes = 7;
constexpr UINTN kSetupSlot = 0;
constexpr UINTN kFastBootOffset = 4;
// Marks a disabled position in the boot order, where an option number would otherwise stand.
constexpr uint16_t kPlaceholder = 0xFFFF;

// Event callbacks are plain functions, so the count is a global, and SetUp returns it to 0 for
// each test.
int gOrderChanges = 0;
void EFIAPI CountOrderChange(EFI_EVENT, void*) { ++gOrderChanges; }

// What "Setup" holds at the fast-boot byte when a save event is signalled; -1 before any.
struct STORED_AT_EVENT {
  FakeVariableStore* store;
  int fast_boot = -1;
};
// The context is the STORED_AT_EVENT handed to Watch. It looks at the variable store, not the
// cache, so it shows whether the write had happened when the event fired.
void EFIAPI NoteStoredByte(EFI_EVENT, void* context) {
  auto* note = static_cast<STORED_AT_EVENT*>(context);
  const FakeVariableStore::VARIABLE* setup = note->store->Find(u"Setup", kSetupVariableGuid);
  note->fast_boot = setup == nullptr ? -1 : setup->data.at(kFastBootOffset);
}

// A test puts its variables in the store first and then calls Start, so that the engine finds
// them. SetUp supplies a 16-byte "Setup" of zeros for all of them.
class Values : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gOrderChanges = 0;
    firmware().variables().Put(u"Setup", kSetupVariableGuid, kNvAttributes,
                               std::vector<uint8_t>(16, 0));
  }
  // Tests point these globals at their own local arrays, which are gone by now, so the pointers
  // and counts are cleared before the engine is torn down.
  void TearDown() override {
    gBootOptions = nullptr;
    gBootOptionCount = 0;
    gLanguageList = nullptr;
    gLanguageCount = 0;
    EngineTest::TearDown();
  }
  void Start() {
    GivenBuiltDriverFile();
    ASSERT_EQ(StartEngine(), EFI_SUCCESS);
  }
  // A variable that does not exist gives an empty vector, so at() on the result throws and fails
  // the test where a plain index would read out of bounds.
  std::vector<uint8_t> Stored(const std::u16string& name, const EFI_GUID& guid) {
    const FakeVariableStore::VARIABLE* variable = firmware().variables().Find(name, guid);
    return variable == nullptr ? std::vector<uint8_t>{} : variable->data;
  }
  uint8_t StoredSetupByte(UINTN offset) { return Stored(u"Setup", kSetupVariableGuid).at(offset); }
  // Looks at the edited value in the cache, which differs from StoredSetupByte between a change
  // and its save.
  uint8_t CachedSetupByte(UINTN offset) {
    uint8_t value = 0;
    EXPECT_EQ(GetSetupValue(kSetupSlot, offset, 1, &value, false), EFI_SUCCESS);
    return value;
  }
  // The engine signals by installing a protocol under the GUID, so a protocol notification serves
  // as the listener. A context passed here must stay alive until the last signal.
  void Watch(const EFI_GUID& signal, EFI_EVENT_NOTIFY notify, void* context) {
    EFI_EVENT event = nullptr;
    void* registration = nullptr;
    ASSERT_EQ(
        BootServices()->create_event(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, notify, context, &event),
        EFI_SUCCESS);
    ASSERT_EQ(BootServices()->register_protocol_notify(&signal, event, &registration), EFI_SUCCESS);
  }
  void WatchOrderChanges() { Watch(kBootOrderChanged, CountOrderChange, nullptr); }
};

TEST_F(Values, AChangeReachesTheStoreOnlyWhenSaved) {
  Start();
  STORED_AT_EVENT before_save{&firmware().variables()};
  STORED_AT_EVENT after_save{&firmware().variables()};
  Watch(kBeforeSave, NoteStoredByte, &before_save);
  Watch(kAfterSave, NoteStoredByte, &after_save);
  // The fast-boot byte starts at 0, so 1 is a real change. The first event must still see 0 in the
  // store and the second must see 1, which fixes the order: signal, write, signal.
  const uint8_t disabled = 1;
  ASSERT_EQ(SetSetupValue(kSetupSlot, kFastBootOffset, 1, &disabled), EFI_SUCCESS);
  EXPECT_TRUE(SetupChanges().settings_changed);
  EXPECT_EQ(StoredSetupByte(kFastBootOffset), 0);

  EXPECT_EQ(SaveChanges(nullptr), EFI_SUCCESS);
  EXPECT_EQ(StoredSetupByte(kFastBootOffset), 1);
  EXPECT_EQ(before_save.fast_boot, 0);
  EXPECT_EQ(after_save.fast_boot, 1);
}

TEST_F(Values, ASaveGoesOnPastAFailedWriteAndReportsIt) {
  // A second stored variable gives the save something to write after "Setup" has failed.
  firmware().variables().Put(
      u"SetupTimeout",
      {0x6E9A738A, 0x0E1F, 0x4173, {0x87, 0x53, 0xF8, 0x54, 0xFF, 0x80, 0x8B, 0xBE}}, kNvAttributes,
      {5, 0});
  Start();
  const uint8_t disabled = 1;
  ASSERT_EQ(SetSetupValue(kSetupSlot, kFastBootOffset, 1, &disabled), EFI_SUCCESS);
  // Armed after Start and after the edit, which stays in the cache, so the first write counted is
  // the save's own.
  firmware().variables().FailNthWrite(1);  // "Setup", the first slot
  EXPECT_EQ(SaveChanges(nullptr), EFI_DEVICE_ERROR);
  EXPECT_EQ(StoredSetupByte(kFastBootOffset), 0);
  // The returned error alone would also fit a save that stopped at once. The write log shows that
  // the later variable was tried and went through with status 0, EFI_SUCCESS.
  bool timeout_written = false;
  for (const auto& write : firmware().variables().Writes()) {
    timeout_written = timeout_written || (write.name == u"SetupTimeout" && write.status == 0);
  }
  EXPECT_TRUE(timeout_written);
}

TEST_F(Values, TheLanguageIsStoredAtOnceAndADiscardPutsTheOldOneBack) {
  char english[] = "en-US";
  char french[] = "fr-FR";
  // The language slot holds an index into this list, not a language code: 0 is "en-US" and 1 is
  // "fr-FR".
  LANGUAGE_ENTRY languages[] = {{english, nullptr, nullptr, 0}, {french, nullptr, nullptr, 0}};
  gLanguageList = languages;
  gLanguageCount = 2;
  firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kNvAttributes,
                             {'e', 'n', '-', 'U', 'S', 0});
  Start();
  ASSERT_EQ(BuildDefaultsCaches(), EFI_SUCCESS);

  const uint16_t second = 1;
  // No SaveChanges follows: setting the index writes the code it stands for, with its terminating
  // zero, straight to "PlatformLang".
  ASSERT_EQ(SetSetupValue(kLanguageSlot, 0, sizeof(second), &second), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"PlatformLang", kGlobalVariableGuid),
            (std::vector<uint8_t>{'f', 'r', '-', 'F', 'R', 0}));
  uint16_t index = 0;
  ASSERT_EQ(GetSetupValue(kLanguageSlot, 0, sizeof(index), &index, false), EFI_SUCCESS);
  EXPECT_EQ(index, 1);

  // With two languages, 2 is the first index past the end. The refusal must come before the write,
  // so the stored code still begins with f.
  const uint16_t out_of_range = 2;
  EXPECT_EQ(SetSetupValue(kLanguageSlot, 0, sizeof(out_of_range), &out_of_range),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(Stored(u"PlatformLang", kGlobalVariableGuid).at(0), 'f');

  // Since the language is already in the store, dropping the cached edit is not enough; the
  // discard has to write the old code again.
  ASSERT_EQ(DiscardChanges(false), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"PlatformLang", kGlobalVariableGuid),
            (std::vector<uint8_t>{'e', 'n', '-', 'U', 'S', 0}));
}

TEST_F(Values, ADisabledBootPositionIsSavedAsAnInactiveOptionAtTheEnd) {
  // An end-of-path node: type 0x7F, subtype 0xFF and length 4. It is the shortest valid device
  // path, and the options below share it.
  uint8_t path_bytes[] = {0x7F, 0xFF, 4, 0};
  auto* path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(path_bytes);
  BOOT_OPTION options[] = {
      {.number = 1, .attributes = LOAD_OPTION_ACTIVE, .device_path = path, .device_path_size = 4},
      {.number = 2, .attributes = LOAD_OPTION_ACTIVE, .device_path = path, .device_path_size = 4},
      {.number = 3, .attributes = LOAD_OPTION_ACTIVE, .device_path = path, .device_path_size = 4}};
  gBootOptions = options;
  gBootOptionCount = 3;
  // A load option laid out by hand: four attribute bytes with the active bit set, a path length of
  // 4, the description "A" with its terminator, and then the end node.
  const std::vector<uint8_t> load_option = {1, 0, 0, 0, 4, 0, 'A', 0, 0, 0, 0x7F, 0xFF, 4, 0};
  for (const char16_t* name : {u"Boot0001", u"Boot0002", u"Boot0003"}) {
    firmware().variables().Put(name, kGlobalVariableGuid, kNvAttributes, load_option);
  }
  firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kNvAttributes, {1, 0, 2, 0, 3, 0});
  Start();
  WatchOrderChanges();

  // Writing the placeholder at position 0 disables option 1. Options 2 and 3 move up, and the
  // saved order is 2, 3, 1, so the disabled option stays listed but loses its active bit.
  ASSERT_EQ(SetSetupValue(kBootOrderSlot, 0, sizeof(kPlaceholder), &kPlaceholder), EFI_SUCCESS);
  EXPECT_EQ(SaveChanges(nullptr), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", kGlobalVariableGuid), (std::vector<uint8_t>{2, 0, 3, 0, 1, 0}));
  EXPECT_EQ(Stored(u"Boot0001", kGlobalVariableGuid).at(0) & LOAD_OPTION_ACTIVE, 0);
  EXPECT_EQ(Stored(u"Boot0002", kGlobalVariableGuid).at(0) & LOAD_OPTION_ACTIVE, 1);
  EXPECT_EQ(gOrderChanges, 1);

  // A second save finds the order unchanged and must not signal again, so the count stays at 1.
  EXPECT_EQ(SaveChanges(nullptr), EFI_SUCCESS);
  EXPECT_EQ(gOrderChanges, 1);
}

// One write to the boot order. The position counts entries, not bytes, and both lists may hold
// placeholders.
struct ORDER_CASE {
  const char* name;
  std::vector<uint16_t> before;
  size_t position;
  uint16_t value;
  std::vector<uint16_t> after;
};

class OrderChanges : public Values, public ::testing::WithParamInterface<ORDER_CASE> {};

// Option 4 is hidden; P is the placeholder.
TEST_P(OrderChanges, KeepEveryOptionOnce) {
  // No device paths are needed, because these cases read the order back from the cache and never
  // save it.
  BOOT_OPTION options[] = {{.number = 1, .attributes = LOAD_OPTION_ACTIVE},
                           {.number = 2, .attributes = LOAD_OPTION_ACTIVE},
                           {.number = 3, .attributes = LOAD_OPTION_ACTIVE},
                           {.number = 4, .attributes = LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN}};
  gBootOptions = options;
  gBootOptionCount = 4;
  std::vector<uint8_t> stored;
  // Each number goes in low byte first, the form in which "BootOrder" is stored.
  for (uint16_t n : GetParam().before) stored.insert(stored.end(), {uint8_t(n), uint8_t(n >> 8)});
  firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kNvAttributes, stored);
  Start();
  const uint16_t value = GetParam().value;
  // Entries are two bytes wide, so position 3 becomes byte offset 6.
  ASSERT_EQ(SetSetupValue(kBootOrderSlot, 2 * GetParam().position, sizeof(value), &value),
            EFI_SUCCESS);
  std::vector<uint16_t> after(GetParam().after.size());
  // Reads exactly as many entries as the expected list has.
  ASSERT_EQ(GetSetupValue(kBootOrderSlot, 0, 2 * after.size(), after.data(), false), EFI_SUCCESS);
  EXPECT_EQ(after, GetParam().after);
}

// Disabling 2 in {1, 2, 3, 4} moves 3 up and puts P before the hidden 4. Writing 3 over 1 in {1,
// 3, 2, 4} sends 1 to the place 3 had. Writing 1 at position 3 of {1, 2, P, P} takes it out of the
// front, and it lands before the first P, not where it was written: {2, 1, P, P}. In {P, 1, 2} no
// P follows position 0, so 1 goes last.
INSTANTIATE_TEST_SUITE_P(
    Values, OrderChanges,
    ::testing::Values(
        ORDER_CASE{
            "DisablingStopsBeforeHidden", {1, 2, 3, 4}, 1, kPlaceholder, {1, 3, kPlaceholder, 4}},
        ORDER_CASE{"EnablingAnOptionNotListed", {1, 3, kPlaceholder, 4}, 2, 2, {1, 3, 2, 4}},
        ORDER_CASE{"Swapping", {1, 3, 2, 4}, 0, 3, {3, 1, 2, 4}},
        ORDER_CASE{"EnablingMovesBeforeTheFirstDisabled",
                   {1, 2, kPlaceholder, kPlaceholder},
                   3,
                   1,
                   {2, 1, kPlaceholder, kPlaceholder}},
        ORDER_CASE{"WithoutADisabledAfterItTheOptionGoesLast",
                   {kPlaceholder, 1, 2},
                   0,
                   1,
                   {kPlaceholder, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two options make an order of four bytes, so offset 8 lies beyond its end. The refused write must
// not mark the settings as changed either.
TEST_F(Values, AWritePastTheOrderChangesNothing) {
  firmware().variables().Put(u"BootOrder", kGlobalVariableGuid, kNvAttributes, {1, 0, 2, 0});
  Start();
  const uint16_t value = 1;
  EXPECT_EQ(SetSetupValue(kBootOrderSlot, 8, sizeof(value), &value), EFI_INVALID_PARAMETER);
  EXPECT_FALSE(SetupChanges().settings_changed);
}

// An NVAR image with one record: the inline GUID and ASCII name of a variable, then its data.
std::vector<uint8_t> NvarImage(const char* name, const EFI_GUID& guid,
                               const std::vector<uint8_t>& data) {
  std::vector<uint8_t> record = {'N', 'V', 'A', 'R', 0, 0, 0xFF, 0xFF, 0xFF, 0x80 | 0x04 | 0x02};
  const auto* g = reinterpret_cast<const uint8_t*>(&guid);
  record.insert(record.end(), g, g + sizeof(guid));
  record.insert(record.end(), name, name + std::strlen(name) + 1);
  record.insert(record.end(), data.begin(), data.end());
  // Only the low size byte is filled in and the next stays 0, so a record must be shorter than 256
  // bytes. The longest here is 10 + 16 + 12 + 81 = 119 bytes.
  record[4] = static_cast<uint8_t>(record.size());
  return record;
}

TEST_F(Values, StoredDefaultsFillMissingValuesAndNeverThePasswords) {
  std::vector<uint8_t> passwords(81, 0);
  // One character in the first field makes a password record that is worth keeping. Byte 1 stays
  // 0, so the test can tell a field kept whole from one where the image's 0x55 filled the zeros.
  passwords[0] = 'x';
  firmware().variables().Put(u"OkaZubSetup", kPasswordGuid, 3, passwords);
  std::vector<uint8_t> setup_default(16, 0);
  setup_default[kFastBootOffset] = 2;
  std::vector<uint8_t> image = NvarImage("Setup", kSetupVariableGuid, setup_default);
  const std::vector<uint8_t> password_default(81, 0x55);
  const std::vector<uint8_t> second = NvarImage("OkaZubSetup", kPasswordGuid, password_default);
  // Records in an image follow one another without a gap, so two images joined end to end make one
  // image with two records.
  image.insert(image.end(), second.begin(), second.end());
  firmware().variables().Put(u"StdDefaults", kDefaultsImageGuid, 3, image);
  Start();
  ASSERT_EQ(BuildDefaultsCaches(), EFI_SUCCESS);

  uint8_t fast_boot = 0;
  // The last argument, true, reads the default and not the current value; "Setup" itself still
  // holds 0 at this byte.
  ASSERT_EQ(GetSetupValue(kSetupSlot, kFastBootOffset, 1, &fast_boot, true), EFI_SUCCESS);
  EXPECT_EQ(fast_boot, 2);
  uint8_t record[81] = {};
  ASSERT_EQ(GetSetupValue(kPasswordSlot, 0, sizeof(record), record, true), EFI_SUCCESS);
  EXPECT_EQ(record[0], 'x');
  EXPECT_EQ(record[1], 0);
  EXPECT_EQ(record[80], 0x55);  // the quiet-boot byte is a default like any other
}

// Without a password record that holds both fields, the image's passwords stand: a board may
// ship with a default password.
TEST_F(Values, ABoardsDefaultPasswordIsTheDefaultWhenNoneIsStored) {
  // No "OkaZubSetup" is put in the store, so there is no password to keep and the image's first
  // byte comes through.
  std::vector<uint8_t> password_default(81, 0);
  password_default[0] = 'b';
  firmware().variables().Put(u"StdDefaults", kDefaultsImageGuid, 3,
                             NvarImage("OkaZubSetup", kPasswordGuid, password_default));
  Start();
  ASSERT_EQ(BuildDefaultsCaches(), EFI_SUCCESS);
  uint8_t record[81] = {};
  ASSERT_EQ(GetSetupValue(kPasswordSlot, 0, sizeof(record), record, true), EFI_SUCCESS);
  EXPECT_EQ(record[0], 'b');
}

TEST_F(Values, ABootWithoutAPasswordRecordLeavesOneOfFullSize) {
  Start();
  // The variable did not exist before, so finding all 81 bytes shows that loading the defaults
  // created it.
  ASSERT_EQ(LoadAllDefaults(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"OkaZubSetup", kPasswordGuid).size(), 81u);
}

TEST_F(Values, UserDefaultsBringBackTheirValues) {
  Start();
  // A slot past one without a value, which has its record too.
  constexpr UINTN kLaterSlot = 20;
  ASSERT_GT(gVariableCacheCount, kLaterSlot);
  // Leaves a gap just before the slot under test. A save that skipped or stopped at an empty slot
  // would lose the later value or give a wrong record count.
  ClearCacheEntry(&gVariableCache[kLaterSlot - 1]);
  const uint8_t later = 5;
  ASSERT_EQ(SetSetupValue(kLaterSlot, 0, 1, &later), EFI_SUCCESS);
  const uint8_t first = 7;
  ASSERT_EQ(SetSetupValue(kSetupSlot, kFastBootOffset, 1, &first), EFI_SUCCESS);
  ASSERT_EQ(SaveUserDefaults(), EFI_SUCCESS);
  // One record for every slot but the six that user defaults never hold.
  constexpr UINTN kSlotsNeverSaved = 6;
  UINTN size = 0;
  // GetCachedVariable hands out a pool buffer that the caller frees. The image starts with a
  // 32-bit record count, copied out with memcpy so that alignment does not matter.
  uint8_t* image = GetCachedVariable(kUserDefaultsSlot, &size);
  ASSERT_NE(image, nullptr);
  uint32_t records = 0;
  std::memcpy(&records, image, sizeof(records));
  BootServices()->free_pool(image);
  EXPECT_EQ(records, gVariableCacheCount - kSlotsNeverSaved);

  // Both slots are overwritten with 9, so finding 7 and 5 again can only come from the saved
  // image.
  const uint8_t second = 9;
  ASSERT_EQ(SetSetupValue(kSetupSlot, kFastBootOffset, 1, &second), EFI_SUCCESS);
  ASSERT_EQ(SetSetupValue(kLaterSlot, 0, 1, &second), EFI_SUCCESS);
  ASSERT_EQ(LoadUserDefaults(), EFI_SUCCESS);
  EXPECT_EQ(CachedSetupByte(kFastBootOffset), first);
  uint8_t restored = 0;
  ASSERT_EQ(GetSetupValue(kLaterSlot, 0, 1, &restored, false), EFI_SUCCESS);
  EXPECT_EQ(restored, later);
  EXPECT_TRUE(SetupChanges().reset_required);
}

// A driver's form set with a one-of in its own EFI variable whose form default is 1; with
// `refuse_one`, a no-submit-if of another question holds while the one-of is 1.
constexpr EFI_GUID kDriverFormSet = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kDriverStore = {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};
constexpr EFI_GUID kDriverList = {0x55555555, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_VARSTORE_ID kDriverStoreId = 1;
constexpr uint16_t kDriverStoreSize = 4;
// The one-of takes byte 2 of the four; the check box added with refuse_one takes byte 3, so their
// values do not overlap.
constexpr uint16_t kDriverOffset = 2;

constexpr EFI_QUESTION_ID kDriverQuestion = 0x10;
constexpr EFI_STRING_ID kRefusalText = 4;

// Adds the package list to the HII database and nothing more. It needs the engine started, and
// RegisterFormsPackages must follow before the form set's variable has a slot to look up.
void AddDriverForms(bool refuse_one = false) {
  IfrPackageBuilder b;
  b.FormSet(kDriverFormSet, 2, 3);
  b.VarStoreEfi(kDriverStore, kDriverStoreId, kNvAttributes, kDriverStoreSize, "DrvCfg");
  b.Form(1, 2);
  b.OneOf({.prompt = 2,
           .id = kDriverQuestion,
           .var_store_id = kDriverStoreId,
           .var_store_info = kDriverOffset},
          EFI_IFR_NUMERIC_SIZE_1)
      .Option(2, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
      .Option(2, EFI_IFR_OPTION_DEFAULT, EFI_IFR_TYPE_NUM_SIZE_8, 1)
      .Option(2, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2)
      .End();
  if (refuse_one) {
    // A second question refuses the save while the first is 1.
    b.Checkbox({.prompt = 2,
                .id = kDriverQuestion + 1,
                .var_store_id = kDriverStoreId,
                .var_store_info = kDriverOffset + 1});
    // The condition sits inside the check box's scope, and its End closes the condition alone; the
    // next End closes the check box.
    b.NoSubmitIf(kRefusalText).EqIdVal(kDriverQuestion, 1).End();
    b.End();
  }
  b.End();
  b.End();
  STRING_PACKAGE strings;
  strings.language = "en-US";
  strings.strings = {{2, u"Driver"}, {3, u"Help"}, {kRefusalText, u"Not with 1"}};
  const std::vector<uint8_t> list =
      BuildPackageList(kDriverList, {BuildStringPackage(strings), b.Build()});
  EFI_HII_HANDLE handle = nullptr;
  ASSERT_EQ(gHiiDatabase->new_package_list(
                gHiiDatabase, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                nullptr, &handle),
            EFI_SUCCESS);
}

// Finds the first slot whose record has this name, without comparing GUIDs. Slots without a record
// are passed over. When nothing matches, the result is the largest UINTN, which fails a check
// against VariableCount.
UINTN SlotOf(const std::u16string& name) {
  for (UINTN slot = 0; slot < VariableCount(); ++slot) {
    const VARIABLE_RECORD* record = GetVariableRecord(slot);
    if (record != nullptr &&
        std::u16string(reinterpret_cast<const char16_t*>(record->name)) == name) {
      return slot;
    }
  }
  return ~UINTN{0};
}

// With "StdDefaults" holding 2 for the question, or without the image.
struct DEFAULTS_CASE {
  const char* name;
  bool image;
  // The image's 2 when there is an image, otherwise the form's own default option, 1.
  uint8_t expected;
};

class LoadedDefaults : public Values, public testing::WithParamInterface<DEFAULTS_CASE> {};

TEST_P(LoadedDefaults, TakeTheImageOverTheFormsDefaultAndKeepPasswordsAndLanguage) {
  std::vector<uint8_t> passwords(81, 0);
  passwords[0] = 'x';
  firmware().variables().Put(u"OkaZubSetup", kPasswordGuid, 3, passwords);
  firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kNvAttributes,
                             {'e', 'n', '-', 'U', 'S', 0});
  // The current value is 0, different from both possible defaults, so a load that did nothing
  // would fail either case.
  firmware().variables().Put(u"DrvCfg", kDriverStore, kNvAttributes, {0, 0, 0, 0});
  if (GetParam().image) {
    std::vector<uint8_t> image = NvarImage("DrvCfg", kDriverStore, {0, 0, 2, 0});
    // The image also offers other passwords and French. Both must be passed over, while the
    // driver's value from the same image is taken.
    for (const std::vector<uint8_t>& more :
         {NvarImage("OkaZubSetup", kPasswordGuid, std::vector<uint8_t>(81, 0x55)),
          NvarImage("PlatformLang", kGlobalVariableGuid, {'f', 'r', '-', 'F', 'R', 0})}) {
      image.insert(image.end(), more.begin(), more.end());
    }
    firmware().variables().Put(u"StdDefaults", kDefaultsImageGuid, 3, image);
  }
  Start();
  AddDriverForms();
  // Registering the forms gives "DrvCfg" its slot. The default caches and the variable cache are
  // built after that, so that they cover the new slot.
  ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
  ASSERT_EQ(BuildDefaultsCaches(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(gStandardDefaultsCache), EFI_SUCCESS);  // as setup entry does
  const UINTN slot = SlotOf(u"DrvCfg");
  ASSERT_LT(slot, VariableCount());

  LoadOptimalDefaults(gStandardDefaultsCache, nullptr);

  // A byte that is none of 0, 1 and 2, so a read that left it untouched would show.
  uint8_t value = 0xEE;
  ASSERT_EQ(GetSetupValue(slot, kDriverOffset, 1, &value, false), EFI_SUCCESS);
  EXPECT_EQ(value, GetParam().expected);
  uint8_t record[81] = {};
  ASSERT_EQ(GetSetupValue(kPasswordSlot, 0, sizeof(record), record, false), EFI_SUCCESS);
  EXPECT_EQ(record[0], 'x');
  EXPECT_EQ(record[1], 0);
  UINTN size = 0;
  uint8_t* cached = GetCachedVariable(kLanguageSlot, &size);
  ASSERT_NE(cached, nullptr);
  // The length of 6 takes in the terminating zero, which is part of the stored language code.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(cached), size), std::string("en-US", 6));
  BootServices()->free_pool(cached);
  ReleaseFormTables();
}

INSTANTIATE_TEST_SUITE_P(Values, LoadedDefaults,
                         testing::Values(DEFAULTS_CASE{"WithTheImage", true, 2},
                                         DEFAULTS_CASE{"WithoutTheImage", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A driver that reads its store back through the browser when told that the defaults were loaded.
EFI_STATUS gReadAtDefaultsLoaded = EFI_NOT_STARTED;
// Runs inside the load, from the notification. It offers no buffer and a size of 0, because only
// the status matters. That status starts as EFI_NOT_STARTED, so a notification that never came
// would show as well.
void EFIAPI ReadStoreThroughBrowser(EFI_EVENT, void*) {
  UINTN size = 0;
  CHAR16 name[] = u"DrvCfg";
  gReadAtDefaultsLoaded =
      BrowserCallback(&gFormBrowser2Interface, &size, nullptr, true, &kDriverStore, name);
}

TEST_F(Values, ADriverToldThatDefaultsWereLoadedMayReadItsStoreThroughTheBrowser) {
  constexpr EFI_GUID kDefaultsLoaded = {
      0x855FBEB3, 0x0535, 0x4A69, {0x9B, 0x6C, 0x2A, 0x90, 0xE5, 0x73, 0x97, 0x07}};
  firmware().variables().Put(u"DrvCfg", kDriverStore, kNvAttributes, {0, 0, 0, 0});
  Start();
  AddDriverForms();
  ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
  ASSERT_EQ(BuildDefaultsCaches(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(gStandardDefaultsCache), EFI_SUCCESS);
  // Registered after the caches are built, just ahead of the load that is expected to signal it.
  Watch(kDefaultsLoaded, ReadStoreThroughBrowser, nullptr);

  LoadOptimalDefaults(gStandardDefaultsCache, nullptr);

  // Looked up, not refused: the driver's EFI variable store is not one of the browser's buffers.
  EXPECT_EQ(gReadAtDefaultsLoaded, EFI_NOT_FOUND);
  UINTN size = 0;
  CHAR16 name[] = u"DrvCfg";
  // The same call with the load finished. The different status shows that the browser answers it
  // only for the time of the load.
  EXPECT_EQ(BrowserCallback(&gFormBrowser2Interface, &size, nullptr, true, &kDriverStore, name),
            EFI_UNSUPPORTED)
      << "only while the defaults load";
  ReleaseFormTables();
}

// Global because the message box hook is a plain function. Tests that check it clear it first.
std::vector<std::u16string> gShownBoxes;
// Stands in for the box on screen: it notes title and text, joined by a slash, and answers 0 at
// once. The save and reset prompt takes that 0 as consent.
EFI_STATUS EFIAPI RecordMessageBox(const CHAR16* title, const CHAR16* text, uint8_t,
                                   uint8_t* chosen) {
  gShownBoxes.push_back(std::u16string(title) + u"/" + text);
  *chosen = 0;
  return EFI_SUCCESS;
}

TEST_F(Values, ASaveWhileANoSubmitConditionHoldsShowsItsTextAndWritesNothing) {
  firmware().variables().Put(u"DrvCfg", kDriverStore, kNvAttributes, {0, 0, 0, 0});
  firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kNvAttributes,
                             {'e', 'n', '-', 'U', 'S', 0});
  // The box title comes from the driver's own strings, given before Start, while the text comes
  // from the form set's string package.
  GivenDriverStrings({{"en-US", {{kStrSubmitError, u"Submit error"}}}});
  Start();
  AddDriverForms(/*refuse_one=*/true);
  ASSERT_EQ(RegisterFormsPackages(), EFI_SUCCESS);
  ASSERT_EQ(BuildVariableCache(nullptr), EFI_SUCCESS);
  gShownBoxes.clear();
  gPostManagerInterface.show_post_message_box = RecordMessageBox;
  const UINTN slot = SlotOf(u"DrvCfg");
  const uint8_t refused = 1;
  // Setting the refused value succeeds, because the condition is looked at when saving and not
  // when editing.
  ASSERT_EQ(SetSetupValue(slot, kDriverOffset, 1, &refused), EFI_SUCCESS);
  const uint8_t fast_boot = 1;
  ASSERT_EQ(SetSetupValue(kSetupSlot, kFastBootOffset, 1, &fast_boot), EFI_SUCCESS);

  EXPECT_EQ(SaveChanges(nullptr), EFI_ABORTED);
  EXPECT_EQ(gShownBoxes, std::vector<std::u16string>{u"Submit error/Not with 1"});
  EXPECT_EQ(Stored(u"DrvCfg", kDriverStore), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(StoredSetupByte(kFastBootOffset), 0) << "nothing is written, not even other stores";

  // With 2 the condition no longer holds. The earlier edits are still in the cache after the
  // aborted save, so the same call now succeeds and writes the driver's four bytes.
  const uint8_t allowed = 2;
  ASSERT_EQ(SetSetupValue(slot, kDriverOffset, 1, &allowed), EFI_SUCCESS);
  EXPECT_EQ(SaveChanges(nullptr), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"DrvCfg", kDriverStore), (std::vector<uint8_t>{0, 0, 2, 0}));
  ReleaseFormTables();
}

// A save and reset whose write of one store fails still wrote the others: setup counts as
// saved and resets, so that what reached the stores takes effect.
TEST_F(Values, ASaveThatFailsPartWayStillResetsForWhatItWrote) {
  firmware().variables().Put(
      u"SetupTimeout",
      {0x6E9A738A, 0x0E1F, 0x4173, {0x87, 0x53, 0xF8, 0x54, 0xFF, 0x80, 0x8B, 0xBE}}, kNvAttributes,
      {5, 0});
  firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kNvAttributes,
                             {'e', 'n', '-', 'U', 'S', 0});
  GivenDriverStrings({{"en-US", {{43, u"Save & reset"}, {45, u"Save configuration and reset?"}}}});
  Start();
  gPostManagerInterface.show_post_message_box = RecordMessageBox;
  const uint8_t disabled = 1;
  ASSERT_EQ(SetSetupValue(kSetupSlot, kFastBootOffset, 1, &disabled), EFI_SUCCESS);
  // Clears the record of changes but not the edited value. The two flags checked at the end can
  // then come only from the save made by the prompt.
  ForgetSetupChanges();
  firmware().variables().FailNthWrite(1);  // "Setup", the first slot

  gShownBoxes.clear();
  // False, because the save ended in an error, and "Setup" keeps its old byte. The flags below are
  // set all the same.
  EXPECT_FALSE(SaveChangesWithPrompt());
  EXPECT_EQ(gShownBoxes,
            std::vector<std::u16string>{u"Save & reset/Save configuration and reset?"});
  EXPECT_EQ(StoredSetupByte(kFastBootOffset), 0);
  EXPECT_TRUE(SetupChanges().saved_since_entry);
  EXPECT_TRUE(SetupChanges().reset_required);
}

}  // namespace
