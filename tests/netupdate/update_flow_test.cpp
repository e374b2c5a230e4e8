// The online update as a person meets it: the flash window's Internet button opens the wizard,
// keys choose the connection, and the fake interface, resolver and a real keep-alive HTTP server
// on the loopback interface answer. What the screen shows, what reached the server and what the
// flash steps were asked to do are checked.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/lib/firmware_services.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_calls_table.h"
#include "frontend/front_end_state.h"
#include "frontend/network_wizard_fields.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/progress_window.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "netupdate/clients/pppoe_client.h"
#include "netupdate/flash_steps.h"
#include "netupdate/network_wizard.h"
#include "netupdate/update_flow.h"
#include "netupdate/update_settings.h"
#include "tests/fake/fake_ip4_config2.h"
#include "tests/fake/fake_tcp4.h"
#include "tests/fake/fake_udp4.h"
#include "tests/fake/file_system.h"
#include "tests/fake/firmware_test.h"
#include "tests/gui/gui_stage.h"
#include "tests/netupdate/loopback_http_peer.h"
#include "tests/netupdate/test_archive.h"
#include "uefi/board_contract.h"
#include "uefi/global_variable.h"
#include "uefi/hii_database.h"
#include "uefi/post_manager.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// The namespace of the flag variable that the stack-off tests look up after a reset.
constexpr EFI_GUID kFlashUpdateRequestGuid = {
    0x96569704, 0xfcf8, 0x4d11, {0x99, 0x72, 0x95, 0xc0, 0xe1, 0xff, 0x65, 0xb7}};
constexpr uint32_t kStoredAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
// Offset into the Setup variable. StackIs() writes it and the stack-off tests read it back, so all
// of them must use the same one.
constexpr size_t kSetupNetworkByte = 429;
// Written without a leading slash, as Serve() takes it; the request line in the peer's log has the
// slash in front.
constexpr char kIndexPath[] = "pub/VORN/mb/idx/AM4/private/ZX90M-KESTRL.idx";
// Every host name resolves to this address. The TCP fake is given the loopback peer's port, so the
// address itself is never contacted.
constexpr uint8_t kServer[] = {198, 51, 100, 7};

const FakeIp4Config2::LEASE kLease = {{{192, 0, 2, 10}},
                                      {{255, 255, 255, 0}},
                                      {{{{192, 0, 2, 0}}, {{255, 255, 255, 0}}, {{0, 0, 0, 0}}},
                                       {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, {{192, 0, 2, 1}}}}};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One release entry of the index, with CRLF line ends. An index of several releases is made by
// joining the results, and their order is the order in the file.
std::string IndexOf(const std::string& version, const std::string& path) {
  return "<version>" + version + "\r\n<release-date>05/06/2020\r\n<path>" + path + "\r\n";
}

// A resolver that answers every A query with kServer.
std::optional<std::vector<uint8_t>> Answering(const std::vector<uint8_t>& query,
                                              const EFI_UDP4_SESSION_DATA&) {
  // The reply starts as a copy of the query, which keeps its id and question so that the client
  // can match them. The flags become 0x8180, a response without error, and byte 7 sets the answer
  // count to 1.
  std::vector<uint8_t> reply(query);
  reply[2] = 0x81;
  reply[3] = 0x80;
  reply[7] = 1;
  // The record names its host by a pointer to offset 12, where the question's name starts. Then
  // come type A, class IN, a lifetime of 60 seconds and a data length of 4. It is appended
  // directly, so the question must be the last part of the query.
  const uint8_t a[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
  reply.insert(reply.end(), std::begin(a), std::end(a));
  reply.insert(reply.end(), std::begin(kServer), std::end(kServer));
  return reply;
}

std::optional<std::vector<uint8_t>> Silent(const std::vector<uint8_t>&,
                                           const EFI_UDP4_SESSION_DATA&) {
  // No value means that no datagram comes back, so the caller has to run into its own time limit.
  return std::nullopt;
}

// The flash utility's steps, recorded.
struct FLASH_RECORD {
  int loads = 0;
  int verifies = 0;
  int flashes = 0;
  int resets = 0;
  int restores = 0;
  // The answer that RecordVerify() gives on every call. A test that wants a refusal clears it
  // after SetUp() has reset the record.
  bool accept = true;
};
// Global because the flash steps are plain function pointers without a context argument. SetUp()
// resets it for each test.
FLASH_RECORD gFlash;

// Keys still waiting when the downloaded image first reaches the check.
size_t gKeysPendingAtCheck = 0;

// The person answers the box that follows the check when it opens.
FakeKeyCode* gKeys = nullptr;
EFI_STATUS RecordLoad(ByteSpan) {
  // The Enter is queued while the image loads, so the box that opens next finds it waiting. A test
  // in which loading happens needs no key of its own for that box.
  KEY_CODE_RECORD enter = {};
  enter.unicode_char = CHAR_CARRIAGE_RETURN;
  gKeys->Press(enter);
  ++gFlash.loads;
  return EFI_SUCCESS;
}
EFI_STATUS RecordVerify(ByteSpan, FLASH_IMAGE_INFO* info) {
  // The increment makes this true on the first call only, which comes before RecordLoad() adds its
  // Enter. The count is thus what was left over from the download.
  if (gFlash.verifies++ == 0) gKeysPendingAtCheck = gKeys->PendingKeys();
  *info = {"ZX90M-KESTRL", "39", "01", "05/06/2020"};
  // The image information is filled in even when the image is refused.
  return gFlash.accept ? EFI_SUCCESS : EFI_UNSUPPORTED;
}
EFI_STATUS RecordFlash(ByteSpan, CHAR16*, size_t) {
  ++gFlash.flashes;
  return EFI_SUCCESS;
}
void RecordReset() { ++gFlash.resets; }
void RecordRestore() { ++gFlash.restores; }

// The flash window as far as the update sees it: a root and the Internet button.
constexpr uint32_t kFlashRootId = 700416;
constexpr uint32_t kInternetButtonId = 700430;
constexpr WINDOW_CONTROL_ROW kFlashRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kFlashRootId, kFlashRootId + 2048},
    {StartInternetUpdate, kStrFlashInternetButton, 105, kWidgetButton, kFlashRootId,
     kInternetButtonId, kInternetButtonId + 2048},
};
constexpr LAYOUT_ROW kFlashLayout[] = {LayoutTableEnd()};

