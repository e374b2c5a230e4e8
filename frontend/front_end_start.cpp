#include "frontend/front_end_start.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "browser/engine/control_callbacks.h"
#include "browser/engine/form_tables.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/post_services.h"
#include "browser/engine/setup_browser_entry.h"
#include "browser/engine/setup_data.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/firmware_tables.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "browser/string_tokens.h"
#include "browser/text/timer_object.h"
#include "browser/variables/defaults_caches.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_calls_table.h"
#include "frontend/front_end_pass_work.h"
#include "frontend/front_end_state.h"
#include "frontend/hot_keys.h"
#include "frontend/list_popup.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/front_page.h"
#include "frontend/pages/qx_page.h"
#include "frontend/password_dialog.h"
#include "frontend/pointer_device_source.h"
#include "frontend/progress_window.h"
#include "frontend/service/setup_service.h"
#include "frontend/theme.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/flash_utility.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/cursor_element.h"
#include "gui/framework/font_table.h"
#include "gui/framework/pointer_dispatcher.h"
#include "gui/framework/redraw_manager.h"
#include "gui/framework/root_element.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/tooltip.h"
#include "gui/framework/view.h"
#include "gui/render/screen_surface.h"
#include "gui/widgets/cursor_window.h"
#include "platform/byte_reader.h"
#include "platform/hardware.h"
#include "post/boot/boot_menu.h"
#include "post/boot/boot_options.h"
#include "post/boot/setup_entry_signal.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "post/string_tokens.h"
#include "uefi/board_contract.h"
#include "uefi/configuration_table.h"
#include "uefi/global_variable.h"
#include "uefi/post_manager.h"

namespace {

constexpr uint32_t kModeWidth = 1024;

// What the version line prints.
constexpr uint32_t kVersionMajor = 2;
constexpr uint32_t kVersionMinor = 0x17;
constexpr uint32_t kVersionBuild = 0x1246;
// The build year, its decimal digits read as hexadecimal digits so that "%04x" prints it.
constexpr char16_t kBuildYear[] = u"2018";
constexpr UINTN kVersionRoom = 20;

// The backdrop: a black page behind the boot menu and while the pages are built.
constexpr int32_t kBackdropViewId = 4352;
constexpr LAYOUT_ROW kBackdropLayout[] = {
    LayoutRow(kBackdropViewId, kAttrX, 0u),
    LayoutRow(kBackdropViewId, kAttrY, 0u),
    LayoutRow(kBackdropViewId, kAttrWidth, static_cast<uint32_t>(kDesignWidth)),
    LayoutRow(kBackdropViewId, kAttrHeight, static_cast<uint32_t>(theme::backdrop::kHeight)),
    LayoutRow(kBackdropViewId, kAttrBackgroundColor, theme::backdrop::kColour),
    LayoutViewEnd(kBackdropViewId),
    LayoutTableEnd(),
};
ITEM_RECORD gBackdropRecord = {};

// The reset of the chipset's reset-control port, when its full-reset bit is set.
constexpr uint16_t kResetControlPort = 0xCF9;
constexpr uint8_t kResetControlFullReset = 0x08;
constexpr uint8_t kResetControlHardReset = 0x0E;

// The hand-off HOB: header (type, length, reserved), version, then the boot mode.
constexpr UINTN kHandOffBootModeOffset = 12;

CPointerDeviceSource* gPointerSource = nullptr;
// Why the pages could not be entered; the run then ends with it.
EFI_STATUS gSetupEntryStatus = EFI_SUCCESS;
// Setup that opens on the QX page shows it before the Advanced mode is built: the Advanced mode's
// trees have no widgets until F7 leaves for them, so building them after the first frame changes
// nothing on screen.
bool gAdvancedModeDeferred = false;

// The POST manager's operations that the front end replaces while it runs.
struct POST_OPERATIONS {
  decltype(POST_MANAGER_PROTOCOL::show_post_message_box) message_box;
  decltype(POST_MANAGER_PROTOCOL::show_post_menu) menu;
  decltype(POST_MANAGER_PROTOCOL::show_post_progress_box) progress_box;
  decltype(POST_MANAGER_PROTOCOL::start_post_progress_bar) start_progress_bar;
  decltype(POST_MANAGER_PROTOCOL::step_post_progress_bar) step_progress_bar;
};

POST_MANAGER_PROTOCOL* LocatePostManager() {
  void* interface = nullptr;
  if (gBootServices->locate_protocol(&kPostManagerProtocolGuid, nullptr, &interface) !=
      EFI_SUCCESS) {
    return nullptr;
  }
  return static_cast<POST_MANAGER_PROTOCOL*>(interface);
}

POST_OPERATIONS TakeOverPostOperations(POST_MANAGER_PROTOCOL* post) {
  POST_OPERATIONS saved = {post->show_post_message_box, post->show_post_menu,
                           post->show_post_progress_box, post->start_post_progress_bar,
                           post->step_post_progress_bar};
  post->show_post_message_box = ShowMessageStrings;
  post->show_post_menu = ShowListPopup;
  post->show_post_progress_box = UpdateProgress;
  post->start_post_progress_bar = IgnoreStartPostProgressBar;
  post->step_post_progress_bar = IgnoreStepPostProgressBar;
  return saved;
}

void GiveBackPostOperations(POST_MANAGER_PROTOCOL* post, const POST_OPERATIONS& saved) {
  post->show_post_menu = saved.menu;
  post->show_post_message_box = saved.message_box;
  post->start_post_progress_bar = saved.start_progress_bar;
  post->step_post_progress_bar = saved.step_progress_bar;
  post->show_post_progress_box = saved.progress_box;
}

// Writes the version and build year into the version line of every language, until a language
// lacks the line.
void FillVersionLine() {
  uint32_t build_year = 0;
  for (char16_t digit : std::u16string_view(kBuildYear)) {
    build_year = build_year * 16 + static_cast<uint32_t>(digit - u'0');
  }
  // POST loads the list; setup entered by a driver's form request may come first.
  if (gLanguageCount == 0) LoadPlatformLanguages();
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const LANGUAGE_ENTRY& language = gLanguageList[i];
    CHAR16* format = GetHiiString(gEngineHiiHandle, kStrVersionLine, language.code);
    if (format == nullptr) break;
    const UINTN capacity = std::char_traits<char16_t>::length(format) + kVersionRoom / 2;
    auto* line = static_cast<CHAR16*>(AllocZeroedBuffer(capacity * sizeof(CHAR16)));
    if (line != nullptr) {
      SPrintWide(line, capacity, format, kVersionMajor, kVersionMinor, kVersionBuild, build_year);
      HiiSetStringForLanguage(gEngineHiiHandle, kStrVersionLine, language.code, line);
    }
    FreePoolBuffer(line);
    FreePoolBuffer(format);
  }
}

