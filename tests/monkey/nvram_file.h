// NVRAM carried from one boot of the fake machine to the next: the variables written to a file
// descriptor or a file and read back, and a logged write applied to a copy of the store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/fake/variables.h"

using NVRAM = std::vector<FakeVariableStore::VARIABLE>;

void WriteNvram(int fd, const NVRAM& nvram);
// Reads variables until the end of the descriptor; none when the bytes end inside one.
std::optional<NVRAM> ReadNvram(int fd);

void WriteNvramFile(const std::string& path, const NVRAM& nvram);
NVRAM ReadNvramFile(const std::string& path);

// What a successful SetVariable did to the store: a size of 0 deletes, anything else replaces.
void ApplyWrite(const FakeVariableStore::WRITE& write, NVRAM* nvram);
