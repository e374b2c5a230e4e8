/*
 * Turns a list of variables into a flat run of bytes and back. A record is a 64-bit name length,
 * the name, the GUID, the attributes, a 64-bit data length and the data. No count or header
 * precedes the records, so the end of the bytes ends the list, and writer and reader must keep the
 * same field order.
 */
#include "tests/monkey/nvram_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// One write may take only part of the bytes, so the rest is offered again. A failure ends the loop
// without telling the caller.
void WriteAll(int fd, const void* bytes, size_t size) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd, at, size);
    if (written <= 0) return;
    at += written;
    size -= static_cast<size_t>(written);
  }
}

template <typename T>
void WriteValue(int fd, const T& value) {
  WriteAll(fd, &value, sizeof(value));
}

class FdReader {
 public:
  // Reads to end of file, so on a pipe this returns only once every write end is closed, the
  // reader's own copy included.
  explicit FdReader(int fd) {
    uint8_t chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof(chunk))) > 0;) {
      bytes_.insert(bytes_.end(), chunk, chunk + got);
    }
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  template <typename T>
  bool Read(T* value) {
    return Bytes(value, sizeof(T));
  }
  bool Bytes(void* out, size_t size) {
    // Compares with what is left; at_ never passes the end, so the subtraction cannot wrap.
    if (bytes_.size() - at_ < size) return false;
    if (size != 0) std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace

void WriteNvram(int fd, const NVRAM& nvram) {
  for (const FakeVariableStore::VARIABLE& variable : nvram) {
    // The length counts characters, not bytes: a name of 4 characters stores 4, then 8 bytes.
    WriteValue(fd, static_cast<uint64_t>(variable.name.size()));
    WriteAll(fd, variable.name.data(), variable.name.size() * sizeof(char16_t));
    WriteValue(fd, variable.guid);
    WriteValue(fd, variable.attributes);
    WriteValue(fd, static_cast<uint64_t>(variable.data.size()));
    WriteAll(fd, variable.data.data(), variable.data.size());
  }
}

std::optional<NVRAM> ReadNvram(int fd) {
  FdReader reader(fd);
  NVRAM nvram;
  // Ending exactly between two records is success, so empty input gives an empty list and not
  // nullopt.
  while (!reader.AtEnd()) {
    FakeVariableStore::VARIABLE variable;
    uint64_t size = 0;
    if (!reader.Read(&size)) return std::nullopt;
    variable.name.resize(size);
    if (!reader.Bytes(variable.name.data(), size * sizeof(char16_t)) ||
        !reader.Read(&variable.guid) || !reader.Read(&variable.attributes) || !reader.Read(&size)) {
      return std::nullopt;
    }
    variable.data.resize(size);
    if (!reader.Bytes(variable.data.data(), size)) return std::nullopt;
    nvram.push_back(std::move(variable));
  }
  return nvram;
}

void WriteNvramFile(const std::string& path, const NVRAM& nvram) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  WriteNvram(fd, nvram);
  close(fd);
}

// A file that cannot be opened and one cut short inside a record both give an empty store.
NVRAM ReadNvramFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return {};
  std::optional<NVRAM> nvram = ReadNvram(fd);
  close(fd);
  return nvram.value_or(NVRAM{});
}

void ApplyWrite(const FakeVariableStore::WRITE& write, NVRAM* nvram) {
  for (auto variable = nvram->begin(); variable != nvram->end(); ++variable) {
    if (variable->name != write.name ||
        std::memcmp(&variable->guid, &write.guid, sizeof(EFI_GUID)) != 0) {
      continue;
    }
    if (write.data.empty()) {
      // The erase invalidates the loop's iterator; the return below keeps it from being used
      // again.
      nvram->erase(variable);
    } else {
      variable->attributes = write.attributes;
      variable->data = write.data;
    }
    return;
  }
  // Deleting a variable that is not there changes nothing.
  if (!write.data.empty()) nvram->push_back({write.name, write.guid, write.attributes, write.data});
}
