// The image controls as a person sees them: an animated image steps through its frames at its
// interval, a cross-fade ends with only the new picture in its place, and a picture with text
// centres its white text, and a switch shows the picture of its position. The board's image
// provider hands out small BMP files, each of one colour made from its id, so the screen tells
// which picture shows.
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "browser/lib/firmware_services.h"
#include "gtest/gtest.h"
#include "gui/framework/ref_ptr.h"
#include "gui/framework/screen_scale.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget_attribute_keys.h"
#include "gui/widgets/animated_image.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/cross_fade_image.h"
#include "gui/widgets/image_control.h"
#include "gui/widgets/image_with_text.h"
#include "gui/widgets/text_control_keys.h"
#include "tests/gui/widgets/widget_fixture.h"
#include "uefi/image_provider.h"

namespace {

constexpr int32_t kImageSide = 4;
// Pictures from this id on are missing from the image set.
constexpr uint16_t kFirstMissing = 3000;
// The clock's rate is measured from the time-stamp counter, whose reads cost a little time, so
// a wait reads a hair short: a step waits one millisecond more than an interval.
constexpr uint64_t kClockSlackMs = 1;
constexpr uint32_t kRgb = 0xFFFFFF;

// The colour of picture `id`: its low byte in red, its high byte in green.
uint32_t ColourOf(uint16_t id) { return (id & 0xFFu) << 16 | (id >> 8) << 8 | 0x80u; }

// A 24-bit BMP file of kImageSide square in the colour of `id`.
std::vector<uint8_t> MakeBmp(uint16_t id) {
  constexpr uint32_t kHeaders = 14 + 40;
  constexpr uint32_t kRow = kImageSide * 3;  // a multiple of 4: no padding
  constexpr uint32_t kPixels = kRow * kImageSide;
  std::vector<uint8_t> file(kHeaders + kPixels, 0);
  auto put16 = [&file](size_t at, uint16_t value) { std::memcpy(&file[at], &value, 2); };
  auto put32 = [&file](size_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, kHeaders + kPixels);
  put32(10, kHeaders);
  put32(14, 40);
  put32(18, kImageSide);
  put32(22, kImageSide);
  put16(26, 1);
  put16(28, 24);
  put32(34, kPixels);
  const uint32_t colour = ColourOf(id);
  for (uint32_t i = 0; i < kImageSide * kImageSide; ++i) {
    file[kHeaders + 3 * i] = colour & 0xFF;
    file[kHeaders + 3 * i + 1] = (colour >> 8) & 0xFF;
    file[kHeaders + 3 * i + 2] = (colour >> 16) & 0xFF;
  }
  return file;
}

std::map<uint16_t, std::vector<uint8_t>>& Files() {
  static std::map<uint16_t, std::vector<uint8_t>> files;
  return files;
}

EFI_STATUS EFIAPI GetImage(IMAGE_PROVIDER_PROTOCOL*, const EFI_GUID*, uint16_t id,
                           const void** data, UINTN* size) {
  if (id >= kFirstMissing) return EFI_NOT_FOUND;
  std::vector<uint8_t>& file = Files()[id];
  if (file.empty()) file = MakeBmp(id);
  *data = file.data();
  *size = file.size();
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI GetNoSeriesImage(IMAGE_PROVIDER_PROTOCOL*, const EFI_GUID*, uint16_t, uint32_t,
                                   int32_t, const void**, UINTN*) {
  return EFI_NOT_FOUND;
}
IMAGE_PROVIDER_PROTOCOL gProvider = {GetImage, GetNoSeriesImage};

class Images : public WidgetScenario {
 protected:
  void SetUp() override {
    WidgetScenario::SetUp();
    ASSERT_EQ(gBootServices->install_protocol_interface(&handle_, &kImageProviderProtocolGuid,
                                                        EFI_NATIVE_INTERFACE, &gProvider),
              EFI_SUCCESS);
  }
  void TearDown() override {
    widgets_.clear();
    gBootServices->uninstall_protocol_interface(handle_, &kImageProviderProtocolGuid, &gProvider);
    WidgetScenario::TearDown();
  }
  template <typename T>
  T* Make(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<LAYOUT_ROW> rows) {
    CRef<T> widget = CRef<T>::Adopt(new T(ContentRoot()));
    widget->GetView()->SetPosition(x, y);
    rows.push_back(LayoutRow(kViewId, kAttrWidth, width));
    rows.push_back(LayoutRow(kViewId, kAttrHeight, height));
    Bind(widget.get(), rows);
    widgets_.emplace_back(widget.get());
    return widget.get();
  }
  uint32_t Shown(int32_t x, int32_t y) const { return Pixel(x, y) & kRgb; }

 private:
  EFI_HANDLE handle_ = nullptr;
  std::vector<CRef<CWidget>> widgets_;
};

TEST_F(Images, AnAnimatedImageStepsThroughItsSixFramesEvery33Milliseconds) {
  CAnimatedImage* image = Make<CAnimatedImage>(100, 100, 64, 64, {});
  image->SetAnimationKind(kAnimationSixFrames);
  image->SetState(kWidgetNormal);
  image->SetRunning(true);
  Pass();
  EXPECT_EQ(Shown(132, 132), ColourOf(1844));
  EXPECT_EQ(image->GetInterval(), 33u);
  std::vector<uint16_t> shown;
  for (int step = 0; step < 7; ++step) {
    Wait(image->GetInterval() + kClockSlackMs);
    for (uint16_t id = 1839; id <= 1844; ++id) {
      if (Shown(132, 132) == ColourOf(id)) shown.push_back(id);
    }
  }
  EXPECT_EQ(shown, (std::vector<uint16_t>{1843, 1842, 1841, 1840, 1839, 1844, 1843}));
  Picture("animated_image");

  // Stopped, it stands still on its frame.
  image->SetRunning(false);
  Wait(100);
  Pass();
  EXPECT_EQ(Shown(132, 132), ColourOf(1843));
}

TEST_F(Images, AnAnimatedImageWithoutItsPicturesDrawsNothing) {
  CAnimatedImage* image = Make<CAnimatedImage>(100, 100, 64, 64, {});
  const uint32_t before = Shown(132, 132);
  image->SetStillImage(kFirstMissing);
  image->SetState(kWidgetNormal);
  image->SetRunning(true);
  Wait(100);
  Pass();
  EXPECT_EQ(Shown(132, 132), before);
}

TEST_F(Images, ACrossFadeEndsAfter400MsWithOnlyTheNewImageInItsHomePosition) {
  constexpr uint16_t kOld = 2001;
  constexpr uint16_t kNew = 2002;
  CCrossFadeImage* fade =
      Make<CCrossFadeImage>(200, 200, 100, 60, {LayoutRow(kViewId, 372 /* normal id */, kOld)});
  fade->SetState(kWidgetNormal);
  Pass();
  EXPECT_EQ(Shown(250, 230), ColourOf(kOld));
  const int32_t home_x = fade->GetFrontView()->GetX();

  // The front end puts the old picture on the back view, then names the new one.
  fade->GetBackView()->SetImage(kFrontEndImageSetGuid, kOld);
  fade->SetImageId(kNew);
  fade->StartTransition();
  Wait(200);
  // Halfway: the new picture has come half in from the right, under the fading old one.
  EXPECT_EQ(fade->GetFrontView()->GetX(), home_x + 50);
  EXPECT_NEAR(fade->GetBackView()->GetAlpha(), 128, 2);
  EXPECT_TRUE(fade->IsTransitionRunning());
  Picture("cross_fade_halfway");

  Wait(200 + kClockSlackMs);
  EXPECT_FALSE(fade->IsTransitionRunning());
  EXPECT_EQ(fade->GetFrontView()->GetX(), home_x);
  EXPECT_FALSE(fade->GetBackView()->GetDrawImage());
  for (int32_t x : {201, 250, 299}) EXPECT_EQ(Shown(x, 230), ColourOf(kNew)) << x;
  Picture("cross_fade_done");
}

TEST_F(Images, AnImageControlShowsItsHoverPictureOnlyUnderThePointer) {
  constexpr uint16_t kNormal = 2010;
  constexpr uint16_t kHover = 2011;
  CImageControl* image = Make<CImageControl>(400, 100, 80, 40,
                                             {LayoutRow(kViewId, kAttrImageIdNormal, kNormal),
                                              LayoutRow(kViewId, kAttrImageIdHover, kHover)});
  image->SetState(kWidgetNormal);
  Pass();
  EXPECT_EQ(Shown(440, 120), ColourOf(kNormal));
  for (int round = 0; round < 2; ++round) {
    // The pointer's own picture covers the square to its lower right.
    MovePointer(475, 135);
    Pass();
    EXPECT_EQ(Shown(420, 110), ColourOf(kHover)) << round;
    MovePointer(700, 500);
    Pass();
    EXPECT_EQ(Shown(420, 110), ColourOf(kNormal)) << round;
  }
}

TEST_F(Images, APictureWithTextCentresWhiteTextAtItsOwnSize) {
  constexpr uint32_t kSize = 18;
  CImageWithText* image =
      Make<CImageWithText>(100, 300, 200, 80,
                           {LayoutRow(kViewId, 372, 2003), LayoutRow(kViewId, kAttrTextSize, kSize),
                            LayoutRow(kViewId, kAttrForegroundColor, 0xFFFF0000)});
  image->SetValue(u"1200 RPM", sizeof(u"1200 RPM"));
  image->SetState(kWidgetNormal);
  Pass();
  Picture("image_with_text");
  // The size arrives scaled to the screen and is not scaled again.
  EXPECT_EQ(image->GetImageText()->GetTextSize(), static_cast<float>(kSize * gScreenScaleY));
  EXPECT_EQ(image->GetImageText()->GetColor(), 0xFFFFFFFFu);
  const CView* text = image->GetImageTextView();
  EXPECT_EQ(text->GetX(), (200 - 3) / 2 - text->GetWidth() / 2);
  EXPECT_EQ(text->GetY(), 80 / 2 - text->GetHeight() / 2);
}

TEST_F(Images, ASwitchShowsThePictureOfEachNewValueWithOrWithoutLabels) {
  // The switch's picture ids of the normal look, on and off.
  constexpr uint32_t kAttrOnImageId = kAttrSwitchImageIdFirst;
  constexpr uint32_t kAttrOffImageId = kAttrSwitchImageIdFirst + 1;
  constexpr uint16_t kOnPicture = 2020;
  constexpr uint16_t kOffPicture = 2021;
  for (const int32_t style : {kCheckBoxNoLabels, kCheckBoxOnOff}) {
    CCheckBox* box = Make<CCheckBox>(
        100 + 200 * style, 500, 60, 40,
        {LayoutRow(kViewId, kAttrLabelStyle, style), LayoutRow(kViewId, kAttrOnImageId, kOnPicture),
         LayoutRow(kViewId, kAttrOffImageId, kOffPicture)});
    const uint8_t on = 1;
    const uint8_t off = 0;
    box->SetValueType(kValueBoolean);
    box->SetValue(&on, sizeof(on));
    box->SetState(kWidgetNormal);
    Pass();
    // A corner of the picture, clear of the labels.
    const int32_t x = box->GetView()->GetScreenX() + 2;
    EXPECT_EQ(Shown(x, 502), ColourOf(kOnPicture)) << style;
    box->SetValue(&off, sizeof(off));
    Pass();
    EXPECT_EQ(Shown(x, 502), ColourOf(kOffPicture)) << style;
  }
}

}  // namespace