uint32_t HandOffBootMode() {
  const auto* hob = static_cast<const uint8_t*>(GetConfigurationTable(kHobListGuid));
  if (hob == nullptr) return 0;
  ByteReader header(ByteSpan(hob, kHandOffBootModeOffset + sizeof(uint32_t)));
  header.Le16();
  const uint16_t length = header.Le16();
  if (length < kHandOffBootModeOffset + sizeof(uint32_t)) return 0;
  header.Le32();
  header.Le32();
  const uint32_t boot_mode = header.Le32();
  return header.Failed() ? 0 : boot_mode;
}

// A byte of a variable; 0 when it cannot be read or is too short.
uint8_t VariableByte(const CHAR16* name, const EFI_GUID& guid, UINTN offset) {
  UINTN size = 0;
  auto* data = static_cast<uint8_t*>(ReadNvramVariable(name, &guid, nullptr, &size));
  const uint8_t value = data != nullptr && offset < size ? data[offset] : 0;
  FreePoolBuffer(data);
  return value;
}

void BuildSharedWindow(void (*build)(), ITEM_NODE** tree) {
  build();
  if (*tree == nullptr) return;
  CreateNodeWidgets(*tree);
  BindOrRefreshNodeTree(*tree, kBind);
}

void SetUpBackdrop() {
  gBackdropRecord = ITEM_RECORD{.kind = kItemWindow};
  gBackdropNode = ITEM_NODE{};
  gBackdropNode.record = &gBackdropRecord;
  gBackdropNode.type_code = kWidgetPageContainer;
  gBackdropNode.view_id = kBackdropViewId;
  FreeAttributeList(&gBackdropNode.attributes);
  ApplyLayoutTable(&gBackdropNode, kBackdropLayout);
}

