// GUIDs and UTF-16 texts as the fake firmware's messages and tests print them.
#pragma once

#include <string>

#include "uefi/base.h"

std::string GuidText(const EFI_GUID& guid);
std::string Narrow(const std::u16string& text);