// The root has token 0 and gets no code; the button has a string token and gets the token button
// code.
uint32_t FlashRowCode(const WINDOW_CONTROL_ROW& row) {
  return row.token != 0 ? kCodeTokenButton : 0;
}

// Each test creates its network fakes as locals after SetUp() and leaves them before TearDown().
// The HTTP peer, the stage and the flash window live for the whole test.
class OnlineUpdate : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    KeepFirmwareServices(firmware().DriverImage(), SystemTable());
    ASSERT_TRUE(stage_.Start(&firmware()));
    InstallFrontEndCalls();
    BuildConfirmDialog();
    firmware().variables().Put(u"PlatformLang", kGlobalVariableGuid, kStoredAttributes,
                               {'e', 'n', '-', 'U', 'S', 0});
    // This sets gEngineHiiHandle, through which InternetButton() reads the button's text.
    RegisterDriverStrings();
    ASSERT_TRUE(peer_.Started());
    // Tests start with the network stack on. The two stack-off tests call StackIs(false)
    // themselves.
    StackIs(true);
    gFlash = {};
    // Points into this test's stage, so it must be set again for each test before any recorded
    // step runs.
    gKeys = &stage_.key_code();
    gOnlineFlashSteps = {RecordVerify, RecordLoad,  RecordRestore,
                         nullptr,      RecordFlash, RecordReset};
    flash_window_ = BuildWindowTree({kFlashRows, std::size(kFlashRows), kFlashLayout},
                                    {kCodeWindowRoot, true, FlashRowCode});
    ShowNodeTree(flash_window_, nullptr);
    SetReturnWindow(flash_window_, ReturnFocus());
  }

  void TearDown() override {
    // The wizard's tree exists only if the test opened it, hence the null check. The trees go
    // before the front end calls and the firmware are taken away.
    for (ITEM_NODE* tree : {gConfirmDialog, gNetworkWizardRoot, flash_window_}) {
      if (tree != nullptr) DestroyNodeWidgets(tree);
    }
    RemoveFrontEndCalls();
    FirmwareTest::TearDown();
  }

  void RegisterDriverStrings() {
    std::ifstream file(FOYER_DRIVER_STRINGS, std::ios::binary);
    strings_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the buffer empty and raises no error, so this is where
    // it is noticed.
    ASSERT_FALSE(strings_.empty());
    EFI_HII_DATABASE_PROTOCOL* database = nullptr;
    ASSERT_EQ(BootServices()->locate_protocol(&kHiiDatabaseProtocolGuid, nullptr,
                                              reinterpret_cast<void**>(&database)),
              EFI_SUCCESS);
    ASSERT_EQ(database->new_package_list(
                  database, reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(strings_.data()),
                  nullptr, &gEngineHiiHandle),
              EFI_SUCCESS);
  }

  // Writes both variables, since the switch is kept in two places: on is 1 in the first byte of
  // one and 6 at kSetupNetworkByte in the other, off is 0 in both. All other bytes are 0.
  void StackIs(bool on) {
    std::vector<uint8_t> stack(8, 0);
    std::vector<uint8_t> setup(kSetupVariableSize, 0);
    stack[0] = on ? 1 : 0;
    setup[kSetupNetworkByte] = on ? 6 : 0;
    firmware().variables().Put(u"NetworkStackVar", kNetworkStackVariableGuid, kStoredAttributes,
                               stack);
    firmware().variables().Put(u"Setup", kSetupVariableGuid, kStoredAttributes, setup);
  }

  void Enter() {
    stage_.Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);
    stage_.Pass();
  }
  void Type(const std::u16string& text) {
    // One pass per character, so each key is handled before the next is queued.
    for (char16_t c : text) {
      stage_.Press(SCAN_NULL, c);
      stage_.Pass();
    }
  }
  // The Internet button has the focus in the flash window.
  void OpenWizard() {
    // Calls the button's handler directly; the pass after it lets the wizard draw before a test
    // reads the screen.
    StartInternetUpdate(nullptr, 0);
    stage_.Pass();
  }
  void ChooseDhcp() {
    OpenWizard();
    // The first Enter selects the connection type and the second one confirms it. DHCP has the
    // focus when the wizard opens.
    Enter();
    Enter();
  }
  // Through the wizard to the PPPoE account, which is filled in and applied.
  void ConnectByPppoe(const std::u16string& account, const std::u16string& password) {
    OpenWizard();
    // One step down from DHCP is PPPoE; the fixed address is two steps down.
    stage_.Press(SCAN_DOWN);
    stage_.Pass();
    Enter();
    Enter();
    ASSERT_THAT(Shown(), Contains(u"Please enter your PPPoE account and password"));
    Type(account);
    Enter();
    stage_.Press(SCAN_DOWN);
    stage_.Pass();
    Type(password);
    // The handler is called directly, so the test does not depend on moving the focus to a button.
    ApplyConnectionSettings(nullptr, 0);
  }
  std::vector<std::u16string> Shown() { return stage_.ShownTexts(); }
  std::u16string InternetButton() {
    // Reads the string database and not the screen, because the wizard may cover the button. The
    // text is a pool block, copied into the result before it is freed.
    CHAR16* text = GetHiiString(gEngineHiiHandle, kStrFlashInternetButton, nullptr);
    std::u16string shown = text != nullptr ? text : u"";
    BootServices()->free_pool(text);
    return shown;
  }

  GuiStage stage_;
  LoopbackHttpPeer peer_;
  std::vector<uint8_t> strings_;
  ITEM_NODE* flash_window_ = nullptr;
};

