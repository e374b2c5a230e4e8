// The check that a forms package from another driver gets once, when the engine takes its copy:
// after it, every walk over the package can step from opcode to opcode and read each opcode's
// fields without leaving the package.
#pragma once

#include "platform/byte_reader.h"

// Scopes of a forms package nest at most this deep.
inline constexpr size_t kMaxIfrScopeDepth = 64;
// A question holds at most this many EFI_IFR_DEFAULT_OP records (the control record counts
// them in a byte).
inline constexpr size_t kMaxQuestionDefaults = 255;

// True when `package` is a forms package whose header length is its size, whose opcodes each
// lie inside it and are at least as long as their record, whose store names end within a
// variable record's name field, whose scopes nest at most kMaxIfrScopeDepth deep and are all
// closed at its end, and whose questions hold at most kMaxQuestionDefaults defaults.
bool IsValidFormsPackage(ByteSpan package);
