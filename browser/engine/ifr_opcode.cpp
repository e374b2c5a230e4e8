#include "browser/engine/ifr_opcode.h"

#include <cstdint>
#include <iterator>
#include <map>

namespace {

// Start address to end address of each area.
std::map<uintptr_t, uintptr_t> gIfrAreas;

}  // namespace

void AddIfrArea(const uint8_t* start, size_t size) {
  if (start == nullptr || size == 0) return;
  const auto first = reinterpret_cast<uintptr_t>(start);
  const uintptr_t end = first + size;
  auto at = gIfrAreas.lower_bound(first);
  if (at != gIfrAreas.begin() && std::prev(at)->second > first) --at;
  while (at != gIfrAreas.end() && at->first < end) at = gIfrAreas.erase(at);
  gIfrAreas[first] = end;
}

void ForgetIfrArea(const uint8_t* start) { gIfrAreas.erase(reinterpret_cast<uintptr_t>(start)); }

const uint8_t* IfrAreaEnd(const uint8_t* op) {
  if (op == nullptr) return nullptr;
  const auto address = reinterpret_cast<uintptr_t>(op);
  auto after = gIfrAreas.upper_bound(address);
  if (after != gIfrAreas.begin() && std::prev(after)->second > address) {
    return op + (std::prev(after)->second - address);
  }
  return op + IfrLength(op);
}

bool IsIfrQuestion(uint8_t op_code) {
  switch (op_code) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_RESET_BUTTON_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      return true;
    default:
      return false;
  }
}

bool IsIfrCondition(uint8_t op_code) {
  switch (op_code) {
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_GRAY_OUT_IF_OP:
    case EFI_IFR_DISABLE_IF_OP:
    case EFI_IFR_INCONSISTENT_IF_OP:
    case EFI_IFR_NO_SUBMIT_IF_OP:
      return true;
    default:
      return false;
  }
}

size_t IfrScopeLength(const uint8_t* op, const uint8_t* end) {
  if (op == nullptr || op + sizeof(EFI_IFR_OP_HEADER) > end || IfrLength(op) < 2) return 0;
  if (!IfrOpensScope(op)) return IfrLength(op);
  size_t depth = 0;
  for (const uint8_t* at = op;
       at + sizeof(EFI_IFR_OP_HEADER) <= end && IfrLength(at) >= 2 && IfrNext(at) <= end;
       at = IfrNext(at)) {
    if (IfrOpensScope(at)) ++depth;
    if (IfrOpCode(at) == EFI_IFR_END_OP && --depth == 0) {
      return static_cast<size_t>(IfrNext(at) - op);
    }
  }
  return 0;
}
