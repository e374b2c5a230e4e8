// Form ids, store ids and question ids of the board's forms. The setup utility finds its tabs
// and the pages it treats specially by these form ids, so they are part of the board's contract.
#pragma once

#include <cstdint>

#include "uefi/ifr.h"

// ---- Forms ----
// Never shown; it holds the tabs and comes first, so that it is page 1.
inline constexpr EFI_FORM_ID kGroupForm = 10001;
inline constexpr EFI_FORM_ID kQuickPicksForm = 10003;
inline constexpr EFI_FORM_ID kMainForm = 10004;
inline constexpr EFI_FORM_ID kTuningForm = 10009;
inline constexpr EFI_FORM_ID kAdvancedForm = 10010;
inline constexpr EFI_FORM_ID kMonitorForm = 10013;
inline constexpr EFI_FORM_ID kBootForm = 10015;
inline constexpr EFI_FORM_ID kToolForm = 10017;
inline constexpr EFI_FORM_ID kExitForm = 10018;
inline constexpr EFI_FORM_ID kCpuConfigurationForm = 10038;
inline constexpr EFI_FORM_ID kDriveSecurityForm = 10040;
inline constexpr EFI_FORM_ID kDriverHealthForm = 10041;
inline constexpr EFI_FORM_ID kTrustedComputingForm = 10042;
inline constexpr EFI_FORM_ID kSecureBootForm = 10043;
inline constexpr EFI_FORM_ID kDrivePasswordForm = 10044;
inline constexpr EFI_FORM_ID kOnboardDevicesForm = 10082;
inline constexpr EFI_FORM_ID kDramTimingForm = 10393;

// ---- Stores ----
enum BOARD_STORE : EFI_VARSTORE_ID {
  kSetupStore = 1,
  kLanguageStore,
  kTimeoutStore,
  kPasswordStore,
  kBootOrderStore,
  kDriverOrderStore,
  kSystemAccessStore,
  kFanStore,
  kFanCurveStore,
  kOcmrStore,
  // The lists and actions that the setup utility fills in at run time.
  kSetupFormListStore,
  kBootListStore,
  kBootNowStore,
  kDriverListStore,
  kLanguageListStore,
  kDriveSecurityStore,
  kDriverPageListStore,
  kDriverHealthListStore,
  kControllerHealthListStore,
  kExitActionStore,
  kShellStore,
};

// ---- Questions ----
enum BOARD_QUESTION : EFI_QUESTION_ID {
  // Main
  kLanguageQuestion = 0x100,
  kDateQuestion,
  kTimeQuestion,
  kAdministratorPasswordQuestion,
  kUserPasswordQuestion,
  // Tuning
  kTuningProfileQuestion = 0x200,
  kBclkQuestion,
  kCpuRatioQuestion,
  kMinCacheRatioQuestion,
  kMaxCacheRatioQuestion,
  kMemoryFrequencyQuestion,
  kFirstRailQuestion,  // one per rail from here
  kCasLatencyQuestion = 0x280,
  kRasToCasQuestion,
  kRasPrechargeQuestion,
  kRasActiveQuestion,
  kCommandRateQuestion,
  kRefreshCycleQuestion,
  kWriteRecoveryQuestion,
  kFourActivateQuestion,
  // Advanced
  kVirtualizationQuestion = 0x300,
  kMultithreadingQuestion,
  kActiveCoresQuestion,
  kSerialPortQuestion,
  kSerialAddressQuestion,
  kAudioQuestion,
  kNetworkQuestion,
  kSecurityDeviceQuestion,
  kPendingOperationQuestion,
  kDriveUserPasswordQuestion,
  kDriveMasterPasswordQuestion,
  // Monitor
  kCpuFanProfileQuestion = 0x400,
  kChassisFanProfileQuestion,
  kCpuFanLimitQuestion,
  kChassisFanLimitQuestion,
  kCpuTemperatureReading,  // the hidden actions that refresh the temperature texts
  kBoardTemperatureReading,
  // Boot
  kFastBootQuestion = 0x500,
  kBootLogoQuestion,
  kTimeoutQuestion,
  kBootMenuQuestion,
  kSetupModeQuestion,
  kAnimationsQuestion,
  kBrandImageQuestion,
  kPortLinesQuestion,
  kBootOrderQuestion,
  kDeviceClassOrderQuestion,
  kDriverOrderQuestion,
  kSecureBootModeQuestion,
  kOsTypeQuestion,
  // Tool
  kProfileToolQuestion = 0x600,
  kStartScreenQuestion,
  // The questions that only carry a list or an action; they are never shown.
  kSystemAccessQuestion = 0x700,
  kSetupFormListQuestion,
  kBootListQuestion,
  kBootNowQuestion,
  kDriverListQuestion,
  kLanguageListQuestion,
  kDriveListQuestion,
  kDriverPageListQuestion,
  kDriverHealthListQuestion,
  kControllerHealthListQuestion,
  kExitActionQuestion,
  kToolActionQuestion,
  kShellQuestion,
};
