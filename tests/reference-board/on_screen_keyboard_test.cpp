// The board's on-screen keyboard as the setup utility drives it: shown through its substitute
// graphics output, handed the filtered pointer once a pass while the pointer is inside its box.
#include "reference-board/drivers/console/on_screen_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/firmware_test.h"

namespace {

// The keyboard takes Capture as a plain function with no context argument, so what it receives
// lands in globals. SetUp clears them for each test.
std::u16string gTyped;
std::vector<uint16_t> gScans;

// Zero means that the key has no character or no scan code. The two halves are recorded apart, so
// a key carrying both would show up in both lists.
void Capture(const EFI_INPUT_KEY& key) {
  if (key.unicode_char != 0) gTyped += key.unicode_char;
  if (key.scan_code != 0) gScans.push_back(key.scan_code);
}

// The pixels are copied at the time of the draw, so two draws can be compared even if the keyboard
// reuses its buffer.
struct BLIT {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;
};
std::vector<BLIT> gBlits;

EFI_STATUS EFIAPI RecordBlt(EFI_GRAPHICS_OUTPUT_PROTOCOL*, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                            EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN, UINTN, UINTN x,
                            UINTN y, UINTN width, UINTN height, UINTN) {
  // Other operations are refused and leave no record, so the length of gBlits counts just the
  // draws from a buffer to the screen.
  if (operation != EfiBltBufferToVideo || buffer == nullptr) return EFI_UNSUPPORTED;
  // Reads width * height pixels in one run from the start of the buffer and ignores the source
  // position and row stride. That fits a tightly packed box drawn whole.
  gBlits.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(width),
                    static_cast<int32_t>(height),
                    std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(buffer, buffer + width * height)});
  return EFI_SUCCESS;
}

struct POINTER {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t event = 0;
};
// The state that both pointer functions report. PassAt sets it before it hands the pointer over,
// so position and button belong to the same pass.
POINTER gPointer;

EFI_STATUS EFIAPI PointerPosition(POINTER_DEVICE_PROTOCOL*, int32_t* x, int32_t* y, int32_t* z) {
  *x = gPointer.x;
  *y = gPointer.y;
  if (z != nullptr) *z = 0;
  return EFI_SUCCESS;
}
uint32_t EFIAPI PointerEvent(POINTER_DEVICE_PROTOCOL*) { return gPointer.event; }

class OnScreenKeyboardTest : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    gTyped.clear();
    gScans.clear();
    // The recordings are emptied before show below, because show itself draws and the drawing test
    // counts that as the first blit.
    gBlits.clear();
    info_ = {0, 1024, 768, PixelBlueGreenRedReserved8BitPerColor, {}, 1024};
    mode_ = {1, 0, &info_, sizeof(info_), 0, 0};
    output_.blt = RecordBlt;
    output_.mode = &mode_;
    pointer_.get_position = PointerPosition;
    pointer_.get_event_code = PointerEvent;
    keyboard_.emplace(BootServices(), Capture);
    cursor_ = keyboard_->Protocol();
    // The output has to be in place before show, which draws through it.
    cursor_->set_graphics_output(cursor_, &output_, true);
    cursor_->start(cursor_);
    cursor_->show(cursor_);
  }

  // One loop pass with the pointer on the centre of a key, then the button as given.
  void PassOver(CHAR16 character, uint32_t event, KEYBOARD_LAYOUT layout = KEYBOARD_LAYOUT::kFull) {
    // Finds the key by its character instead of by fixed coordinates, so the tests survive a
    // change of key positions. The layout passed in must be the one on show, since the same spot
    // can hold another key in the other one.
    for (const KEY_CAP& key : KeyboardKeys(layout)) {
      if (key.action == KEY_ACTION::kCharacter && key.character == character) {
        PassAt(key.x + key.width / 2, key.y + key.height / 2, event);
        return;
      }
    }
    ADD_FAILURE() << "no key " << static_cast<int>(character);
  }
  // Takes a point relative to the box and adds the keyboard's current corner, so it still hits the
  // same key after the box has moved. Handing over the pointer interface is what makes the pass
  // happen.
  void PassAt(int32_t box_x, int32_t box_y, uint32_t event) {
    gPointer = {keyboard_->Left() + box_x, keyboard_->Top() + box_y, event};
    cursor_->set_pointer_interface(cursor_, &pointer_);
  }
  // A press pass and then a release pass over the same key. The character is typed on the second.
  void Click(CHAR16 character, KEYBOARD_LAYOUT layout = KEYBOARD_LAYOUT::kFull) {
    PassOver(character, kPointerEventLeftButton, layout);
    PassOver(character, 0, layout);
  }
  // Looks for the key by action, since PassOver matches character keys alone. The point lies four
  // pixels in from the key's corner.
  void ClickShift() {
    for (const KEY_CAP& key : KeyboardKeys(KEYBOARD_LAYOUT::kFull)) {
      if (key.action != KEY_ACTION::kShift) continue;
      PassAt(key.x + 4, key.y + 4, kPointerEventLeftButton);
      PassAt(key.x + 4, key.y + 4, 0);
    }
  }

  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL output_{};
  POINTER_DEVICE_PROTOCOL pointer_{};
  std::optional<OnScreenKeyboard> keyboard_;
  CURSOR_PROTOCOL* cursor_ = nullptr;
};

