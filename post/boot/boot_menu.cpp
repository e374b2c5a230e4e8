#include "post/boot/boot_menu.h"

#include "browser/engine/boot_option_tables.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/post_services.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_page_layout.h"
#include "browser/text/text_print.h"
#include "browser/variables/variable_cache.h"
#include "post/boot/boot_launch.h"
#include "post/boot/boot_options.h"
#include "post/boot/setup_entry_signal.h"
#include "post/flow/boot_flow.h"
#include "post/flow/post_status.h"
#include "post/string_tokens.h"
#include "uefi/global_variable.h"
#include "uefi/simple_text.h"

BOOT_MENU_ENTRY* gBootMenuEntries = nullptr;
uint32_t gBootMenuEntryCount = 0;
uint16_t gBootMenuChoice = 0;
bool gBootMenuUseDefaults = false;

void SetBootMenuChoice(uint16_t entry) { gBootMenuChoice = entry; }

namespace {

constexpr uint32_t kBootServicesAccess = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint16_t kUnreadableEntryCount = 2;
constexpr UINTN kBootMenuRows = 31;
constexpr UINTN kBootMenuColumns = 100;
constexpr uint16_t kHiddenItemToken = 1;

// The "BBS MENU" popup.
constexpr UINTN kBbsBoxColumn = 17;
constexpr UINTN kBbsBoxWidth = 35;
constexpr UINTN kBbsTitleColumn = 30;
constexpr UINTN kBbsTitleRow = 8;
constexpr UINTN kBbsTitleBoxRow = 7;
constexpr UINTN kBbsTitleBoxHeight = 3;
constexpr UINTN kBbsListBoxRow = 9;
constexpr UINTN kBbsListColumn = 20;
constexpr UINTN kBbsFirstRow = 10;
constexpr UINTN kBbsVisibleRows = 8;
constexpr UINTN kBbsArrowColumn = 50;
constexpr UINTN kBbsNameChars = 28;
constexpr UINTN kBbsCutChars = 25;
constexpr UINTN kBbsRowsAroundList = 2;
constexpr uint8_t kNormalAttribute = kDefaultTextAttribute;
constexpr uint8_t kCurrentAttribute = kHighlightAttribute;
constexpr CHAR16 kJoinLeft = u'\u251c';
constexpr CHAR16 kJoinRight = u'\u2524';
constexpr CHAR16 kBorder = u'\u2500';
constexpr CHAR16 kArrowUp = u'\u25b2';
constexpr CHAR16 kArrowDown = u'\u25bc';
constexpr uint16_t kScanUp = 0x01;
constexpr uint16_t kScanDown = 0x02;
constexpr uint16_t kScanEscape = 0x17;
constexpr CHAR16 kEnterCharacter = 13;

void WriteBootNowCount(uint16_t count) {
  gRuntimeServices->set_variable(kBootNowCountVariable, &kBootNowCountVariableGuid,
                                 kBootServicesAccess, sizeof(count), &count);
}

uint16_t ReadBootNowCount() {
  uint16_t count = 0;
  UINTN size = sizeof(count);
  uint32_t attributes = 0;
  if (EFI_ERROR(gRuntimeServices->get_variable(kBootNowCountVariable, &kBootNowCountVariableGuid,
                                               &attributes, &size, &count)) ||
      size != sizeof(count)) {
    return kUnreadableEntryCount;
  }
  return count;
}

void ClearBootFlow() {
  gBootFlow = kNormalBootFlow;
  uint32_t value = kNormalBootFlow;
  gRuntimeServices->set_variable(kBootFlowVariable, &kBootFlowVariableGuid, kBootServicesAccess,
                                 sizeof(value), &value);
}

void ChooseDefaults() {
  CallHook(HOOK_BEFORE_BOOT, nullptr);
  gBootMenuChoice = 0;
  gBootMenuUseDefaults = true;
}

// The first boot-list entry of option `number` and how many it has; false for no such option.
bool EntriesOfOption(uint16_t number, UINTN* first, UINTN* count) {
  UINTN entry = 0;
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    const UINTN entries = IsLegacyBootOption(gBootOptions[i]) ? gBootOptions[i].device_count : 1;
    if (gBootOptions[i].number == number) {
      *first = entry;
      *count = entries;
      return true;
    }
    entry += entries;
  }
  return false;
}

