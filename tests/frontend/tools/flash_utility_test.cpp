// The flash window as a person meets it: folders and capsule files of a stick listed and
// entered, the questions before an update, and what each refused, declined or failed capsule
// says; every one of them puts the platform's resident service back and keeps the window.
#include "frontend/tools/flash_utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_calls_table.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/tools/flash_capsule.h"
#include "frontend/tools/volume_list.h"
#include "frontend/window_list.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "post/flow/post_flow.h"
#include "tests/fake/file_system.h"
#include "tests/fake/firmware_test.h"
#include "tests/fake/hand_off_list.h"
#include "tests/frontend/tools/capsule_fixtures.h"
#include "tests/frontend/tools/fake_flash_service.h"
#include "tests/frontend/tools/tool_screen.h"
#include "tests/gui/gui_stage.h"
#include "uefi/configuration_table.h"
#include "uefi/hob.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ElementsAre;

constexpr uint16_t kImageOffset = 512;
constexpr size_t kSealOffset = 40;
constexpr uint8_t kSeal = 0xA5;

Bytes SealedCapsule(const Bytes& image) {
  Bytes capsule = FirmwareCapsule(image, kImageOffset);
  capsule[kSealOffset] = kSeal;
  return capsule;
}

class FlashUtilityTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    ASSERT_TRUE(screen_.Start(&firmware()));
    resident_.accepts = [](const uint8_t* image) { return image[kSealOffset] == kSeal; };
    resident_.Install(BootServices());
    stick_ = std::make_unique<FakeFileSystem>(BootServices(), u"STICK");
    stick_->AddFile(u"a\\b\\deep.CAP", good_);
    stick_->AddFile(u"a\\notes.txt", TextBytes("x"));
    stick_->AddFile(u"x.cap", Bytes(9000, 0x3C));
    stick_->AddFile(u"x.Cap", good_);
    stick_->AddFile(u"good.cap.bak", good_);
  }
  void TearDown() override {
    RestorePlatformFlashService();
    for (ITEM_NODE* tree : {gUpdateMethodRoot, gFlashRoot}) {
      if (tree != nullptr) DestroyNodeWidgets(tree);
    }
    FreeVolumeList();
    screen_.Stop();
    stick_.reset();
    FirmwareTest::TearDown();
  }

  void ScriptCapsuleDriver() {
    firmware().images().Add({.device_path = {},
                             .load_status = EFI_SUCCESS,
                             .entry = [this](EFI_HANDLE, EFI_SYSTEM_TABLE* table) {
                               capsule_driver_.Install(table->boot_services);
                               return EFI_SUCCESS;
                             }});
  }

  // Answers for the boxes the next choice opens, one whenever a pass finds no key pending:
  // Enter is Yes (or Ok), Esc is No.
  void Answer(std::initializer_list<uint16_t> keys) {
    std::vector<TOOL_KEY> script;
    for (uint16_t scan : keys) script.push_back(scan == SCAN_ESC ? kToolEscape : kToolEnter);
    screen_.Script(std::move(script));
  }
  bool Saw(const std::u16string& text) const { return screen_.Saw(text); }
  // A question with its two buttons named.
  bool Asked(const std::u16string& question) const {
    return screen_.SawTogether({question, u"Yes", u"No"});
  }

  ITEM_RECORD* FolderList() { return FindNodeByOwnId(gFlashRoot, kFlashFolderListId)->record; }
  std::vector<std::u16string> FolderRows() { return *WindowListRows(FolderList()); }
  // The row that names `name`.
  INTN Row(const std::u16string& name) {
    const std::vector<std::u16string> rows = FolderRows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ends_with(u" " + name)) return static_cast<INTN>(i);
    }
    ADD_FAILURE() << "no row for the file";
    return -1;
  }
  void Choose(const std::u16string& name) { OnFlashFileChosen(FolderList(), Row(name)); }

  ToolScreen screen_;
  FakeFlashService resident_{"ZX90M-KESTRL", "38", "03", "01/22/2018"};
  FakeFlashService capsule_driver_{"ZX90M-KESTRL", "38", "04", "03/14/2018"};
  const Bytes good_ = SealedCapsule(DriverVolume({DriverSection()}));
  std::unique_ptr<FakeFileSystem> stick_;
};