void SetUpRootViews() {
  CRootElement* root = CRootElement::GetInstance();
  root->CreateScreen(static_cast<int32_t>(gScreenWidth), static_cast<int32_t>(gScreenHeight));
  CView* screen = root->GetScreenView();
  // The screen, its tooltip and cursor outlive a run: a later run finds them made.
  if (root->GetTooltip() == nullptr) {
    auto* tooltip = new CTooltip(screen);
    root->SetTooltip(tooltip);
    tooltip->Release();
    root->SetCursorElement(CreateCursorElement(screen));
  }
  CElement* cursor = root->GetCursorElement();
  CView* cursor_view = cursor != nullptr ? cursor->GetView() : nullptr;
  CRedrawManager::GetInstance()->SetUp(screen, cursor_view, root->GetTooltip()->GetView());
  if (cursor_view != nullptr) {
    cursor_view->SetX(static_cast<int32_t>(gScreenWidth / 2));
    cursor_view->SetY(static_cast<int32_t>(gScreenHeight / 2));
  }
  CPointerDispatcher::GetInstance()->SetHitTestRoot(screen);
}

// The setup-entry signal moves the screen to the mode nearest the design layout; the windows
// were laid out for the mode the front end measured at its start, so that one comes back.
void KeepFrontEndMode() {
  if (gGop == nullptr || gGop->mode == nullptr || gGop->mode->info == nullptr) return;
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = gGop->mode->info;
  if (info->horizontal_resolution == gScreenWidth && info->vertical_resolution == gScreenHeight)
    return;
  SetClosestGopMode(gScreenWidth, gScreenHeight);
}

// Builds the engine's tables, caches and the Advanced mode. False when setup cannot be shown.
// The language to go back to when the user leaves without saving, taken anew at each run. The
// engine reads "PlatformLang" only when it first looks a string up, which may not have happened
// yet: then the variable is the language in use.
void TakeLanguageAtEntry() {
  std::memset(gLanguageAtEntry, 0, sizeof(gLanguageAtEntry));
  if (gPlatformLanguage[0] != 0) {
    std::memcpy(gLanguageAtEntry, gPlatformLanguage, kLanguageCodeSize - 1);
    return;
  }
  UINTN size = 0;
  const PoolPtr<char> stored(
      static_cast<char*>(ReadNvramVariable(u"PlatformLang", &kGlobalVariableGuid, nullptr, &size)));
  if (stored != nullptr) {
    std::memcpy(gLanguageAtEntry, stored.get(),
                strnlen(stored.get(), std::min<UINTN>(size, kLanguageCodeSize - 1)));
  }
}

// Whether "Setup" asks for the QX page first.
bool StartsInQxMode() {
  uint8_t* setup = nullptr;
  UINTN size = 0;
  return FindVariableByName(u"Setup", &kSetupVariableGuid, reinterpret_cast<void**>(&setup),
                            &size) == EFI_SUCCESS &&
         setup != nullptr && kSetupStartInQxOffset < size && setup[kSetupStartInQxOffset] != 0;
}

bool BuildSetupState() {
  SetEnterSetup(false);
  SignalSetupEnter();
  KeepFrontEndMode();
  const EFI_STATUS registered = RegisterFormsPackages();
  if (EFI_ERROR(registered)) {
    gSetupEntryStatus = registered;
    return false;
  }
  SendFormOpenClose(kCallbackFormOpen);
  EFI_STATUS status = BuildDefaultsCaches();
  if (status == EFI_SUCCESS) status = BuildVariableCache(gStandardDefaultsCache);
  if (status != EFI_SUCCESS) {
    FreeStoredValueSnapshot();
    gSetupEntryStatus = status;
    return false;
  }
  SendFormOpenClose(kCallbackFormClose);
  TakeLanguageAtEntry();
  FreeStoredValueSnapshot();
  CallHook(HOOK_FIX_UP_PAGES, nullptr);
  CallHook(HOOK_SETUP_ENTERED, nullptr);
  UINTN marker_slot = 0;
  if (FindVariableByStoreId(&marker_slot) != nullptr) {
    const uint16_t no_reset = 0;
    SetSetupValue(marker_slot, 0, sizeof(no_reset), &no_reset);
  }
  TakeEntryValueCopies();
  RefreshBoardInfo();
  FillQxPageInfo();
  gAdvancedModeDeferred = StartsInQxMode() && gQxPageRoot != nullptr;
  status = gAdvancedModeDeferred ? EFI_SUCCESS : BuildAdvancedMode();
  if (status != EFI_SUCCESS) {
    gSetupEntryStatus = status;
    return false;
  }
  if (VariableByte(kQuickPicksClearedVariable, kSetupUtilityVariableGuid, 0) == 0) {
    AddDefaultQuickPicks();
  }
  LoadQuickPicks();
  return true;
}

