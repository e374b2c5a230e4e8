// The tools' windows show texts that they format at run time into tokens of the driver's own
// package: reading a token's text, writing one in every language, and refreshing the labels
// that show it.
#pragma once

#include <string>

#include "frontend/item_tree.h"

// The token's text in the platform language; empty when it has none.
std::u16string OwnText(uint16_t token);
// "N/A" in the words of the language shown.
std::u16string NotAvailableText();
// Writes `text` into the token in every language.
void SetOwnText(uint16_t token, const std::u16string& text);
// An ASCII text of a flash service or a build setting, widened; empty for null.
std::u16string AsciiText(const char* text);
// Marks the node of `own_id` under `root` to read its text again.
void RefreshOwnIdText(ITEM_NODE* root, uint32_t own_id);