// The running firmware is 3803: an index naming it again offers nothing.
TEST_F(OnlineUpdate, DhcpPressedTwiceReadsTheIndexAndFindsTheFirmwareUpToDate) {
  FakeIp4Config2 interface(firmware(), kLease, 3700);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  // The index names the version that is already running, so no archive needs to be served.
  peer_.Serve(kIndexPath, Bytes(IndexOf("3803", "/pub/VORN/mb/rom/ZX90M-KESTRL-3803.zip")));

  // The steps of ChooseDhcp() are written out to check between the two presses that the first one
  // sends nothing.
  OpenWizard();
  EXPECT_THAT(Shown(), Contains(u"Please select the Internet connection type."));
  Enter();
  EXPECT_EQ(resolver.Sent().size(), 0u) << "the first press only selects";
  Enter();

  ASSERT_EQ(resolver.Sent().size(), 1u);
  EXPECT_THAT(resolver.Sessions()[0].destination_address.addr, ElementsAre(192, 0, 2, 53));
  // The peer logs each request line with its connection's number in front, so "#1" is the first
  // connection. The header lines follow in the order they were sent.
  const std::vector<std::string> log = peer_.LoggedLines();
  // Stops the test before the fixed indexes below could run past the end of a short log.
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0], std::string("#1 GET /") + kIndexPath + " HTTP/1.1");
  EXPECT_THAT(log[1], ::testing::StartsWith("Accept:"));
  EXPECT_THAT(log[2], ::testing::StartsWith("Accept-Encoding:"));
  EXPECT_THAT(log[3], ::testing::StartsWith("Host: update.example.test"));
  EXPECT_THAT(log[4], ::testing::StartsWith("Connection:"));
  EXPECT_THAT(Shown(), Contains(u":)"));
  EXPECT_THAT(Shown(), Contains(u"BIOS version is already up to date!"));
  EXPECT_EQ(UpdateSession().connected, 1) << "the link stays up";
  EXPECT_EQ(InternetButton(), u"Internet (Online)");
}