void RunFrontEnd() {
  SetUpRootViews();
  CApplication* application = CApplication::GetInstance();
  gSetupEntryStatus = EFI_SUCCESS;
  // The engine's text-mode key handling reads the same hot keys.
  gHotKeyRows = HOT_KEY_TABLE;

  gFrontPageEntersSetup = EnterSetupPages;
  BuildSharedWindow(BuildFrontPage, &gFrontPageTree);
  BuildSharedWindow(BuildConfirmDialog, &gConfirmDialog);
  BuildSharedWindow(BuildBootOrderPopup, &gBootOrderPopupTree);
  BuildSharedWindow(BuildPasswordDialog, &gPasswordDialogTree);
  BuildSharedWindow(BuildBbsPopup, &gBbsPopupTree);
  BuildSharedWindow(BuildFileSystemPopup, &gListPopupTree);
  BuildSharedWindow(BuildProgressWindow, &gProgressTree);
  SetUpBackdrop();
  LoadFrontEndResources();
  InstallFrontEndCalls();

  POST_MANAGER_PROTOCOL* post = LocatePostManager();
  POST_OPERATIONS saved = {};
  if (post != nullptr) saved = TakeOverPostOperations(post);

  if (PostStatus().state == kPostBootMenuRequested) {
    SetEnterSetup(false);
    ShowPostBootMenu();
    SetEnterSetup(true);
  }
  SetPostState(kPostFrontEndRunning);

  const uint32_t boot_mode = HandOffBootMode();
  bool pages_shown = false;
  if (boot_mode == kBootModeFlashUpdate || boot_mode == kBootModeRecovery) {
    RunFlashUtility();
  } else {
    EnterSetupPages();
    pages_shown = gSetupEntryStatus == EFI_SUCCESS;
  }
  if (VariableByte(kFlashUpdateRequestVariable, kFlashUpdateRequestGuid, 0) == 1) {
    RunFlashUtility();
  }
  // Without pages or a tool there is nothing to leave by: the run ends at once.
  if (pages_shown || gFlashRoot != nullptr) application->Run();

  if (post != nullptr) GiveBackPostOperations(post, saved);
  RemoveFrontEndCalls();
}

void ClearScreen() {
  const UINTN bytes = UINTN{gScreenWidth} * gScreenHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  auto* black = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(AllocZeroedBuffer(bytes));
  if (black == nullptr) return;
  gGop->blt(gGop, black, EfiBltBufferToVideo, 0, 0, 0, 0, gScreenWidth, gScreenHeight, 0);
  FreePoolBuffer(black);
}

// The runtime ResetSystem, warm.
void ResetSystem() { gRuntimeServices->reset_system(EfiResetWarm, EFI_SUCCESS, 0, nullptr); }

void ResetMachine() {
  CallHook(HOOK_BEFORE_SYSTEM_RESET, nullptr);
  if ((PortRead8(kResetControlPort) & kResetControlFullReset) != 0) {
    PortWrite8(kResetControlPort, kResetControlHardReset);
  } else {
    ResetSystem();
  }
}

// Takes down what the run built: the widgets of every tree and the trees themselves.
void FreeSharedWindows() {
  FreeFrontPageWindows();
  for (ITEM_NODE** tree : {&gFrontPageTree, &gConfirmDialog, &gBootOrderPopupTree,
                           &gPasswordDialogTree, &gBbsPopupTree, &gListPopupTree, &gProgressTree}) {
    if (*tree == nullptr) continue;
    DestroyNodeWidgets(*tree);
    FreeWindowTree(*tree);
    *tree = nullptr;
  }
  DestroyNodeWidgets(&gBackdropNode);
  FreeAttributeList(&gBackdropNode.attributes);
  ResetWindowStack();
  gLastShownRecord = nullptr;
}

}  // namespace