TEST_F(FlashUtilityTest, FoldersAndCapsuleFilesAreListedAndEnteredAndLeft) {
  RunFlashUtility();
  ASSERT_NE(gFlashRoot, nullptr);
  EXPECT_EQ(ShownWindow(), gUpdateMethodRoot) << "the chooser stands over the window";
  OnFlashDriveChosen(FindNodeByOwnId(gFlashRoot, kFlashDriveListId)->record, 0);

  // The pattern is a substring and case-sensitive both ways: x.Cap is not shown.
  std::vector<std::u16string> names;
  for (const std::u16string& row : FolderRows()) names.push_back(row.substr(row.rfind(u' ') + 1));
  EXPECT_THAT(names, ElementsAre(u"a", u"x.cap", u"good.cap.bak"));
  EXPECT_NE(FolderRows()[0].find(u"<DIR>"), std::u16string::npos);

  Choose(u"a");
  EXPECT_EQ(std::u16string(gFlashPath), u"fs0:\\a\\");
  Choose(u"b");
  EXPECT_EQ(std::u16string(gFlashPath), u"fs0:\\a\\b\\");
  EXPECT_TRUE(FolderRows().back().ends_with(u" deep.CAP"));
  Choose(u"..");
  EXPECT_EQ(std::u16string(gFlashPath), u"fs0:\\a\\");
  Choose(u"..");
  EXPECT_EQ(std::u16string(gFlashPath), u"fs0:\\");
}

TEST_F(FlashUtilityTest, ARowIsTheFileShownEvenWhenTheFolderChangedSince) {
  RunFlashUtility();
  OnFlashDriveChosen(FindNodeByOwnId(gFlashRoot, kFlashDriveListId)->record, 0);
  const INTN row = Row(u"x.cap");
  // A file added since the listing was shown does not move the row's file.
  stick_->AddFile(u"0.cap", good_);
  Answer({SCAN_NULL, SCAN_NULL});  // read it; Ok
  OnFlashFileChosen(FolderList(), row);
  // The random x.cap holds no flash driver, so nothing reached the platform's service; a good
  // file in its place would have.
  EXPECT_TRUE(resident_.verified.empty());
  EXPECT_EQ(capsule_driver_.updates, 0);
  EXPECT_TRUE(Saw(u"Selected file is not a UEFI BIOS!"));
  EXPECT_EQ(ShownWindow(), gFlashRoot);
}

TEST_F(FlashUtilityTest, RefusedDeclinedAndFailedCapsulesPutTheResidentServiceBack) {
  ScriptCapsuleDriver();
  Bytes forged = good_;
  forged[kSealOffset] = 0;
  stick_->AddFile(u"forged.cap", forged);
  stick_->AddFile(u"ok.cap", good_);
  RunFlashUtility();
  OnFlashDriveChosen(FindNodeByOwnId(gFlashRoot, kFlashDriveListId)->record, 0);

  Answer({SCAN_NULL, SCAN_NULL});
  Choose(u"forged.cap");
  EXPECT_EQ(resident_.verified.size(), 1u) << "the platform's service judged it";
  EXPECT_TRUE(firmware().images().Loads().empty()) << "nothing of a refused capsule runs";
  EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol());
  EXPECT_TRUE(Saw(u"Selected file is not a proper BIOS!"));

  // Read it, then No to the update.
  Answer({SCAN_NULL, SCAN_ESC});
  Choose(u"ok.cap");
  EXPECT_EQ(capsule_driver_.updates, 0);
  EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol()) << "a No puts the service back";
  EXPECT_EQ(ShownWindow(), gFlashRoot);

  // A good capsule still goes through after a refusal and a No.
  screen_.Forget();
  Answer({SCAN_NULL, SCAN_NULL, SCAN_NULL});
  Choose(u"ok.cap");
  EXPECT_EQ(capsule_driver_.updates, 1);
  EXPECT_TRUE(Saw(u"Update successfully! System will be reset!"));
}

