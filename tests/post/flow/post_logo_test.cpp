// The quiet-boot logo as the person at the screen and the operating system see it: where it is
// drawn and at what size, the boot-logo table that tells the operating system about it, the Tab
// key that leaves it, and a logo that cannot be decoded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

#include "browser/engine/post_services.h"
#include "browser/text/screen_buffer.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/post_hot_keys.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "tests/fake/ffs_builder.h"
#include "tests/fake/hii_font.h"
#include "tests/post/flow/post_flow_test.h"
#include "uefi/acpi.h"
#include "uefi/graphics_output.h"

namespace {

using ::testing::ExitedWithCode;

constexpr EFI_GUID kPasswordGuid = {
    0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};
constexpr EFI_GUID kDefaultLogoFileGuid = {
    0x7BB28B99, 0x61BB, 0x11D5, {0x9A, 0x5D, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
constexpr size_t kQuietBootByte = 80;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kBlack = 0x000000;
constexpr size_t kBgrtBytes = 56;
constexpr size_t kBgrtStatus = 38;
constexpr size_t kBgrtOffsetX = 48;
constexpr size_t kBgrtOffsetY = 52;

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// A 24-bit BMP whose left half is red and right half blue.
std::vector<uint8_t> TwoColourBmp(uint32_t width, uint32_t height) {
  const uint32_t row_bytes = (width * 3 + 3) & ~3u;
  std::vector<uint8_t> bmp(54 + size_t{row_bytes} * height, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 2, static_cast<uint32_t>(bmp.size()));
  Put32(bmp, 10, 54);
  Put32(bmp, 14, 40);
  Put32(bmp, 18, width);
  Put32(bmp, 22, height);
  Put32(bmp, 26, 1 | (24 << 16));
  Put32(bmp, 34, row_bytes * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* pixel = &bmp[54 + size_t{y} * row_bytes + x * 3];  // blue, green, red
      (x < width / 2 ? pixel[2] : pixel[0]) = 0xFF;
    }
  }
  return bmp;
}

// The ACPI table protocol: the tables installed now, by key.
struct ACPI_TABLES {
  EFI_ACPI_TABLE_PROTOCOL protocol;
  std::map<UINTN, std::vector<uint8_t>> tables;
  UINTN next_key = 1;
};
ACPI_TABLES gAcpi;

EFI_STATUS EFIAPI InstallTable(EFI_ACPI_TABLE_PROTOCOL*, const void* table, UINTN size,
                               UINTN* key) {
  const auto* bytes = static_cast<const uint8_t*>(table);
  *key = gAcpi.next_key++;
  gAcpi.tables[*key] = std::vector<uint8_t>(bytes, bytes + size);
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI UninstallTable(EFI_ACPI_TABLE_PROTOCOL*, UINTN key) {
  return gAcpi.tables.erase(key) == 1 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// A panel whose EDID prefers 2560 x 1440.
std::vector<uint8_t> PanelEdid() {
  std::vector<uint8_t> edid(128, 0);
  edid[24] = 0x02;  // the first detailed timing is the preferred mode
  edid[56] = 0x00;  // 0xA00 pixels wide
  edid[58] = 0xA0;
  edid[59] = 0xA0;  // 0x5A0 lines high
  edid[61] = 0x50;
  return edid;
}

class QuietBootLogo : public PostFlowTest {
 protected:
  virtual uint8_t QuietBoot() const = 0;
  void BeforeDriverLoads() override {
    std::vector<uint8_t> record(81);
    record[kQuietBootByte] = QuietBoot();
    PutVariable(u"OkaZubSetup", kPasswordGuid, 3, record);
    gAcpi = {{InstallTable, UninstallTable}, {}, 1};
    firmware().protocols().InstallPlatformProtocol(nullptr, kAcpiTableProtocolGuid,
                                                   &gAcpi.protocol);
  }

  void GivenLogo(std::vector<uint8_t> file) {
    firmware().boot_volume().AddFile({.name = kDefaultLogoFileGuid,
                                      .type = EFI_FV_FILETYPE_FREEFORM,
                                      .attributes = 0,
                                      .sections = RawSection(file)});
  }

  FakeGraphicsOutput& GivenPanel(std::vector<FakeGraphicsOutput::RESOLUTION> modes,
                                 bool with_edid) {
    FakeGraphicsOutput& screen = firmware().AddGraphicsOutput(std::move(modes));
    if (with_edid) {
      edid_bytes_ = PanelEdid();
      edid_ = {static_cast<uint32_t>(edid_bytes_.size()), edid_bytes_.data()};
      const EFI_HANDLE display = firmware().protocols().HandlesWith(kGraphicsOutputProtocolGuid)[0];
      firmware().protocols().InstallPlatformProtocol(display, kEdidActiveProtocolGuid, &edid_);
    }
    return screen;
  }

  void ShowPostScreen() {
    LocateGraphicsOutput();
    SetUpPostScreen();
  }

  static std::vector<std::vector<uint8_t>> LogoTables() {
    std::vector<std::vector<uint8_t>> found;
    for (const auto& [key, table] : gAcpi.tables) {
      if (table.size() >= 4 && std::memcmp(table.data(), "BGRT", 4) == 0) found.push_back(table);
    }
    return found;
  }

  void PressTab() {
    Press(Key::Char(u'\t'));
    PollPostKeysOnce();
  }

 private:
  std::vector<uint8_t> edid_bytes_;
  EFI_EDID_ACTIVE_PROTOCOL edid_{};
};

class QuietBootOn : public QuietBootLogo {
  uint8_t QuietBoot() const override { return 1; }
};
class QuietBootNative : public QuietBootLogo {
  uint8_t QuietBoot() const override { return 2; }
};

TEST_F(QuietBootOn, ASmallLogoIsCentredAboveTheMiddleWithoutATableAndTabShowsTheText) {
  GivenLogo(TwoColourBmp(300, 200));
  FakeGraphicsOutput& screen = GivenPanel({{1024, 768}}, /*with_edid=*/false);
  ShowPostScreen();
  EXPECT_EQ(PostStatus().state, kPostQuietBootLogo);
  EXPECT_EQ(screen.Pixel(362, 193), kRed);
  EXPECT_EQ(screen.Pixel(361, 193), kBlack);
  EXPECT_EQ(screen.Pixel(362, 192), kBlack);
  EXPECT_EQ(screen.Pixel(661, 392), kBlue);
  EXPECT_EQ(screen.Pixel(662, 392), kBlack);
  EXPECT_TRUE(LogoTables().empty());

  PressTab();
  EXPECT_EQ(PostStatus().state, kPostTextScreen);
  EXPECT_EQ(gQuietBoot, 0);
}

TEST_F(QuietBootOn, TheEnterSetupPromptIsGreyAndCentredSixtyPixelsAboveTheBottom) {
  constexpr char16_t kPrompt[] = u"Please press DEL or F2 to enter UEFI BIOS setting";
  constexpr uint32_t kPromptWidth = (sizeof(kPrompt) / sizeof(kPrompt[0]) - 1) * 8;
  constexpr uint32_t kGrey = 0x989898;
  PutSetup({{447, 1}});
  GivenLogo(TwoColourBmp(300, 200));
  FakeGraphicsOutput& screen = GivenPanel({{1024, 768}}, /*with_edid=*/false);
  ShowPostScreen();
  EXPECT_THAT(firmware().hii_font().RenderedTexts(), ::testing::Contains(kPrompt));
  // One line of 19 pixels whose bottom is 60 pixels above the screen's.
  const auto line = std::find_if(screen.Blits().begin(), screen.Blits().end(), [](const auto& b) {
    return b.operation == EfiBltBufferToVideo && b.height == 19;
  });
  ASSERT_NE(line, screen.Blits().end());
  EXPECT_EQ(line->y, 768u - 60 - 19);
  EXPECT_EQ(line->width, kPromptWidth);
  EXPECT_EQ(line->x, (1024 - kPromptWidth) / 2);
  size_t grey = 0;
  for (uint32_t y = line->y; y < line->y + 19; ++y) {
    for (uint32_t x = line->x; x < line->x + kPromptWidth; ++x) grey += screen.Pixel(x, y) == kGrey;
  }
  EXPECT_GT(grey, 0u);
}

TEST_F(QuietBootNative, ThePanelsModeIsSetAndTheLogoScaledUnskewedWithATable) {
  GivenLogo(TwoColourBmp(1920, 1080));
  FakeGraphicsOutput& screen =
      GivenPanel({{1024, 768}, {2560, 1440}, {1920, 1080}}, /*with_edid=*/true);
  ShowPostScreen();
  ASSERT_EQ(screen.Width(), 2560u);
  ASSERT_EQ(screen.Height(), 1440u);
  // 1024 x 576 at (768, 262); every row splits red from blue at the same column.
  for (const uint32_t y : {262u, 500u, 837u}) {
    EXPECT_EQ(screen.Pixel(767, y), kBlack) << y;
    EXPECT_EQ(screen.Pixel(768, y), kRed) << y;
    EXPECT_EQ(screen.Pixel(768 + 500, y), kRed) << y;
    EXPECT_EQ(screen.Pixel(768 + 524, y), kBlue) << y;
    EXPECT_EQ(screen.Pixel(1791, y), kBlue) << y;
    EXPECT_EQ(screen.Pixel(1792, y), kBlack) << y;
  }
  EXPECT_EQ(screen.Pixel(1000, 261), kBlack);
  EXPECT_EQ(screen.Pixel(1000, 838), kBlack);

  auto sums_to_zero = [](const std::vector<uint8_t>& table) {
    return std::accumulate(table.begin(), table.end(), 0u) % 256 == 0;
  };
  ASSERT_EQ(LogoTables().size(), 1u);
  std::vector<uint8_t> table = LogoTables()[0];
  ASSERT_EQ(table.size(), kBgrtBytes);
  EXPECT_EQ(Get32(table, 4), kBgrtBytes);
  EXPECT_EQ(Get32(table, kBgrtOffsetX), 768u);
  EXPECT_EQ(Get32(table, kBgrtOffsetY), 262u);
  EXPECT_EQ(table[kBgrtStatus], 1);
  EXPECT_TRUE(sums_to_zero(table));

  PressTab();
  ASSERT_EQ(LogoTables().size(), 1u);
  table = LogoTables()[0];
  EXPECT_EQ(table[kBgrtStatus], 0);
  EXPECT_TRUE(sums_to_zero(table));
}

TEST_F(QuietBootNative, ALogoThatCannotBeDecodedDrawsNothingAndPostGoesOn) {
  std::vector<uint8_t> truncated = TwoColourBmp(300, 200);
  truncated.resize(truncated.size() / 2);
  // A progressive JPEG: start of image, then a progressive frame header.
  const std::vector<uint8_t> progressive = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00,
                                            0x10, 0x00, 0x10, 0x03, 0x01, 0x11, 0x00, 0x02,
                                            0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
  PutBootOption(1, true, u"Disk");
  PutOrder({1});
  PutSetup({{447, 1}});  // the enter-setup prompt would follow a drawn logo
  for (const std::vector<uint8_t>& logo : {truncated, progressive}) {
    EXPECT_EXIT(
        {
          GivenLogo(logo);
          FakeGraphicsOutput& screen = GivenPanel({{1024, 768}}, /*with_edid=*/false);
          firmware().images().Add(
              {.device_path = FilePathFor(u"Boot0001.efi"),
               .entry = [&screen](EFI_HANDLE, EFI_SYSTEM_TABLE*) -> EFI_STATUS {
                 const bool blank = std::all_of(screen.Screen().begin(), screen.Screen().end(),
                                                [](uint32_t pixel) { return pixel == kBlack; });
                 Transcript() += std::string("booted; screen ") + (blank ? "blank" : "drawn") +
                                 "; tables " + std::to_string(LogoTables().size()) + "\n";
                 EndWithTranscript();
                 return EFI_SUCCESS;
               }});
          gPostManagerInterface.run_post_boot_flow();
        },
        ExitedWithCode(0), "^booted; screen blank; tables 0\n$");
  }
}

// A logo file that POST refuses leaves the screen to the text POST screen at once, with one line
// that says why; a logo that shows leaves none there when Tab leaves it.
TEST_F(QuietBootOn, ARefusedLogoSaysWhyOnTheTextScreen) {
  std::vector<uint8_t> cut = TwoColourBmp(300, 200);
  cut.resize(cut.size() / 2);
  std::vector<uint8_t> compressed = TwoColourBmp(300, 200);
  Put32(compressed, 30, 4);  // a JPEG inside a BMP
  // Start of image, then a frame header of three components.
  const auto frame = [](uint8_t marker, uint8_t precision) {
    return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, marker, 0x00, 0x11, precision, 0x00,
                                0x10, 0x00, 0x10, 0x03,   0x01, 0x11, 0x00,      0x02,
                                0x11, 0x01, 0x03, 0x11,   0x01, 0xFF, 0xD9};
  };
  const struct {
    const char* name;
    std::vector<uint8_t> logo;
    const char16_t* line;  // null: no line
  } kCases[] = {
      {"shown", TwoColourBmp(300, 200), nullptr},
      {"not a picture", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, u"Not a picture"},
      {"compressed BMP", compressed, u"Other BMP kind"},
      {"progressive", frame(0xC2, 8), u"Progressive JPEG"},
      {"12-bit", frame(0xC0, 12), u"Other JPEG kind"},
      {"cut short", cut, u"Damaged"},
      {"too large", TwoColourBmp(1200, 800), u"Larger than the screen"},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EXIT(
        {
          GivenLogo(test.logo);
          GivenPanel({{1024, 768}}, /*with_edid=*/false);
          ShowPostScreen();
          if (test.line == nullptr) PressTab();
          std::string rows;
          for (size_t row = 0; row < firmware().console().Rows(); ++row) {
            const std::u16string text = firmware().console().RowText(row);
            if (!text.empty()) rows += std::string(text.begin(), text.end()) + "\n";
          }
          Transcript() += rows;
          EndWithTranscript();
        },
        ExitedWithCode(0),
        "^Version [^\n]*\nPress DEL[^\n]*\n" +
            (test.line == nullptr
                 ? std::string()
                 : std::string(test.line,
                               test.line + std::char_traits<char16_t>::length(test.line)) +
                       "\n") +
            "$");
  }
}

// A prompt over the logo moves the screen to its text mode and blanks it; afterwards the logo is
// back, in the panel's mode it was drawn in.
TEST_F(QuietBootNative, TheLogoComesBackInItsOwnModeAfterAPrompt) {
  GivenLogo(TwoColourBmp(1920, 1080));
  FakeGraphicsOutput& screen =
      GivenPanel({{1024, 768}, {2560, 1440}, {1920, 1080}}, /*with_edid=*/true);
  ShowPostScreen();
  ASSERT_EQ(screen.Width(), 2560u);
  UINTN width = 0;
  UINTN height = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* picture = CaptureScreenImage(&width, &height);
  ASSERT_NE(picture, nullptr);
  SetClosestGopMode(1024, 768);
  ClearGraphicsScreen();

  RestoreScreenImage(picture, width, height);

  EXPECT_EQ(screen.Width(), 2560u);
  EXPECT_EQ(screen.Height(), 1440u);
  EXPECT_EQ(screen.Pixel(768, 500), kRed);
  EXPECT_EQ(screen.Pixel(1791, 500), kBlue);
}

}  // namespace
