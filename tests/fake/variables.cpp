/*
 * Keeps the fake firmware's variables in a vector whose order is also the order of enumeration.
 * The services validate their arguments, then read the vector or, for SetVariable, pass the
 * request to Write, which decides between refusing, deleting, appending and replacing. SetVariable
 * also counts and logs each request that passes its argument check, and can put a prepared failure
 * in place of the write. Tests reach the same vector through Put and Find, which skip those rules.
 */
#include "tests/fake/variables.h"

#include <algorithm>
#include <cstring>

#include "tests/fake/events.h"
#include "tests/fake/violation.h"

namespace {

// Variable names longer than this are taken for unterminated garbage.
constexpr size_t kLongestName = 1024;
// What each variable costs in the store beyond its name and data, as on the reference board.
constexpr size_t kRecordHeaderSize = 60;

// Write refuses attributes with any bit outside this set.
constexpr uint32_t kKnownAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS |
    EFI_VARIABLE_HARDWARE_ERROR_RECORD | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS |
    EFI_VARIABLE_APPEND_WRITE;

// Copies the caller's name, or gives nullopt if it is null or has no terminator among its first
// 1024 characters. An empty name comes back as an empty string, which callers have to reject
// themselves.
std::optional<std::u16string> NameOf(const CHAR16* name) {
  if (name == nullptr) return std::nullopt;
  std::u16string text;
  for (size_t i = 0; i < kLongestName; ++i) {
    if (name[i] == 0) return text;
    text.push_back(name[i]);
  }
  return std::nullopt;
}

// Size in bytes with the terminator: "Setup" takes (5 + 1) * 2 = 12.
size_t NameBytes(const std::u16string& name) { return (name.size() + 1) * sizeof(CHAR16); }

}  // namespace

// The result points into the vector, so it holds only until the store next changes.
const FakeVariableStore::VARIABLE* FakeVariableStore::Find(const std::u16string& name,
                                                           const EFI_GUID& guid) const {
  for (const VARIABLE& variable : variables_) {
    if (variable.name == name && variable.guid == guid) return &variable;
  }
  return nullptr;
}

// Replaces without checking sizes, attributes or protection, and without logging. A replaced
// variable moves to the end of the enumeration order.
void FakeVariableStore::Put(const std::u16string& name, const EFI_GUID& guid, uint32_t attributes,
                            std::vector<uint8_t> data) {
  std::erase_if(variables_, [&](const VARIABLE& v) { return v.name == name && v.guid == guid; });
  variables_.push_back({name, guid, attributes, std::move(data)});
}

void FakeVariableStore::FailNthWrite(uint64_t n, EFI_STATUS status) {
  // Stored as an absolute count: after 5 writes, n = 2 arms write 7. A later call replaces the
  // earlier one.
  fail_at_ = write_count_ + n;
  fail_status_ = status;
}

void FakeVariableStore::Protect(const std::u16string& name, const EFI_GUID& guid) {
  protected_.emplace_back(name, guid);
}

size_t FakeVariableStore::UsedBytes() const {
  size_t used = 0;
  for (const VARIABLE& variable : variables_) {
    // The same formula as in Write's limit checks; the two must stay in step, because Write
    // subtracts a variable's old share from this total.
    used += kRecordHeaderSize + NameBytes(variable.name) + variable.data.size();
  }
  return used;
}

