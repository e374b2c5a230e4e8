// Every variable the machine reads, filled with junk, short and long: the machine still boots one
// of its options or reaches setup, and setup takes a few keys there, with no sanitizer or
// firmware report on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/change_list.h"
#include "frontend/tools/quick_picks.h"
#include "post/flow/post_flow.h"
#include "reference-board/forms/board_variables.h"
#include "tests/monkey/board_setup.h"
#include "uefi/board_contract.h"
#include "uefi/global_variable.h"
#include "uefi/simple_text.h"

namespace {

using ::testing::ExitedWithCode;

constexpr uint32_t kStored = 7;
constexpr EFI_GUID kSetupValuesGuid = {
    0x6E9A738A, 0x0E1F, 0x4173, {0x87, 0x53, 0xF8, 0x54, 0xFF, 0x80, 0x8B, 0xBE}};
constexpr EFI_GUID kBootFlowGuid = {
    0xEF152FB4, 0x7B2F, 0x427D, {0xBD, 0xB4, 0x7E, 0x0A, 0x05, 0x82, 0x6E, 0x64}};
constexpr EFI_GUID kLegacyDevOrderGuid = {
    0xA56074DB, 0x65FE, 0x45F7, {0xBD, 0x21, 0x2D, 0x2B, 0xDD, 0x8E, 0x96, 0x52}};
// Long junk fills most of what the store takes for one variable.
constexpr size_t kLongJunk = 30000;
// Setup passes with keys before the run is judged.
constexpr int kPassesInSetup = 12;

struct READ_VARIABLE {
  const char16_t* name;
  EFI_GUID guid;
};

const READ_VARIABLE kReadVariables[] = {
    {u"Setup", kSetupVariableGuid},
    {u"ZFan", kSetupVariableGuid},
    {u"ZFanConfig", kSetupVariableGuid},
    {u"SetupHWMFeatures", kSetupVariableGuid},
    {u"VARSTORE_OCMR_SETTINGS_NAME", kOcmrSettingsGuid},
    {u"QPick", kSetupUtilityVariableGuid},
    {u"CheckFavDelAll", kSetupUtilityVariableGuid},
    {u"BiosEventLog", kSetupUtilityVariableGuid},
    {u"DudezIdUzored", kFlashUpdateRequestGuid},
    {u"BootOrder", kGlobalVariableGuid},
    {u"Boot0001", kGlobalVariableGuid},
    {u"BootNext", kGlobalVariableGuid},
    {u"DriverOrder", kGlobalVariableGuid},
    {u"PlatformLang", kGlobalVariableGuid},
    {u"PlatformLangCodes", kGlobalVariableGuid},
    {u"Timeout", kGlobalVariableGuid},
    {u"OsIndications", kGlobalVariableGuid},
    {u"SetupTimeout", kSetupValuesGuid},
    {u"BootFlow", kBootFlowGuid},
    {u"NetworkStackVar", kNetworkStackVariableGuid},
    {u"LegacyDevOrder", kLegacyDevOrderGuid},
};

struct JUNK_CASE {
  READ_VARIABLE variable;
  bool long_junk;
};

std::vector<JUNK_CASE> JunkCases() {
  std::vector<JUNK_CASE> cases;
  for (const READ_VARIABLE& variable : kReadVariables) {
    cases.push_back({variable, false});
    cases.push_back({variable, true});
  }
  return cases;
}

// Bytes no writer would make: a short odd run of 0xFF, or a long pseudo-random one.
std::vector<uint8_t> Junk(bool long_junk) {
  if (!long_junk) return {0xFF, 0xFF, 0xFF};
  std::vector<uint8_t> junk(kLongJunk);
  uint32_t state = 0x2545F491;
  for (uint8_t& byte : junk) {
    state = state * 1664525 + 1013904223;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return junk;
}

class JunkVariable : public BoardSetup, public ::testing::WithParamInterface<JUNK_CASE> {};

TEST_P(JunkVariable, TheMachineStillBootsOrReachesSetup) {
  GivenBootOptions();
  const JUNK_CASE& junk = GetParam();
  firmware().variables().Put(junk.variable.name, junk.variable.guid, kStored, Junk(junk.long_junk));
  EXPECT_EXIT(
      {
        if (!StartBoard()) _exit(3);
        BootToSetup(WalkFirstPage(kPassesInSetup));
      },
      ExitedWithCode(0), "reached setup|booted");
}

std::string CaseName(const ::testing::TestParamInfo<JUNK_CASE>& info) {
  std::string name;
  for (const char16_t* c = info.param.variable.name; *c != 0; ++c) {
    if ((*c >= u'A' && *c <= u'Z') || (*c >= u'a' && *c <= u'z') || (*c >= u'0' && *c <= u'9')) {
      name.push_back(static_cast<char>(*c));
    }
  }
  return name + (info.param.long_junk ? "Long" : "Short");
}

INSTANTIATE_TEST_SUITE_P(EveryReadVariable, JunkVariable, ::testing::ValuesIn(JunkCases()),
                         CaseName);

}  // namespace