// Esc: every enabled entry in the order "BootOrder" gives its options.
void BootInBootOrder() {
  UINTN size = 0;
  PoolPtr<uint16_t> order(static_cast<uint16_t*>(
      ReadNvramVariable(kBootOrderVariable, &kGlobalVariableGuid, nullptr, &size)));
  if (order == nullptr) return;
  for (UINTN i = 0; i < size / sizeof(uint16_t); ++i) {
    UINTN first = 0, count = 0;
    if (!EntriesOfOption(order.get()[i], &first, &count)) continue;
    for (UINTN entry = first; entry < first + count; ++entry) {
      if (!IsBootListEntryDisabled(entry, false)) BootBootListEntry(entry);
    }
  }
}

// The name as the popup shows it: longer names are cut and end in "...".
void CopyShownName(const CHAR16* name, CHAR16 (&shown)[kBbsNameChars + 1]) {
  UINTN length = 0;
  while (name != nullptr && name[length] != 0 && length <= kBbsNameChars) ++length;
  const bool cut = length > kBbsNameChars;
  const UINTN kept = cut ? kBbsCutChars : length;
  for (UINTN i = 0; i < kept; ++i) shown[i] = name[i];
  UINTN end = kept;
  if (cut) {
    for (const CHAR16 dot : {u'.', u'.', u'.'}) shown[end++] = dot;
  }
  shown[end] = 0;
}

struct BBS_MENU {
  INTN current = 0;    // entry index
  INTN highlight = 0;  // row within the visible part
  UINTN visible = 0;
};

void DrawBbsRow(const BBS_MENU& menu, INTN row) {
  const INTN entry = menu.current - menu.highlight + row;
  CHAR16 shown[kBbsNameChars + 1];
  CopyShownName(gBootMenuEntries[entry].name, shown);
  const UINTN screen_row = kBbsFirstRow + static_cast<UINTN>(row);
  FillArea(kBbsListColumn, screen_row, kBbsNameChars, 1, kNormalAttribute);
  PrintAt(kBbsListColumn, screen_row, shown,
          entry == menu.current ? kCurrentAttribute : kNormalAttribute);
}

void DrawBbsArrows(const BBS_MENU& menu) {
  if (kBbsListBoxRow >= gTextRows) return;
  const INTN top = menu.current - menu.highlight;
  PutCharAt(top > 0 ? kArrowUp : kBorder, CellIndex(kBbsArrowColumn, kBbsListBoxRow));
  const UINTN below = kBbsFirstRow + menu.visible;
  const bool more_below = static_cast<UINTN>(top) + menu.visible < gBootMenuEntryCount;
  if (below < gTextRows && gBootMenuEntryCount > kBbsVisibleRows) {
    PutCharAt(more_below ? kArrowDown : kBorder, CellIndex(kBbsArrowColumn, below));
  }
}

void RedrawBbsList(const BBS_MENU& menu) {
  for (INTN row = 0; row < static_cast<INTN>(menu.visible); ++row) DrawBbsRow(menu, row);
  DrawBbsArrows(menu);
  MarkDirtyRows(0, gTextRows - 1);
  FlushScreenBuffer();
}

void DrawBbsFrame(const BBS_MENU& menu) {
  DrawFilledBox(kBbsBoxColumn, kBbsTitleBoxRow, kBbsBoxWidth, kBbsTitleBoxHeight, kNormalAttribute,
                true, false);
  PrintAt(kBbsTitleColumn, kBbsTitleRow, u"BBS MENU", kCurrentAttribute);
  DrawFilledBox(kBbsBoxColumn, kBbsListBoxRow, kBbsBoxWidth, menu.visible + kBbsRowsAroundList,
                kNormalAttribute, true, false);
  if (gTextRows > kBbsListBoxRow) {
    PutCharAt(kJoinLeft, CellIndex(kBbsBoxColumn, kBbsListBoxRow));
    PutCharAt(kJoinRight, CellIndex(kBbsBoxColumn + kBbsBoxWidth - 1, kBbsListBoxRow));
  }
}

// One key of the popup; true when the popup ends.
bool HandleBbsKey(BBS_MENU& menu, const EFI_INPUT_KEY& key) {
  if (key.scan_code == kScanEscape) {
    ChooseDefaults();
    return true;
  }
  if (key.unicode_char == kEnterCharacter) {
    gBootMenuChoice = static_cast<uint16_t>(menu.current);
    gBootMenuUseDefaults = false;
    return true;
  }
  if (key.scan_code == kScanUp && menu.current > 0) {
    --menu.current;
    if (menu.highlight > 0) --menu.highlight;
  } else if (key.scan_code == kScanDown &&
             menu.current + 1 < static_cast<INTN>(gBootMenuEntryCount)) {
    ++menu.current;
    if (menu.highlight + 1 < static_cast<INTN>(menu.visible)) ++menu.highlight;
  }
  return false;
}

}  // namespace