EFI_STATUS FakeVariableStore::GetVariable(const CHAR16* name, const EFI_GUID* guid,
                                          uint32_t* attributes, UINTN* data_size, void* data) {
  events_.CheckTplAtMost("GetVariable", TPL_CALLBACK);
  const std::optional<std::u16string> text = NameOf(name);
  if (!text || text->empty() || guid == nullptr || data_size == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  const VARIABLE* variable = Find(*text, *guid);
  if (variable == nullptr) return EFI_NOT_FOUND;
  // Set before the size check, so the caller learns the attributes even when the buffer is too
  // small.
  if (attributes != nullptr) *attributes = variable->attributes;
  // Checked before the data pointer, so a caller may ask for the size with a null buffer and a
  // size of 0. A null buffer is an error only when the size given would have been enough.
  if (*data_size < variable->data.size()) {
    *data_size = variable->data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (data == nullptr && !variable->data.empty()) return EFI_INVALID_PARAMETER;
  *data_size = variable->data.size();
  // An empty value has nothing to copy, and the buffer may then be null.
  if (!variable->data.empty()) std::memcpy(data, variable->data.data(), variable->data.size());
  return EFI_SUCCESS;
}

EFI_STATUS FakeVariableStore::GetNextVariableName(UINTN* name_size, CHAR16* name, EFI_GUID* guid) {
  events_.CheckTplAtMost("GetNextVariableName", TPL_CALLBACK);
  if (name_size == nullptr || name == nullptr || guid == nullptr) return EFI_INVALID_PARAMETER;
  // The name given must be terminated within the buffer the caller describes.
  const size_t characters = *name_size / sizeof(CHAR16);
  // The search is bounded by the caller's size, so a size of 0 or 1 byte counts as not terminated.
  const CHAR16* end = std::find(name, name + characters, CHAR16{0});
  if (end == name + characters) {
    ReportViolation("GetNextVariableName with a name that is not terminated within its size");
    return EFI_INVALID_PARAMETER;
  }
  const std::u16string current(name, static_cast<size_t>(end - name));
  // An empty name starts at index 0, whatever the GUID. Otherwise the walk goes on after the named
  // variable, which must still exist: deleting it in mid-walk makes the next call fail with
  // EFI_INVALID_PARAMETER.
  size_t next = 0;
  if (!current.empty()) {
    auto found = std::find_if(variables_.begin(), variables_.end(), [&](const VARIABLE& v) {
      return v.name == current && v.guid == *guid;
    });
    if (found == variables_.end()) return EFI_INVALID_PARAMETER;
    next = static_cast<size_t>(found - variables_.begin()) + 1;
  }
  if (next >= variables_.size()) return EFI_NOT_FOUND;
  const VARIABLE& variable = variables_[next];
  const size_t needed = NameBytes(variable.name);
  // Name and GUID are left as they were, so the caller can repeat the call with a larger buffer.
  if (*name_size < needed) {
    *name_size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(name, variable.name.c_str(), needed);
  *name_size = needed;
  *guid = variable.guid;
  return EFI_SUCCESS;
}

EFI_STATUS FakeVariableStore::SetVariable(const CHAR16* name, const EFI_GUID* guid,
                                          uint32_t attributes, UINTN data_size, const void* data) {
  events_.CheckTplAtMost("SetVariable", TPL_CALLBACK);
  const std::optional<std::u16string> text = NameOf(name);
  // Requests refused here are neither counted towards FailNthWrite nor logged.
  if (!text || text->empty() || guid == nullptr || (data_size != 0 && data == nullptr)) {
    return EFI_INVALID_PARAMETER;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  ++write_count_;
  EFI_STATUS status;
  // The count was raised just above, so it is at least 1 and a fail_at_ of 0 means that no failure
  // is armed. The count then moves past the armed number, so a failure strikes once.
  if (fail_at_ != 0 && write_count_ == fail_at_) {
    status = fail_status_;
  } else {
    status = Write(*text, *guid, attributes, bytes, data_size);
  }
  // Logged after the outcome is known, so refused and failed writes appear with their status. With
  // null data the range is empty.
  writes_.push_back({*text, *guid, attributes,
                     std::vector<uint8_t>(bytes, bytes + (bytes ? data_size : 0)), status});
  return status;
}

// All refusals come before the first change to the vector, so a write that fails leaves the store
// as it was.
EFI_STATUS FakeVariableStore::Write(const std::u16string& name, const EFI_GUID& guid,
                                    uint32_t attributes, const uint8_t* data, size_t size) {
  if ((attributes & ~kKnownAttributes) != 0) return EFI_INVALID_PARAMETER;
  if ((attributes & EFI_VARIABLE_RUNTIME_ACCESS) != 0 &&
      (attributes & EFI_VARIABLE_BOOTSERVICE_ACCESS) == 0) {
    return EFI_INVALID_PARAMETER;
  }
  // Authenticated writes need a signed descriptor that this store does not check.
  if ((attributes & EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS) != 0) {
    return EFI_SECURITY_VIOLATION;
  }
  // Tested before deletion is considered, so a protected variable can be neither changed nor
  // removed.
  for (const auto& [protected_name, protected_guid] : protected_) {
    if (protected_name == name && protected_guid == guid) return EFI_WRITE_PROTECTED;
  }
  const bool append = (attributes & EFI_VARIABLE_APPEND_WRITE) != 0;
  // Appending is a property of the request, not of the variable, so the bit is dropped before
  // attributes are compared or stored.
  const uint32_t stored_attributes = attributes & ~EFI_VARIABLE_APPEND_WRITE;
  auto existing = std::find_if(variables_.begin(), variables_.end(),
                               [&](const VARIABLE& v) { return v.name == name && v.guid == guid; });
  // Attributes of 0 are exempt, as they ask for deletion and need not match.
  if (existing != variables_.end() && attributes != 0 &&
      stored_attributes != existing->attributes) {
    return EFI_INVALID_PARAMETER;
  }
  // A size of 0 deletes only without the append bit; appending nothing leaves the existing data as
  // it is.
  const bool remove = attributes == 0 || (size == 0 && !append);
  if (remove) {
    if (existing == variables_.end()) return EFI_NOT_FOUND;
    variables_.erase(existing);
    return EFI_SUCCESS;
  }
  if ((attributes & (EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS)) == 0) {
    return EFI_INVALID_PARAMETER;
  }
  std::vector<uint8_t> value;
  if (append && existing != variables_.end()) value = existing->data;
  value.insert(value.end(), data, data + size);
  // The limit covers header, name and the whole resulting value, including what an append adds to.
  // For "Setup" that leaves 33732 - 60 - 12 = 33660 bytes of data.
  if (kRecordHeaderSize + NameBytes(name) + value.size() > kMaxVariableSize) {
    return EFI_OUT_OF_RESOURCES;
  }
  const size_t old_bytes = existing == variables_.end()
                               ? 0
                               : kRecordHeaderSize + NameBytes(name) + existing->data.size();
  // The old record's bytes are taken off first, since the new value replaces it. Otherwise a
  // nearly full store would refuse even a write that shrinks a variable.
  if (UsedBytes() - old_bytes + kRecordHeaderSize + NameBytes(name) + value.size() > kStoreSize) {
    return EFI_OUT_OF_RESOURCES;
  }
  if (existing != variables_.end()) {
    // Changed in place, so the variable keeps its position in the enumeration order.
    existing->data = std::move(value);
  } else {
    variables_.push_back({name, guid, stored_attributes, std::move(value)});
  }
  return EFI_SUCCESS;
}

EFI_STATUS FakeVariableStore::QueryVariableInfo(uint32_t attributes, uint64_t* maximum_storage,
                                                uint64_t* remaining_storage,
                                                uint64_t* maximum_size) {
  // Beyond the test for 0, the attributes do not affect the answer. The maximum size leaves out
  // the record header but still includes the name: 33732 - 60 = 33672.
  if (maximum_storage == nullptr || remaining_storage == nullptr || maximum_size == nullptr ||
      attributes == 0) {
    return EFI_INVALID_PARAMETER;
  }
  *maximum_storage = kStoreSize;
  *remaining_storage = kStoreSize - UsedBytes();
  *maximum_size = kMaxVariableSize - kRecordHeaderSize;
  return EFI_SUCCESS;
}