// The newest release wins even when an older one comes last.
TEST_F(OnlineUpdate, ANewerReleaseIsOfferedFetchedOnTheSameConnectionCheckedAndFlashed) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  // Both entries are complete. 3901 is newer than the running 3803 and 3705 is older, so code that
  // took the last entry would choose wrongly.
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/pub/rom/ZX90M-KESTRL-3901.zip") +
                                IndexOf("3705", "/pub/rom/ZX90M-KESTRL-3705.zip")));
  // The default content of 70000 bytes exceeds the 65535 a stored block can hold, so the archive
  // has two blocks, of 65535 and 4465 bytes.
  ZIP_FIELDS capsule;
  peer_.Serve("pub/rom/ZX90M-KESTRL-3901.zip", Archive(capsule));

  ChooseDhcp();
  EXPECT_THAT(Shown(), Contains(u"ZX90M-KESTRL-3901.zip"));
  EXPECT_THAT(Shown(), Not(Contains(u"Downloading, please wait…")));

  // One call answers two boxes: its own Enter takes the offer, and the one queued by RecordLoad()
  // answers the question after the check.
  Enter();  // OK on the offer, then Yes to the last question

  const std::vector<std::string> log = peer_.LoggedLines();
  EXPECT_THAT(log, Contains("#1 GET /pub/rom/ZX90M-KESTRL-3901.zip HTTP/1.1"))
      << "the archive comes over the index's connection";
  EXPECT_EQ(gFlash.loads, 1);
  EXPECT_GE(gFlash.verifies, 2) << "once before the copy to USB, once with the capsule's driver";
  EXPECT_EQ(gFlash.flashes, 1);
  EXPECT_EQ(gFlash.resets, 1);
}

// Device paths of a stick on a root port and of a disk on a SATA port.
std::vector<uint8_t> DrivePath(const std::vector<uint8_t>& port) {
  // An ACPI node for the PCI root bridge (12 bytes), a PCI node for device 0x14, function 0 (6
  // bytes), the given port node, and the 4-byte end node. Only the port node tells the two drives
  // apart.
  std::vector<uint8_t> path = {2, 1, 12, 0, 0xD0, 0x41, 0x03, 0x0A, 0,
                               0, 0, 0,  1, 1,    6,    0,    0x14, 0};
  path.insert(path.end(), port.begin(), port.end());
  path.insert(path.end(), {0x7F, 0xFF, 4, 0});
  return path;
}
// A USB node of 6 bytes: parent port 1, interface 0.
const std::vector<uint8_t> kUsbPort = {3, 5, 6, 0, 1, 0};
// A SATA node of 10 bytes: port 0, 0xFFFF for no port multiplier, and unit 0.
const std::vector<uint8_t> kSataPort = {3, 18, 10, 0, 0, 0, 0xFF, 0xFF, 0, 0};

// A longer file of the capsule's name from an earlier download is replaced by exactly the new
// bytes; a drive that is not on USB is left alone.
TEST_F(OnlineUpdate, TheCheckedCapsuleIsLeftOnTheUsbStickAndNowhereElse) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/pub/rom/ZX90M-KESTRL-3901.zip")));
  ZIP_FIELDS capsule;
  peer_.Serve("pub/rom/ZX90M-KESTRL-3901.zip", Archive(capsule));
  FakeFileSystem stick(BootServices(), u"STICK");
  stick.SetDevicePath(DrivePath(kUsbPort));
  // The old file has 90000 bytes and the new one 70000. Writing over it without cutting it would
  // leave 20000 bytes of 0xEE at the end, and the exact comparison below would fail.
  stick.AddFile(u"ZX90M-KESTRL-VORN-3803.CAP", std::vector<uint8_t>(90000, 0xEE));
  FakeFileSystem disk(BootServices(), u"DISK");
  // The disk has a file system just as the stick does, so only its device path can keep the
  // capsule off it.
  disk.SetDevicePath(DrivePath(kSataPort));

  ChooseDhcp();
  Enter();  // OK on the offer, then Yes to the last question

  EXPECT_EQ(stick.File(u"ZX90M-KESTRL-VORN-3803.CAP"), capsule.content);
  EXPECT_FALSE(disk.File(u"ZX90M-KESTRL-VORN-3803.CAP").has_value());
  // Every file handle opened on the stick must be closed again.
  EXPECT_EQ(stick.OpenFiles(), 0u);
  EXPECT_EQ(gFlash.flashes, 1);
}

// The front end's progress box, watched: the percentages the timer hands it, and at its first
// update a key that arrives while the archive does.
std::vector<UINTN> gProgressShown;
EFI_STATUS EFIAPI WatchedProgress(UINTN action, const CHAR16* title, const CHAR16* text,
                                  const CHAR16* reserved, UINTN percent, void** box,
                                  POST_BOX_KEY* key) {
  if (action == kProgressUpdate) {
    // The list is empty only at the first update, so exactly one Escape is queued, in the middle
    // of the transfer.
    if (gProgressShown.empty()) {
      KEY_CODE_RECORD escape = {};
      escape.scan_code = SCAN_ESC;
      gKeys->Press(escape);
    }
    gProgressShown.push_back(percent);
  }
  // The call is passed on, so the real box is drawn and the test watches the real path.
  return UpdateProgress(action, title, text, reserved, percent, box, key);
}