void ComputeScreenScale(uint32_t width, uint32_t height) {
  SetScreenScale(1.0F, 1.0F);
  if (width == kDesignWidth && height == kDesignHeight) return;
  SetScreenScale(static_cast<float>(width) * (1.0F / kDesignWidth),
                 static_cast<float>(height) / static_cast<float>(kDesignHeight));
}

void SetGopMode1024(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop) {
  if (gop == nullptr) return;
  for (uint32_t mode = 0;; ++mode) {
    UINTN size = 0;
    EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info = nullptr;
    if (gop->query_mode(gop, mode, &size, &info) != EFI_SUCCESS || info == nullptr) return;
    const bool wanted = info->horizontal_resolution == kModeWidth;
    FreePoolBuffer(info);
    if (wanted) {
      if (gop->mode == nullptr || gop->mode->mode != mode) gop->set_mode(gop, mode);
      return;
    }
  }
}

void LoadFrontEndResources() {
  if (GetFontTableSize() != 0) return;  // the fonts of an earlier run stay loaded
  for (const EFI_GUID& font : kFontFileGuids) {
    void* data = nullptr;
    UINTN size = 0;
    if (ReadFirmwareVolumeRawSection(font, &data, &size) != EFI_SUCCESS || data == nullptr ||
        size == 0) {
      FreePoolBuffer(data);
      continue;
    }
    auto copy = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
    if (copy != nullptr) {
      std::memcpy(copy.get(), data, size);
      AddFontToTable(font, std::move(copy), size);
    }
    FreePoolBuffer(data);
  }
}

void FreeFrontEndResources() {
  // The font table lives as long as the driver; the next run finds its fonts loaded.
}

EFI_STATUS BuildBootOverrideList() {
  const UINTN entries = CountBootListEntries();
  const UINTN count = entries + 1;
  SetBootMenuChoice(0);
  auto* items = static_cast<POST_MENU_ITEM*>(AllocZeroedBuffer(count * sizeof(POST_MENU_ITEM)));
  if (items == nullptr) return EFI_OUT_OF_RESOURCES;
  for (UINTN i = 0; i < entries; ++i) {
    const CHAR16* name = GetBootListEntryName(i);
    if (name == nullptr || IsBootListEntryDisabled(i, true)) {
      items[i].token = kLeftOutItemToken;
      continue;
    }
    items[i].token = AddOrUpdateString(gEngineHiiHandle, name);
  }
  items[entries].token = kStrEnterSetup;

  ShowNodeTree(&gBackdropNode, nullptr);
  UINTN chosen = 0;
  const EFI_STATUS status =
      ShowListPopup(gEngineHiiHandle, kStrBootMenuTitle, kStrBootMenuHelp, items, count, &chosen);
  if (status == EFI_SUCCESS && chosen < count) {
    if (items[chosen].token == kStrEnterSetup) {
      SetEnterSetup(true);
    } else {
      SetBootMenuChoice(static_cast<uint16_t>(chosen));
    }
  } else {
    // Left without a choice: the boot goes on by "BootOrder".
    SetBootMenuChoice(0);
    CallHook(HOOK_BEFORE_BOOT, nullptr);
  }
  FreePoolBuffer(items);
  return status;
}

void ShowPostBootMenu() {
  const UINTN width = gGop->mode->info->horizontal_resolution;
  const UINTN height = gGop->mode->info->vertical_resolution;
  CScreenSurface::GetInstance()->SaveScreen();
  BuildBootMenuList();
  BuildBootOverrideList();
  if (gPointerDevice != nullptr) {
    gPointerDevice->disable(gPointerDevice);
    gPointerDevice->stop(gPointerDevice);
  }
  CallHook(HOOK_BOOT_MENU_SELECTION, [](UINTN, UINTN) -> UINTN {
    BootFromBootMenu();
    return 0;
  });
  if (gPointerDevice != nullptr) {
    gPointerDevice->set_mode(gPointerDevice, kPointerDeviceModeFrontEnd);
    gPointerDevice->enable(gPointerDevice);
  }
  SetClosestGopMode(width, height);
  CScreenSurface::GetInstance()->RestoreScreen();
}

