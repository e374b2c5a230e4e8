#include "post/boot/variable_names.h"

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"

namespace {

constexpr UINTN kFirstNameBufferSize = 80;
constexpr UINTN kOptionNumberDigits = 4;

struct OPTION_NAME_PATTERN {
  OPTION_NAME_KIND kind;
  UINTN length;  // Characters without the terminator
  const CHAR16* pattern;
};

constexpr OPTION_NAME_PATTERN kOptionNamePatterns[] = {
    {kBootOptionName, 8, u"boot[0-9a-f][0-9a-f][0-9a-f][0-9a-f]"},
    {kDriverOptionName, 10, u"Driver[0-9a-f][0-9a-f][0-9a-f][0-9a-f]"},
    {kKeyOptionName, 7, u"Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]"},
};

int HexDigitValue(CHAR16 digit) {
  if (digit >= u'0' && digit <= u'9') return digit - u'0';
  if (digit >= u'a' && digit <= u'f') return digit - u'a' + 10;
  if (digit >= u'A' && digit <= u'F') return digit - u'A' + 10;
  return -1;
}

}  // namespace

EFI_STATUS ListVariableNames(void (*visit)(void* context, const CHAR16* name), void* context) {
  UINTN capacity = kFirstNameBufferSize;
  PoolPtr<CHAR16> name = AllocateZeroedPool<CHAR16>(capacity);
  if (name == nullptr) return EFI_OUT_OF_RESOURCES;
  EFI_GUID guid{};
  while (true) {
    UINTN size = capacity;
    EFI_STATUS status = gRuntimeServices->get_next_variable_name(&size, name.get(), &guid);
    if (status == EFI_BUFFER_TOO_SMALL) {
      PoolPtr<CHAR16> grown(static_cast<CHAR16*>(ReallocPool(name.get(), capacity, size)));
      if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
      static_cast<void>(name.release());  // ReallocPool freed it
      name = std::move(grown);
      capacity = size;
      status = gRuntimeServices->get_next_variable_name(&size, name.get(), &guid);
    }
    if (status == EFI_NOT_FOUND) return EFI_SUCCESS;
    if (EFI_ERROR(status)) return status;
    visit(context, name.get());
  }
}

OPTION_NAME_KIND ClassifyOptionName(EFI_UNICODE_COLLATION_PROTOCOL* collation, const CHAR16* name,
                                    uint16_t* number) {
  const UINTN length = WideLength(name);
  for (const OPTION_NAME_PATTERN& pattern : kOptionNamePatterns) {
    if (length != pattern.length) continue;
    if (!collation->metai_match(collation, const_cast<CHAR16*>(name),
                                const_cast<CHAR16*>(pattern.pattern)))
      continue;
    uint16_t value = 0;
    for (UINTN i = length - kOptionNumberDigits; i < length; ++i) {
      const int digit = HexDigitValue(name[i]);
      if (digit < 0) return kNotAnOptionName;
      value = static_cast<uint16_t>((value << 4) | digit);
    }
    *number = value;
    return pattern.kind;
  }
  return kNotAnOptionName;
}