// The progress box follows a slow transfer from its timer. What the timer runs only draws: a key
// pressed while the archive arrives is still waiting when the download is done.
TEST_F(OnlineUpdate, TheProgressBoxFollowsTheTransferAndLeavesTheKeysToTheFlow) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  // The /slow/ prefix stands only in the index. The archive is served under its plain path,
  // without the prefix.
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/slow/pub/rom/ZX90M-KESTRL-3901.zip")));
  peer_.Serve("pub/rom/ZX90M-KESTRL-3901.zip", Archive(ZIP_FIELDS{}));
  POST_MANAGER_PROTOCOL post_manager = {};
  post_manager.show_post_progress_box = WatchedProgress;
  // A null handle asks the firmware to create a new one. The protocol is a local object, so it
  // must be uninstalled before the test returns.
  EFI_HANDLE post_handle = nullptr;
  ASSERT_EQ(BootServices()->install_protocol_interface(&post_handle, &kPostManagerProtocolGuid,
                                                       EFI_NATIVE_INTERFACE, &post_manager),
            EFI_SUCCESS);
  // The list is global and its emptiness triggers the Escape, so it is cleared before the flow
  // starts.
  gProgressShown.clear();
  ChooseDhcp();

  Enter();  // OK on the offer

  ASSERT_FALSE(gProgressShown.empty()) << "the timer never moved the box";
  // The percentage may repeat but must not go back.
  EXPECT_TRUE(std::is_sorted(gProgressShown.begin(), gProgressShown.end()));
  // A value strictly between 0 and 100 proves that the box moved during the transfer and not only
  // at its ends.
  EXPECT_TRUE(std::any_of(gProgressShown.begin(), gProgressShown.end(),
                          [](UINTN percent) { return percent > 0 && percent < 100; }));
  // The one key is the Escape from WatchedProgress(). A count of 0 would mean that drawing had
  // read the keyboard.
  EXPECT_EQ(gKeysPendingAtCheck, 1u) << "a progress pass took the key";
  BootServices()->uninstall_protocol_interface(post_handle, &kPostManagerProtocolGuid,
                                               &post_manager);
}

TEST_F(OnlineUpdate, AMissingArchiveSaysFileNotFoundAndTakesTheLinkDown) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  // The index is good but nothing is served under this path, so only the second request fails.
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/pub/rom/GONE.zip")));

  ChooseDhcp();
  // The button must say online first; otherwise the offline check below would prove nothing about
  // the failure.
  ASSERT_EQ(InternetButton(), u"Internet (Online)");
  Enter();

  EXPECT_THAT(Shown(), Contains(u"File not found!"));
  EXPECT_EQ(InternetButton(), u"Internet (Offline)");
  EXPECT_EQ(UpdateSession().connected, 0);
  EXPECT_EQ(gFlash.loads, 0);
  EXPECT_EQ(tcp.LiveChildren(), 0u);
}

// What a failed download shows, whatever failed: the archive is not served, does not check, or
// stops arriving.
void ExpectFileNotFoundAndOffline(const std::vector<std::u16string>& shown,
                                  const std::u16string& button) {
  // A free function has no access to the fixture's helpers, so the caller passes in the screen's
  // texts and the button's text.
  EXPECT_THAT(shown, Contains(u"File not found!"));
  EXPECT_EQ(button, u"Internet (Offline)");
  EXPECT_EQ(UpdateSession().connected, 0);
  EXPECT_EQ(gFlash.loads, 0);
}

TEST_F(OnlineUpdate, AnArchiveWithABadCrcSaysFileNotFound) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/pub/rom/ZX90M-KESTRL-3901.zip")));
  ZIP_FIELDS broken;
  // The CRC in the header is one too high while the data is intact, so the failure can only come
  // from comparing the two.
  broken.crc_delta = 1;
  peer_.Serve("pub/rom/ZX90M-KESTRL-3901.zip", Archive(broken));

  ChooseDhcp();
  Enter();

  ExpectFileNotFoundAndOffline(Shown(), InternetButton());
}

TEST_F(OnlineUpdate, AStalledTransferSaysFileNotFound) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/stall/pub/rom/ZX90M-KESTRL-3901.zip")));

  ChooseDhcp();
  Enter();

  ExpectFileNotFoundAndOffline(Shown(), InternetButton());
  // The abandoned transfer must not leave its TCP child behind.
  EXPECT_EQ(tcp.LiveChildren(), 0u);
}

// A portal's page in place of the index names no release: nothing to offer, nothing to fetch.
TEST_F(OnlineUpdate, AnIndexWithoutACompleteReleaseIsNotFound) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes("<html><body>Please log in</body></html>"));

  ChooseDhcp();

  EXPECT_THAT(Shown(), Contains(u"File not found!"));
  // The smiley belongs to the up-to-date message. Its absence shows that an unreadable index is
  // not taken for having nothing newer.
  EXPECT_THAT(Shown(), Not(Contains(u":)")));
  EXPECT_EQ(UpdateSession().connected, 0);
}