void EnterSetupPages() {
  gSetupByte453 = VariableByte(u"Setup", kSetupVariableGuid, kSetupBrandImageOffOffset);
  ShowNodeTree(&gBackdropNode, nullptr);
  if (gSetupPagesEntered == 0) {
    // The tables are taken down at the end even when building them stopped half-way.
    gSetupPagesEntered = 1;
    if (!BuildSetupState()) {
      CApplication::GetInstance()->Quit();
      return;
    }
  }
  SetReturnWindow(gMainPagesRoot, gMainPagesRoot != nullptr ? gMainPagesRoot->record : nullptr);
  if (StartsInQxMode() && gQxPageRoot != nullptr) {
    // The pages get their widgets when F7 leaves the QX page for them, not before the first
    // picture.
    SwitchToQxMode();
    return;
  }
  BuildDeferredAdvancedMode();
  // The frame shows even when the first page is missing from the forms.
  ShowNodeTree(gMainPagesRoot, nullptr);
  ShowFirstPage();
}

void BuildDeferredAdvancedMode() {
  if (!gAdvancedModeDeferred) return;
  gAdvancedModeDeferred = false;
  const EFI_STATUS status = BuildAdvancedMode();
  if (status == EFI_SUCCESS) return;
  gSetupEntryStatus = status;
  CApplication::GetInstance()->Quit();
}

EFI_STATUS StartGraphicalFrontEnd(EFI_HANDLE image_handle, EFI_SYSTEM_TABLE* system_table) {
  void* interface = nullptr;
  if (gBootServices->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr, &interface) !=
          EFI_SUCCESS ||
      interface == nullptr) {
    return EFI_NOT_FOUND;
  }
  gGop = static_cast<EFI_GRAPHICS_OUTPUT_PROTOCOL*>(interface);
  SetGopMode1024(gGop);
  gScreenWidth = gGop->mode->info->horizontal_resolution;
  gScreenHeight = gGop->mode->info->vertical_resolution;
  ComputeScreenScale(gScreenWidth, gScreenHeight);

  interface = nullptr;
  if (gBootServices->locate_protocol(&kPointerDeviceProtocolGuid, nullptr, &interface) !=
          EFI_SUCCESS ||
      interface == nullptr) {
    gPointerDevice = nullptr;
    return EFI_NOT_FOUND;
  }
  CScreenSurface::GetInstance()->SetUp(gGop, static_cast<int32_t>(gScreenWidth),
                                       static_cast<int32_t>(gScreenHeight));
  gPointerDevice = static_cast<POINTER_DEVICE_PROTOCOL*>(interface);
  gPointerDevice->set_range(gPointerDevice, 0, 0, static_cast<int32_t>(gScreenWidth),
                            static_cast<int32_t>(gScreenHeight));
  gPointerDevice->set_mode(gPointerDevice, kPointerDeviceModeFrontEnd);
  gPointerDevice->set_input_mode(gPointerDevice, kPointerInputModeOn);
  delete gPointerSource;
  gPointerSource = new CPointerDeviceSource(gPointerDevice, static_cast<int32_t>(gScreenWidth),
                                            static_cast<int32_t>(gScreenHeight));
  gPointerSource->ReadFirstState();
  gPointerSource->SetCursorBoxTest(HitTestMouseCursor);
  CApplication::GetInstance()->SetPointerSource(gPointerSource);
  CApplication::GetInstance()->SetMainPassWork(CFrontEndPassWork::GetInstance());

  RunFrontEnd();

  CApplication::GetInstance()->SetMainPassWork(nullptr);

  ClearScreen();
  WithdrawCursorPointer();
  FreeSharedWindows();
  FreeFrontEndResources();
  if (gPointerDevice != nullptr) gPointerDevice->stop(gPointerDevice);
  CApplication::GetInstance()->SetPointerSource(nullptr);
  if (gSetupPagesEntered != 0) {
    // The pages' records point into the form tables that the cleanup frees.
    FreeAdvancedMode();
    gAdvancedModeDeferred = false;
    SetupBrowserCleanup(EFI_SUCCESS);
    gSetupPagesEntered = 0;
  }
  if (SetupChanges().reset_required) ResetMachine();
  return gSetupEntryStatus;
}

EFI_STATUS RunGraphicalSetup() {
  if (gPostKeyTimer != nullptr) CloseTimerEvent(&gPostKeyTimer);
  SetInSetup(true);
  FillVersionLine();
  const EFI_STATUS status = StartGraphicalFrontEnd(gImageHandle, gSystemTable);
  SetInSetup(false);
  return status;
}
