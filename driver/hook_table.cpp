// The hook table of this firmware: for each hook point, the functions that run there, in order.
// EmptyHook keeps a place that a board may fill; a row without entries runs nothing. Handlers of
// modules that are not part of the driver yet join their rows with those modules.
#include "driver/hook_table.h"

#include "browser/engine/key_action_map.h"
#include "browser/engine/password_encoding.h"
#include "browser/text/text_control_overrides.h"
#include "browser/variables/save_changes.h"
#include "frontend/service/setup_service.h"
#include "post/board/board_hooks.h"
#include "post/board/secure_boot_state.h"
#include "post/boot/boot_menu.h"
#include "post/boot/display_names.h"
#include "post/flow/boot_flow.h"
#include "post/flow/boot_flow_table.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/logo_hooks.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_hot_keys.h"
#include "post/flow/post_manager.h"
#include "post/flow/post_services_table.h"
#include "post/security/hdd_security.h"
#include "post/security/password_check.h"

namespace {

constexpr HOOK_HANDLER kEmpty[] = {EmptyHook};

constexpr HOOK_HANDLER kDrawPostLogo[] = {HookEntry<DrawPostLogoHook>, HookEntry<ApplyPendingReset>,
                                          HookEntry<DrawSecondLogoHook>,
                                          HookEntry<SignalConsoleInputReady>};
constexpr HOOK_HANDLER kCheckBootPassword[] = {HookEntry<CheckUserPasswordHook>,
                                               HookEntry<WatchHddSecurity>};
constexpr HOOK_HANDLER kBeforeSetupEntry[] = {HookEntry<CheckPasswordAtSetupEntry>,
                                              HookEntry<DecorateBootOptionNamesHook>,
                                              HookEntry<CallOsBootManagerCheck>};
constexpr HOOK_HANDLER kDriverEntry[] = {HookEntry<InitPostTextGeometry>,
                                         HookEntry<InstallPostStatusProtocol>};
constexpr HOOK_HANDLER kMapKeyToAction[] = {HookEntry<LookUpKeyActionMap>};
constexpr HOOK_HANDLER kCheckPostKey[] = {HookEntry<PollPostKeys>,
                                          HookEntry<NotifyKeyCheckProtocol>};
constexpr HOOK_HANDLER kBeforeLegacyBoot[] = {EmptyHook, HookEntry<SelectPanelNativeMode>,
                                              HookEntry<ClearLegacyRegionArea>};
constexpr HOOK_HANDLER kAfterLegacyBoot[] = {HookEntry<DeleteLastBoot>, EmptyHook,
                                             HookEntry<RetryLegacyGroupBoot>};
constexpr HOOK_HANDLER kBeforeEfiBoot[] = {
    HookEntry<ClosePendingPostEvent>, HookEntry<SelectPanelNativeMode>,
    HookEntry<CopyLegacyAcpiSmbiosEntries>, HookEntry<NotifyPlatformBeforeStart>,
    HookEntry<FindOsBootManagerFile>};
constexpr HOOK_HANDLER kAfterEfiBoot[] = {EmptyHook, HookEntry<NotifyPlatformAfterStart>};
constexpr HOOK_HANDLER kAfterSaveChanges[] = {EmptyHook, HookEntry<IncrementUpdateCount>};
constexpr HOOK_HANDLER kAfterLoadDefaults[] = {EmptyHook, HookEntry<RefreshSecureBootState>,
                                               HookEntry<RefreshTpmState>};
constexpr HOOK_HANDLER kEncodePassword[] = {HookEntry<EncodePassword>};
constexpr HOOK_HANDLER kGetColors[] = {HookEntry<GetPostColours>};
constexpr HOOK_HANDLER kAfterDiscardChanges[] = {EmptyHook, HookEntry<RefreshSecureBootState>};
constexpr HOOK_HANDLER kShowBootMenu[] = {HookEntry<ShowBootMenuPopup>};
constexpr HOOK_HANDLER kBootMenuSelection[] = {HookEntry<BootChosenEntryHook>};
// The defaults load of the setup pages' F5 and Exit action.
constexpr HOOK_HANDLER kLoadDefaults[] = {HookEntry<ForwardFrameKeyHook>};
constexpr HOOK_HANDLER kBeforeSystemReset[] = {HookEntry<ClearCmosBootFlag>, EmptyHook, EmptyHook,
                                               EmptyHook,
                                               HookEntry<DisableDriveSettingsPreservation>};
constexpr HOOK_HANDLER kMapMouseToAction[] = {HookEntry<MapInputEventToAction>};
// Joining after them: two board entries.
constexpr HOOK_HANDLER kFixUpPages[] = {HookEntry<FixUpSetupPageFlags>,
                                        HookEntry<InstallTextControlOverrides>};
constexpr HOOK_HANDLER kAfterPostScreenReset[] = {EmptyHook, HookEntry<SignalConsoleInputReady>};
constexpr HOOK_HANDLER kSetupEntered[] = {EmptyHook, EmptyHook, HookEntry<ForceCsmWithoutVideo>,
                                          InstallSetupServiceProtocol};

constexpr HOOK_ROW kRows[] = {
    {HOOK_DRAW_POST_LOGO, kHookNoArgument, kDrawPostLogo},
    {HOOK_CHECK_BOOT_PASSWORD, kHookBootPassword, kCheckBootPassword},
    {HOOK_BEFORE_SETUP_ENTRY, kHookNoArgument, kBeforeSetupEntry},
    {HOOK_BEFORE_BOOT, kHookNoArgument, kEmpty},
    {HOOK_DRIVER_ENTRY, kHookNoArgument, kDriverEntry},
    {HOOK_POST_FLOW_START, kHookNoArgument, kEmpty},
    {HOOK_MAP_KEY_TO_ACTION, kHookKeyToAction, kMapKeyToAction},
    {HOOK_CHECK_POST_KEY, kHookTwoArguments, kCheckPostKey},
    {HOOK_BEFORE_LEGACY_BOOT, kHookNoArgument, kBeforeLegacyBoot},
    {HOOK_AFTER_LEGACY_BOOT, kHookNoArgument, kAfterLegacyBoot},
    {HOOK_BEFORE_EFI_BOOT, kHookNoArgument, kBeforeEfiBoot},
    {HOOK_AFTER_EFI_BOOT, kHookNoArgument, kAfterEfiBoot},
    {HOOK_AFTER_SAVE_CHANGES, kHookNoArgument, kAfterSaveChanges},
    {HOOK_AFTER_LOAD_DEFAULTS, kHookNoArgument, kAfterLoadDefaults},
    {HOOK_POST_WAIT_IDLE, kHookNoArgument, kEmpty},
    {HOOK_SPARE_10, kHookOneArgument, kEmpty},
    {HOOK_SPARE_11, kHookOneArgument, kEmpty},
    {HOOK_SPARE_12, kHookOneArgument, kEmpty},
    {HOOK_SPARE_13, kHookOneArgument, kEmpty},
    {HOOK_ENCODE_PASSWORD, kHookTwoArguments, kEncodePassword},
    {HOOK_GET_COLORS, kHookColours, kGetColors},
    {HOOK_KEY_REFUSED, kHookNoArgument, kEmpty},
    {HOOK_AFTER_RESTORE_USER_DEFAULTS, kHookNoArgument, kEmpty},
    {HOOK_AFTER_BUILD_DEFAULTS, kHookNoArgument, kEmpty},
    {HOOK_AFTER_DISCARD_CHANGES, kHookNoArgument, kAfterDiscardChanges},
    {HOOK_VALUE_CHANGED, kHookNoArgument, kEmpty},
    {HOOK_SHOW_BOOT_MENU, kHookNoArgument, kShowBootMenu},
    {HOOK_BOOT_MENU_SELECTION, kHookNoArgument, kBootMenuSelection},
    {HOOK_LOAD_DEFAULTS, kHookTwoArguments, kLoadDefaults},
    {HOOK_BEFORE_SYSTEM_RESET, kHookNoArgument, kBeforeSystemReset},
    {HOOK_MAP_MOUSE_TO_ACTION, kHookMouseToAction, kMapMouseToAction},
    {HOOK_BEFORE_BOOT_OPTION, kHookNoArgument, kEmpty},
    {HOOK_POST_SCREEN_READY, kHookNoArgument, kEmpty},
    {HOOK_FIX_UP_PAGES, kHookNoArgument, kFixUpPages},
    {HOOK_AFTER_POST_SCREEN_RESET, kHookNoArgument, kAfterPostScreenReset},
    {HOOK_SPARE_24, kHookTwoArguments, kEmpty},
    {HOOK_LEAVE_QUIET_BOOT, kHookNoArgument, kEmpty},
    {HOOK_SETUP_ENTERED, kHookNoArgument, kSetupEntered},
    {HOOK_SPARE_27, kHookNoArgument, {}},
};

}  // namespace

const std::span<const HOOK_ROW> HookTable = kRows;