TEST_F(OnScreenKeyboardTest, AKeyIsTypedWhenTheButtonIsLetGoOverIt) {
  Click(u'f');
  Click(u'o');
  // The next click still looks for u'y', the character on the cap, while u'Y' is what gets typed.
  // The e after it comes out small again.
  ClickShift();
  Click(u'y');
  Click(u'e');
  EXPECT_EQ(gTyped, u"foYe");  // Shift holds for one key only

  // Down on one key, up on another: nothing.
  PassOver(u'r', kPointerEventLeftButton);
  // The release counts for neither key: r was not let go over, and t was not pressed.
  PassOver(u't', 0);
  // The pointer leaving the box while the button is down drops the press.
  PassOver(u'r', kPointerEventLeftButton);
  cursor_->set_pointer_interface(cursor_, nullptr);
  PassOver(u'r', 0);
  EXPECT_EQ(gTyped, u"foYe");
}

TEST_F(OnScreenKeyboardTest, TheKeypadServesNumbersAndModeZeroKeepsTheKeys) {
  ASSERT_EQ(cursor_->set_mode(cursor_, kCursorModeDigits), EFI_SUCCESS);
  Click(u'7', KEYBOARD_LAYOUT::kDigits);
  // Backspace arrives as a character and not as a scan code, so it stands in gTyped between the
  // digits.
  Click(u'\b', KEYBOARD_LAYOUT::kDigits);
  // Switching the mode off leaves the layout alone, so the 0 below is still found and typed on the
  // keypad.
  ASSERT_EQ(cursor_->set_mode(cursor_, kCursorModeOff), EFI_SUCCESS);
  EXPECT_EQ(keyboard_->Layout(), KEYBOARD_LAYOUT::kDigits);
  Click(u'0', KEYBOARD_LAYOUT::kDigits);
  EXPECT_EQ(gTyped, u"7\b0");
  // A mode outside the supported ones is refused with an error.
  EXPECT_EQ(cursor_->set_mode(cursor_, 2), EFI_UNSUPPORTED);
  ASSERT_EQ(cursor_->set_mode(cursor_, kCursorModeFull), EFI_SUCCESS);
  EXPECT_EQ(keyboard_->Layout(), KEYBOARD_LAYOUT::kFull);
}

TEST_F(OnScreenKeyboardTest, ItDrawsItsWholeBoxThroughTheGivenOutputOnlyWhileShown) {
  int32_t width = 0, height = 0, left = 0, top = 0;
  cursor_->get_size(cursor_, &width, &height);
  cursor_->get_position(cursor_, &left, &top);
  EXPECT_EQ(left, (1024 - width) / 2);
  EXPECT_LT(top + height, 768);
  ASSERT_EQ(gBlits.size(), 1u);  // the show
  EXPECT_EQ(gBlits[0].x, left);
  EXPECT_EQ(gBlits[0].y, top);
  EXPECT_EQ(gBlits[0].width, width);
  EXPECT_EQ(gBlits[0].height, height);

  // Hovering a key redraws it; get_image gives what was drawn last.
  PassOver(u'k', 0);
  // The button is up, so this second blit comes from the highlight alone.
  ASSERT_EQ(gBlits.size(), 2u);
  EXPECT_NE(std::memcmp(gBlits[0].pixels.data(), gBlits[1].pixels.data(),
                        gBlits[0].pixels.size() * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)),
            0);
  // get_image is given no size, so the caller must provide room for the whole box, width * height
  // pixels.
  std::vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> image(width * height);
  cursor_->get_image(cursor_, image.data());
  EXPECT_EQ(std::memcmp(image.data(), gBlits[1].pixels.data(),
                        image.size() * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)),
            0);

  // Moved by its window, the box stays where it was put and on the screen.
  ASSERT_EQ(cursor_->set_position(cursor_, 40, 900), EFI_SUCCESS);
  cursor_->get_position(cursor_, &left, &top);
  EXPECT_EQ(left, 40);
  EXPECT_EQ(top, 768 - height);
  PassAt(10, 10, 0);
  EXPECT_EQ(gBlits.back().x, 40);

  cursor_->hide(cursor_);
  EXPECT_FALSE(cursor_->visible);
  // Counted after hide, so the click that follows must neither draw nor type.
  const size_t blits = gBlits.size();
  Click(u'k');
  EXPECT_EQ(gBlits.size(), blits);
  EXPECT_EQ(gTyped, u"");
}

}  // namespace
