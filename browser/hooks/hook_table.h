// The hook table: for each hook point, the handlers that run there, in order. The table is fixed
// when the driver is built; the driver defines it (its rows name functions of every layer) and
// installs it at entry, and the runners in hook_runners.h walk it.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>

#include "browser/hooks/hook_id.h"
#include "uefi/base.h"

// Every handler takes the hook point's arguments as two words (0 where the point has fewer) and
// returns a word; HookEntry<Function> adapts a typed function to this shape.
using HOOK_HANDLER = UINTN (*)(UINTN first, UINTN second);

// The argument shape with which a row's handlers are run.
enum HOOK_FORM : uint8_t {
  kHookNoArgument,
  kHookOneArgument,
  kHookTwoArguments,
  kHookBootPassword,  // results combined: the last one, its low byte the OR of all low bytes
  kHookKeyToAction,   // every handler gets its own copy of the key record
  kHookColours,
  kHookMouseToAction,
};

struct HOOK_ROW {
  HOOK_ID id;
  HOOK_FORM form;
  std::span<const HOOK_HANDLER> handlers;
};

// The handler that does nothing and returns 0. It counts as a handler: a row of empty handlers
// keeps the default from running.
UINTN EmptyHook(UINTN first, UINTN second);

// The driver's table, one row per hook id in id order; written only by the driver's entry. Until
// then it is empty, and every hook point runs its caller's default.
extern std::span<const HOOK_ROW> gHookTable;

// The row of `id`, or null when the table has none (then the caller's default runs).
const HOOK_ROW* FindHookHandlers(std::span<const HOOK_ROW> table, HOOK_ID id);

namespace hook_detail {

template <typename T>
T FromWord(UINTN word) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(word);
  } else {
    return static_cast<T>(word);
  }
}

template <typename T>
UINTN ToWord(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<UINTN>(value);
  } else {
    return static_cast<UINTN>(value);
  }
}

template <auto kFunction, typename Result, typename... Parameters>
UINTN Invoke(Result (*)(Parameters...), UINTN first, UINTN second) {
  static_assert(sizeof...(Parameters) <= 2, "a hook handler takes at most two arguments");
  const UINTN words[] = {first, second};
  auto call = [&]<size_t... kIndex>(std::index_sequence<kIndex...>) {
    return kFunction(FromWord<Parameters>(words[kIndex])...);
  };
  if constexpr (std::is_void_v<Result>) {
    call(std::index_sequence_for<Parameters...>{});
    return 0;
  } else {
    return ToWord(call(std::index_sequence_for<Parameters...>{}));
  }
}

}  // namespace hook_detail

// A typed function as a table entry: its parameters are taken from the hook's words in order.
template <auto kFunction>
UINTN HookEntry(UINTN first, UINTN second) {
  return hook_detail::Invoke<kFunction>(kFunction, first, second);
}
