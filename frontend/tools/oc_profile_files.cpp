#include "frontend/tools/oc_profile_files.h"

#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"

namespace {

constexpr uint64_t kCreateMode = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr CHAR16 kByteOrderMark = 0xFEFF;
constexpr std::u16string_view kLineEnd = u"\r\n";

// The file open for as long as it lives.
class OpenedFile {
 public:
  explicit OpenedFile(EFI_FILE_PROTOCOL* file) : file_(file) {}
  ~OpenedFile() { CloseVolumeFile(file_); }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  EFI_FILE_PROTOCOL* get() const { return file_; }

 private:
  EFI_FILE_PROTOCOL* file_;
};

PROFILE_OUTCOME WriteWhole(const VOLUME_LIST* list, const CHAR16* path, const void* bytes,
                           size_t size) {
  const OpenedFile file(OpenVolumeFile(list, path, kCreateMode));
  if (file.get() == nullptr) return PROFILE_OUTCOME::kNotCreated;
  UINTN written = 0;
  return EFI_ERROR(WriteVolumeFile(file.get(), bytes, &written, size))
             ? PROFILE_OUTCOME::kSaveFailed
             : PROFILE_OUTCOME::kDone;
}

}  // namespace

bool IsPlainFileName(const CHAR16* name) {
  if (name == nullptr || name[0] == 0) return false;
  for (const CHAR16* c = name; *c != 0; ++c) {
    if (*c == u'\\' || *c == u'/' || *c == u':') return false;
  }
  return !(name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0)));
}

bool JoinProfilePath(CHAR16* path, size_t capacity, const CHAR16* folder, const CHAR16* name,
                     const CHAR16* suffix) {
  const size_t length = WideLength(folder) + WideLength(name) + WideLength(suffix);
  if (length + 1 > capacity) return false;
  SPrintWide(path, capacity, u"%s%s%s", folder, name, suffix);
  return true;
}

PROFILE_OUTCOME SaveProfileFile(const VOLUME_LIST* list, const CHAR16* path,
                                SETUP_PROFILE_CALLBACK callback) {
  uint64_t size = 0;
  void* buffer = nullptr;
  const EFI_STATUS status = callback(kProfileMake, &size, &buffer);
  const PoolPtr<void> profile(buffer);
  if (EFI_ERROR(status) || profile == nullptr || size == 0) return PROFILE_OUTCOME::kSaveFailed;
  return WriteWhole(list, path, profile.get(), size);
}

PROFILE_OUTCOME LoadProfileFile(const VOLUME_LIST* list, const CHAR16* path,
                                SETUP_PROFILE_CALLBACK callback) {
  const OpenedFile file(OpenVolumeFile(list, path, EFI_FILE_MODE_READ));
  if (file.get() == nullptr) return PROFILE_OUTCOME::kNotOpened;
  uint8_t* bytes = nullptr;
  uint64_t size = ReadVolumeFile(file.get(), &bytes, 0);
  const PoolPtr<uint8_t> owned(bytes);
  if (size == 0) return PROFILE_OUTCOME::kReadFailed;
  void* buffer = bytes;
  return EFI_ERROR(callback(kProfileApply, &size, &buffer)) ? PROFILE_OUTCOME::kLoadRefused
                                                            : PROFILE_OUTCOME::kDone;
}

std::u16string ReportLine(std::u16string_view prompt, std::u16string_view value) {
  std::u16string line;
  line.append(prompt).append(u" [").append(value).append(u"]");
  if (line.size() > kReportLineCharacters - 1) line.resize(kReportLineCharacters - 1);
  return line;
}

std::u16string ReportText(const std::vector<std::u16string>& lines, const EFI_TIME& time) {
  CHAR16 stamp[32];
  SPrintWide(stamp, 32, u"[%02d/%02d/%02d %02d:%02d:%02d]", time.year, time.month, time.day,
             time.hour, time.minute, time.second);
  std::u16string text(1, kByteOrderMark);
  text.append(stamp).append(kLineEnd);
  for (const std::u16string& line : lines) text.append(line).append(kLineEnd);
  return text;
}

PROFILE_OUTCOME SaveReportFile(const VOLUME_LIST* list, const CHAR16* path,
                               const std::u16string& report) {
  return WriteWhole(list, path, report.data(), report.size() * sizeof(CHAR16));
}