TEST_F(OnlineUpdate, AnArchiveTheCapsulesDriverRefusesIsNotFlashedAndTheResidentServiceReturns) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/pub/rom/ZX90M-KESTRL-3901.zip")));
  peer_.Serve("pub/rom/ZX90M-KESTRL-3901.zip", Archive(ZIP_FIELDS{}));
  // Both checks now refuse. One load is still expected below, so the first refusal does not end
  // the flow; the check made after loading decides.
  gFlash.accept = false;
  FakeFileSystem stick(BootServices(), u"STICK");
  stick.SetDevicePath(DrivePath(kUsbPort));

  ChooseDhcp();
  Enter();  // OK on the offer, then Ok on the refusal
  EXPECT_EQ(gFlash.loads, 1);

  EXPECT_EQ(gFlash.flashes, 0);
  EXPECT_EQ(gFlash.resets, 0);
  // Loading replaced the resident service, so a refusal after it has to be followed by exactly one
  // restore.
  EXPECT_EQ(gFlash.restores, 1) << "the resident service is back";
  EXPECT_EQ(UpdateSession().clients.download->session->rom, nullptr)
      << "the refused image is not kept";
  EXPECT_FALSE(stick.File(u"ZX90M-KESTRL-VORN-3803.CAP").has_value()) << "nor copied";
}

TEST_F(OnlineUpdate, AnArchiveWhoseMemberIsNamedAsAPathStartsNothing) {
  FakeIp4Config2 interface(firmware(), kLease, 100);
  FakeUdp4Service resolver(firmware(), Answering);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes(IndexOf("3901", "/pub/rom/ZX90M-KESTRL-3901.zip")));
  ZIP_FIELDS boot_loader;
  // The name has directories in it, so used as it stands it would lead to another folder of the
  // stick.
  boot_loader.name = "EFI/BOOT/BOOTX64.CAP";
  peer_.Serve("pub/rom/ZX90M-KESTRL-3901.zip", Archive(boot_loader));
  FakeFileSystem stick(BootServices(), u"STICK");
  stick.SetDevicePath(DrivePath(kUsbPort));

  ChooseDhcp();
  // The keys are queued by hand because the flow never reaches RecordLoad(), which would otherwise
  // add the Enter for the closing box. All three must be waiting before the single pass, which
  // runs the whole flow.
  stage_.Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);  // OK on the offer
  stage_.Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);  // read by the pass that shows the download
  stage_.Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);  // Ok on the refusal
  stage_.Pass();

  EXPECT_EQ(gFlash.loads, 0);
  EXPECT_EQ(gFlash.verifies, 0) << "the image never reaches the check, nor a drive";
  EXPECT_EQ(gFlash.flashes, 0);
  // The log covers every fake file system, so it also shows that the stick was not even searched
  // for the name.
  EXPECT_TRUE(FakeFileSystem::OpenLog().empty()) << "no file was opened on the stick";
}

// A PPPoE client whose first port finds no server and whose second one opens a session.
struct PPPOE_RECORD {
  std::vector<EFI_HANDLE> inits;
  std::string login;
  std::string password;
  int stops = 0;
};
// Global for the same reason as gFlash: the protocol's functions have no place for test data.
// TwoPortPppoe clears it.
PPPOE_RECORD gPppoe;
// Made-up values that are only stored and compared here, never followed as pointers.
EFI_HANDLE const kPort[2] = {reinterpret_cast<EFI_HANDLE>(0x1001),
                             reinterpret_cast<EFI_HANDLE>(0x1002)};
PPPOE_SERVICE* const kService = reinterpret_cast<PPPOE_SERVICE*>(0x2002);

