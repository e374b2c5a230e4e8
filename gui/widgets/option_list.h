// The options of a one-of choice as the front end hands them to an option selector or a list box
// (control data of kind 202): for each option its value type and text, and an optional fixed
// text that a selector shows in place of the chosen option's. Option texts come from other
// drivers' forms, so the list keeps its own copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/framework/widget.h"

inline constexpr uint32_t kControlDataOptionList = 202;

struct OPTION_ENTRY {
  uint32_t value_type;
  std::u16string text;
};

class COptionList final : public CControlData {
 public:
  std::vector<OPTION_ENTRY> options;
  bool has_fixed_text = false;
  std::u16string fixed_text;

  size_t Count() const { return options.size(); }
  // The option's text, or null for an index outside the list.
  const OPTION_ENTRY* At(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= options.size()) return nullptr;
    return &options[static_cast<size_t>(index)];
  }
};
