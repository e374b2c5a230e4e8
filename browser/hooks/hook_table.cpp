#include "browser/hooks/hook_table.h"

UINTN EmptyHook(UINTN, UINTN) { return 0; }

const HOOK_ROW* FindHookHandlers(std::span<const HOOK_ROW> table, HOOK_ID id) {
  for (const HOOK_ROW& row : table) {
    if (row.id == id) return &row;
  }
  return nullptr;
}