EFI_STATUS EFIAPI TwoPorts(PPPOE_CLIENT_PROTOCOL*, UINTN* count, EFI_HANDLE** handles) {
  // The list is a pool block and not kPort itself, so that the caller can free it like any handle
  // buffer.
  gBootServices->allocate_pool(EfiBootServicesData, sizeof(kPort),
                               reinterpret_cast<void**>(handles));
  std::copy(std::begin(kPort), std::end(kPort), *handles);
  *count = 2;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI RecordInit(PPPOE_CLIENT_PROTOCOL*, EFI_HANDLE port, PPPOE_SERVICE** service,
                             PPPOE_CONFIG* config) {
  gPppoe.inits.push_back(port);
  // Account and password are copied out during the call, because the caller may wipe its
  // configuration afterwards.
  gPppoe.login = config->login_name;
  gPppoe.password = config->password;
  *service = kService;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI SecondPortAnswers(PPPOE_CLIENT_PROTOCOL*, PPPOE_SERVICE*) {
  // Looks at the port initialized last, so pppoe_init must have run before. The first port times
  // out and the second succeeds.
  return gPppoe.inits.back() == kPort[1] ? EFI_SUCCESS : EFI_TIMEOUT;
}
EFI_STATUS EFIAPI OpenSession(PPPOE_CLIENT_PROTOCOL*, PPPOE_SERVICE*, uint8_t* address,
                              uint8_t* dns) {
  const uint8_t local[] = {10, 64, 0, 5};
  // The resolver given by the link. The test expects the name query to go to this address.
  const uint8_t resolver[] = {10, 64, 0, 1};
  std::copy(std::begin(local), std::end(local), address);
  std::copy(std::begin(resolver), std::end(resolver), dns);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI RecordStop(PPPOE_CLIENT_PROTOCOL*, PPPOE_SERVICE*) {
  ++gPppoe.stops;
  return EFI_SUCCESS;
}

// The PPPoE client over two ports of which the second answers, recording what it is asked;
// the real client is back when the test ends.
class TwoPortPppoe {
 public:
  // The whole protocol is saved before the body replaces its functions. The destructor puts it
  // back even when a failed assertion ends the test early.
  TwoPortPppoe() : real_(gPppoeClientProtocol) {
    gPppoeClientProtocol.device_handle = TwoPorts;
    gPppoeClientProtocol.pppoe_init = RecordInit;
    gPppoeClientProtocol.discovery = SecondPortAnswers;
    gPppoeClientProtocol.session = OpenSession;
    gPppoeClientProtocol.pppoe_stop = RecordStop;
    gPppoe = {};
  }
  ~TwoPortPppoe() { gPppoeClientProtocol = real_; }
  TwoPortPppoe(const TwoPortPppoe&) = delete;
  TwoPortPppoe& operator=(const TwoPortPppoe&) = delete;

 private:
  const PPPOE_CLIENT_PROTOCOL real_;
};

TEST_F(OnlineUpdate, PppoeTriesTheSecondPortAndAsksTheLinksResolverThroughIt) {
  const TwoPortPppoe pppoe;
  // There is a UDP and a TCP fake for each port, so the test can see which link the traffic used.
  FakeUdp4Service first_udp(firmware(), Answering);
  FakeUdp4Service second_udp(firmware(), Answering);
  FakeTcp4Service first_tcp(firmware(), peer_.Port());
  FakeTcp4Service second_tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes(IndexOf("3803", "/pub/rom/ZX90M-KESTRL-3803.zip")));

  ConnectByPppoe(u"alice", u"secret");

  EXPECT_THAT(gPppoe.inits, ElementsAre(kPort[0], kPort[1]));
  EXPECT_EQ(gPppoe.login, "alice");
  EXPECT_EQ(gPppoe.password, "secret");
  // Only the failed first port is stopped; the second one's service still carries the link.
  EXPECT_EQ(gPppoe.stops, 1) << "the first port's service is stopped before the second starts";
  EXPECT_TRUE(first_udp.Sent().empty());
  ASSERT_EQ(second_udp.Sent().size(), 1u);
  EXPECT_THAT(second_udp.Sessions()[0].destination_address.addr, ElementsAre(10, 64, 0, 1));
  EXPECT_THAT(Shown(), Contains(u"BIOS version is already up to date!"));
}

TEST_F(OnlineUpdate, APppoePasswordTypedInTheWizardIsWipedFromEveryPoolBlockFreedOnTheWay) {
  const TwoPortPppoe pppoe;
  FakeUdp4Service first_udp(firmware(), Answering);
  FakeUdp4Service second_udp(firmware(), Answering);
  FakeTcp4Service first_tcp(firmware(), peer_.Port());
  FakeTcp4Service second_tcp(firmware(), peer_.Port());
  peer_.Serve(kIndexPath, Bytes(IndexOf("3803", "/pub/rom/ZX90M-KESTRL-3803.zip")));
  const std::string secret = "Qz7xPw9k";
  // The wizard holds the password as 16-bit characters, low byte first, and the client takes it as
  // 8-bit ones. "Q" is 0x51 0x00 in the first form and 0x51 in the second, so both patterns are
  // watched.
  std::vector<uint8_t> wide;
  for (char c : secret) wide.insert(wide.end(), {static_cast<uint8_t>(c), 0});
  const std::vector<uint8_t> narrow(secret.begin(), secret.end());
  // Watching starts before the first key, so blocks freed while typing are covered too.
  firmware().pool().WatchFor(wide);
  firmware().pool().WatchFor(narrow);

  ConnectByPppoe(u"alice", u"Qz7xPw9k");
  // Proves that the password really went all the way; without this the check for leftover copies
  // could pass on a run that never used it.
  ASSERT_EQ(gPppoe.password, secret);
  ASSERT_THAT(Shown(), Contains(u"BIOS version is already up to date!"));

  // The wizard's field keeps what was typed while the wizard exists, for a new connection;
  // every copy made on the way is wiped before it is freed.
  for (const FakePool::BLOCK& block : firmware().pool().FreedBlocksHoldingWatched()) {
    ADD_FAILURE() << "a pool block of " << block.size << " bytes (allocation #" << block.sequence
                  << ") was freed with the password in it";
  }
  EXPECT_THAT(Shown(), testing::Not(Contains(u"Qz7xPw9k")));
}

// The stock firmware has the IPv4 configuration II protocol only: the fixed address uses it.
TEST_F(OnlineUpdate, AFixedAddressWithASilentResolverAsksThreeTimesThenFails) {
  FakeIp4Config2 interface(firmware(), kLease, std::nullopt);
  FakeUdp4Service resolver(firmware(), Silent);
  FakeTcp4Service tcp(firmware(), peer_.Port());
  OpenWizard();
  // Two steps down from DHCP, one pass each, reach the fixed address.
  stage_.Press(SCAN_DOWN);
  stage_.Pass();
  stage_.Press(SCAN_DOWN);
  stage_.Pass();
  Enter();
  Enter();
  ASSERT_THAT(Shown(), Contains(u"Please enter the following addresses:"));

  // The first octet keeps to a unicast class: 250 is refused, and Enter closes the refusal.
  const uint16_t first_octet = gFixedIpFields[0];
  // The backspace clears the box's old value before the new digits.
  Type(u"\b250");
  // Two Enters are needed: this one ends the entry and brings up the refusal, and the one from
  // Enter() closes it. It has to be queued beforehand because the refusal waits for a key within
  // the same pass.
  stage_.Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);
  Enter();
  EXPECT_EQ(gFixedIpFields[0], first_octet);
  // The rest as if typed: the boxes show the fields, and OK takes over what they show.
  const uint16_t fields[kFixedIpFieldCount] = {192, 0, 2, 20, 255, 255, 255, 0,
                                               192, 0, 2, 1,  192, 0,   2,   99};
  std::copy(std::begin(fields), std::end(fields), gFixedIpFields);
  // The boxes must be refreshed from the array first. Applying them before that would write their
  // old contents back over it.
  RefreshNodeValues(gNetworkWizardRoot);
  ApplyNodeUpdates(gNetworkWizardRoot);
  ApplyConnectionSettings(nullptr, 0);

  // The name server entered above, ending in 99, is asked first. The two further attempts go to
  // the one ending in 53.
  ASSERT_EQ(resolver.Sent().size(), 3u);
  EXPECT_EQ(resolver.Sessions()[0].destination_address.addr[3], 99);
  EXPECT_EQ(resolver.Sessions()[1].destination_address.addr[3], 53);
  EXPECT_EQ(resolver.Sessions()[2].destination_address.addr[3], 53);
  EXPECT_THAT(Shown(), Contains(u"Connection Failed."));
  EXPECT_EQ(UpdateSession().connected, 0);
}

TEST_F(OnlineUpdate, WithTheStackOffYesSwitchesItOnAndResetsIntoTheFlashUtility) {
  StackIs(false);
  // Queued before the call because the question is asked and answered inside
  // StartInternetUpdate().
  stage_.Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);  // Yes to the question
  StartInternetUpdate(nullptr, 0);

  ASSERT_TRUE(firmware().WasReset());
  // Both places that hold the switch must be changed, to the same values that StackIs(true)
  // writes.
  EXPECT_EQ(firmware().variables().Find(u"NetworkStackVar", kNetworkStackVariableGuid)->data[0], 1);
  EXPECT_EQ(firmware().variables().Find(u"Setup", kSetupVariableGuid)->data[kSetupNetworkByte], 6);
  // The one-byte flag survives the reset and is what leads the next start into the flash utility.
  const auto* flag = firmware().variables().Find(u"DudezIdUzored", kFlashUpdateRequestGuid);
  ASSERT_NE(flag, nullptr);
  EXPECT_THAT(flag->data, ElementsAre(1));
}

TEST_F(OnlineUpdate, WithTheStackOffAFailedWriteNeitherResetsNorWritesTheRest) {
  StackIs(false);
  // Set after StackIs(), so the first write that the flow makes is the one that fails.
  firmware().variables().FailNthWrite(1);
  stage_.Press(SCAN_NULL, CHAR_CARRIAGE_RETURN);
  StartInternetUpdate(nullptr, 0);

  EXPECT_FALSE(firmware().WasReset());
  // The value is still what StackIs(false) stored, and the flag is absent, so the flow stopped at
  // the failed write.
  EXPECT_EQ(firmware().variables().Find(u"Setup", kSetupVariableGuid)->data[kSetupNetworkByte], 0);
  EXPECT_EQ(firmware().variables().Find(u"DudezIdUzored", kFlashUpdateRequestGuid), nullptr);
}

}  // namespace
