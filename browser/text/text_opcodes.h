// The IFR opcodes that the text-mode boxes read, and the synthetic ones that the POST-manager
// boxes build so that the same classes serve forms and popups: a subtitle that names a message
// text, a string question that names an entry field's label and its maximum length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr uint8_t kIfrSubtitleOpcode = 0x02;
inline constexpr uint8_t kIfrPasswordOpcode = 0x08;
inline constexpr uint8_t kIfrReferenceOpcode = 0x0F;
inline constexpr uint8_t kIfrStringOpcode = 0x1C;
inline constexpr uint16_t kNoStringToken = 0xFFFF;

#pragma pack(push, 1)
struct TEXT_SUBTITLE_OPCODE {
  uint8_t opcode;  // kIfrSubtitleOpcode
  uint8_t length;  // 7, no scope
  uint16_t prompt;
  uint16_t help;
  uint8_t flags;
};
static_assert(sizeof(TEXT_SUBTITLE_OPCODE) == 7);

struct TEXT_STRING_OPCODE {
  uint8_t opcode;  // kIfrStringOpcode
  uint8_t length;  // 16
  uint16_t prompt;
  uint16_t help;
  uint16_t question_id;
  uint16_t varstore_id;
  uint16_t varstore_offset;
  uint8_t question_flags;
  uint8_t min_size;
  uint8_t max_size;
  uint8_t flags;
};
static_assert(sizeof(TEXT_STRING_OPCODE) == 16);
static_assert(offsetof(TEXT_STRING_OPCODE, max_size) == 14);
#pragma pack(pop)

inline TEXT_SUBTITLE_OPCODE MakeSubtitleOpcode(uint16_t prompt) {
  return {kIfrSubtitleOpcode, sizeof(TEXT_SUBTITLE_OPCODE), prompt, 0, 0};
}
inline TEXT_STRING_OPCODE MakeStringOpcode(uint16_t prompt, uint8_t max_size) {
  TEXT_STRING_OPCODE op = {};
  op.opcode = kIfrStringOpcode;
  op.length = sizeof(TEXT_STRING_OPCODE);
  op.prompt = prompt;
  op.max_size = max_size;
  return op;
}

// Both opcodes keep their prompt at the same place, as every statement of IFR does.
inline uint16_t OpcodePrompt(const uint8_t* op) {
  return op != nullptr ? static_cast<uint16_t>(op[2] | (op[3] << 8)) : 0;
}
inline uint8_t OpcodeKind(const uint8_t* op) { return op != nullptr ? op[0] : 0; }
inline uint8_t StringOpcodeMaxSize(const uint8_t* op) {
  return OpcodeKind(op) == kIfrStringOpcode ? op[offsetof(TEXT_STRING_OPCODE, max_size)] : 0;
}