TEST_F(FlashUtilityTest, AFailedWriteSaysSoAndKeepsTheWindowWithoutAReset) {
  ScriptCapsuleDriver();
  stick_->AddFile(u"ok.cap", good_);
  RunFlashUtility();
  OnFlashDriveChosen(FindNodeByOwnId(gFlashRoot, kFlashDriveListId)->record, 0);
  capsule_driver_.error = "chip busy";
  Answer({SCAN_NULL, SCAN_NULL, SCAN_NULL});
  Choose(u"ok.cap");
  EXPECT_EQ(capsule_driver_.updates, 1);
  EXPECT_TRUE(screen_.SawTogether({u"BIOS update failed!", u"chip busy"}));
  EXPECT_FALSE(Saw(u"Update successfully!"));
  EXPECT_FALSE(firmware().WasReset());
  EXPECT_EQ(LocatePlatformFlash(), resident_.Protocol());
  EXPECT_EQ(ShownWindow(), gFlashRoot);
}

TEST_F(FlashUtilityTest, AGoodCapsuleIsWrittenAfterTwoYesesAndTheMachineResets) {
  ScriptCapsuleDriver();
  stick_->AddFile(u"ok.cap", good_);
  RunFlashUtility();
  OnFlashDriveChosen(FindNodeByOwnId(gFlashRoot, kFlashDriveListId)->record, 0);
  Answer({SCAN_NULL, SCAN_NULL, SCAN_NULL});
  Choose(u"ok.cap");
  EXPECT_TRUE(Asked(u"Do you want to read this file?"));
  EXPECT_TRUE(Asked(u"Do you really want to update BIOS?"));
  EXPECT_TRUE(screen_.SawTogether({u"Model: ZX90M-KESTRL", u"Ver. 3804", u"Date: 03/14/2018"}))
      << "the image's own model, version and date";
  EXPECT_TRUE(Saw(u"ZX90M-KESTRL-VORN-3804.CAP")) << "the path line names the image";
  EXPECT_EQ(capsule_driver_.updates, 1);
  EXPECT_TRUE(Saw(u"Update successfully! System will be reset!"));
  EXPECT_TRUE(firmware().WasReset());
  EXPECT_EQ(firmware().LastReset()->type, EfiResetCold);
}

TEST_F(FlashUtilityTest, EscAsksBeforeLeavingAndYesInTheRecoveryBootResets) {
  RunFlashUtility();
  Answer({SCAN_ESC});  // leave? No
  LeaveFlashUtility();
  EXPECT_TRUE(Asked(u"Do you want to leave RA Deziv 3?"));
  EXPECT_EQ(ShownWindow(), gFlashRoot);
  EXPECT_FALSE(firmware().WasReset());

  std::vector<uint64_t> list = HandOffList(BOOT_IN_RECOVERY_MODE, {});
  BootServices()->install_configuration_table(&kHobListGuid, list.data());
  Answer({SCAN_NULL});
  LeaveFlashUtility();
  EXPECT_TRUE(firmware().WasReset());
  BootServices()->install_configuration_table(&kHobListGuid, nullptr);
}

TEST_F(FlashUtilityTest, AFlashUpdateBootFlashesTheCapsuleInMemoryWithoutAQuestion) {
  ScriptCapsuleDriver();
  Bytes forged = good_;
  forged[kSealOffset] = 0;
  for (const Bytes* capsule : {static_cast<const Bytes*>(&forged), &good_}) {
    const bool good = capsule == &good_;
    SCOPED_TRACE(good ? "a good capsule" : "a forged capsule");
    std::vector<uint64_t> list = HandOffList(BOOT_ON_FLASH_UPDATE, {ByteSpan(*capsule)});
    BootServices()->install_configuration_table(&kHobListGuid, list.data());
    screen_.Forget();
    Answer({SCAN_NULL});
    RunFlashUtility();
    EXPECT_FALSE(Saw(u"Do you"));
    EXPECT_EQ(Saw(u"Update failed!"), !good);
    EXPECT_EQ(Saw(u"Update successfully! System will be reset!"), good);
    EXPECT_EQ(firmware().WasReset(), good);
    EXPECT_NE(ShownWindow(), gUpdateMethodRoot) << "no chooser in this boot";
    BootServices()->install_configuration_table(&kHobListGuid, nullptr);
  }
}

TEST_F(FlashUtilityTest, EntryConsumesAPendingRequest) {
  firmware().variables().Put(u"DudezIdUzored", kFlashUpdateRequestGuid, 7, {1});
  RunFlashUtility();
  const auto* flag = firmware().variables().Find(u"DudezIdUzored", kFlashUpdateRequestGuid);
  ASSERT_NE(flag, nullptr);
  EXPECT_THAT(flag->data, ElementsAre(0));
}

}  // namespace
