// Stand-ins for the board's protocols, written from what the board functions expect of them: a
// setup service over buffers of the test, a legacy-region copier that records its copies, and a
// hash service that knows the digests of a few fixed byte strings.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "browser/variables/setup_service_protocol.h"
#include "uefi/board_protocols.h"

// Serves the variables that the test put into it.
class FakeSetupService {
 public:
  FakeSetupService();
  static FakeSetupService& Current();
  std::vector<uint8_t>& Variable(const std::u16string& name) { return variables_[name]; }
  bool Has(const std::u16string& name) const { return variables_.count(name) != 0; }
  void Forget(const std::u16string& name) { variables_.erase(name); }
  SETUP_SERVICE_PROTOCOL* Interface() { return &interface_; }

 private:
  SETUP_SERVICE_PROTOCOL interface_{};
  std::map<std::u16string, std::vector<uint8_t>> variables_;
};

// Copies into buffers of its own and remembers each copy.
class FakeLegacyRegion {
 public:
  FakeLegacyRegion();
  static FakeLegacyRegion& Current();
  LEGACY_REGION_COPY_PROTOCOL* Interface() { return &interface_; }
  std::vector<std::vector<uint8_t>>& Copies() { return copies_; }

 private:
  LEGACY_REGION_COPY_PROTOCOL interface_{};
  std::vector<std::vector<uint8_t>> copies_;
};

// SHA-256 is not computed here: the test names the digest of each input it cares about.
class FakeHashService {
 public:
  FakeHashService();
  static FakeHashService& Current();
  void Know(const std::vector<uint8_t>& data, const uint8_t* digest) {
    known_[data].assign(digest, digest + kSha256DigestSize);
  }
  HASH_SERVICE_PROTOCOL* Interface() { return &interface_; }
  const std::vector<std::vector<uint8_t>>& Hashed() const { return hashed_; }
  EFI_STATUS Hash(const uint8_t* data, UINTN length, uint8_t* digest);

 private:
  HASH_SERVICE_PROTOCOL interface_{};
  std::map<std::vector<uint8_t>, std::vector<uint8_t>> known_;
  std::vector<std::vector<uint8_t>> hashed_;
};