EFI_STATUS BuildBootMenuList() {
  SignalSetupEnter();
  const uint16_t counted = CountBootListEntries();
  WriteBootNowCount(counted);
  const EFI_STATUS cached = BuildVariableCache(nullptr);
  if (EFI_ERROR(cached)) return cached;
  SetTextGeometry(kBootMenuRows, kBootMenuColumns);

  FreeAndNull(&gBootMenuEntries);
  gBootMenuEntryCount = 0;
  // The stored count may be stale or unreadable; the list never outgrows the boot list.
  const uint16_t stored = ReadBootNowCount();
  const uint16_t count = stored < counted ? stored : counted;
  if (count == 0) return EFI_SUCCESS;
  gBootMenuEntries =
      static_cast<BOOT_MENU_ENTRY*>(AllocZeroedBuffer(count * sizeof(BOOT_MENU_ENTRY)));
  if (gBootMenuEntries == nullptr) return EFI_OUT_OF_RESOURCES;
  for (uint16_t i = 0; i < count; ++i) gBootMenuEntries[i] = {GetBootListEntryName(i), i};
  gBootMenuEntryCount = count;
  return EFI_SUCCESS;
}

void BootFromBootMenu() {
  if (PostStatus().enter_setup) return;
  if (gBootMenuUseDefaults) {
    BootInBootOrder();
    return;
  }
  const UINTN chosen = gBootMenuChoice;
  BootBootListEntry(chosen);
  const UINTN entries = CountBootListEntries();
  for (UINTN entry = 0; entry < entries; ++entry) {
    if (entry != chosen && !IsBootListEntryDisabled(entry, false)) BootBootListEntry(entry);
  }
}

EFI_STATUS ShowBootMenuPopup() {
  POST_MANAGER_PROTOCOL* post_manager = nullptr;
  const EFI_STATUS located = gBootServices->locate_protocol(
      &kPostManagerProtocolGuid, nullptr, reinterpret_cast<void**>(&post_manager));
  if (EFI_ERROR(located)) return located;
  ClearTextScreen();
  SetupScreenGeometry();

  const UINTN item_count = UINTN{gBootMenuEntryCount} + 1;
  PoolPtr<POST_MENU_ITEM> items(
      static_cast<POST_MENU_ITEM*>(AllocZeroedBuffer(item_count * sizeof(POST_MENU_ITEM))));
  if (items == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < gBootMenuEntryCount; ++i) {
    const BOOT_MENU_ENTRY& entry = gBootMenuEntries[i];
    const bool shown = entry.name != nullptr && !IsBootListEntryDisabled(entry.entry, false);
    items.get()[i].token =
        shown ? AddOrUpdateString(gEngineHiiHandle, entry.name) : kHiddenItemToken;
  }
  items.get()[item_count - 1].token = kStrEnterSetup;

  UINTN selected = gBootMenuChoice < item_count ? gBootMenuChoice : 0;
  const EFI_STATUS status = post_manager->show_post_menu(
      gEngineHiiHandle, kStrBootMenuTitle, kStrBootMenuHelp, items.get(), item_count, &selected);
  if (status == EFI_ABORTED) {
    ChooseDefaults();
  } else if (EFI_ERROR(status)) {
    gBootMenuChoice = 0;
  } else if (selected == item_count - 1) {
    SetEnterSetup(true);
  } else {
    gBootMenuChoice = static_cast<uint16_t>(selected);
    gBootMenuUseDefaults = false;
  }
  ClearBootFlow();
  return status;
}

void ShowBbsBootMenu() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gSystemTable->con_out;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* in = gSystemTable->con_in;
  if (out == nullptr) return;
  SelectConsoleMode();
  ClearGraphicsScreen();
  ClearTextScreen();
  if (EFI_ERROR(InitScreenBuffers())) return;

  BBS_MENU menu;
  menu.visible = gBootMenuEntryCount < kBbsVisibleRows ? gBootMenuEntryCount : kBbsVisibleRows;
  DrawBbsFrame(menu);
  out->set_cursor_position(out, kBbsListColumn, kBbsFirstRow);
  if (menu.visible != 0)
    RedrawBbsList(menu);
  else {
    MarkDirtyRows(0, gTextRows - 1);
    FlushScreenBuffer();
  }
  if (in == nullptr) return;
  for (;;) {
    EFI_INPUT_KEY key = {};
    // A keyboard that fails is waited on like one with no key: the popup must not spin.
    if (EFI_ERROR(in->read_key_stroke(in, &key))) {
      UINTN index = 0;
      if (EFI_ERROR(gBootServices->wait_for_event(1, &in->wait_for_key, &index))) return;
      continue;
    }
    if (HandleBbsKey(menu, key)) return;
    if (menu.visible != 0) RedrawBbsList(menu);
  }
}
