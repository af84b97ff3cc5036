// The rule that keeps a label's text readable on the face it is drawn on.
#include "platform/layer/text_contrast.h"

#include <gtest/gtest.h>

namespace {

using platform::Colour;
using platform::layer::ContrastRatio;
using platform::layer::ReadableTextColour;

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kFace{240, 240, 240};  // Windows' ordinary button face
constexpr Colour kYellow{255, 255, 0};  // a high-contrast theme's text

// Compares channel by channel and yields a plain bool, so a failed check shows no colour values;
// the caller's trace label tells which row failed.
bool Same(Colour a, Colour b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(TextContrast, RatiosAsTheGuidelinesGiveThem) {
  // Black has luminance 0 and white 1, so the ratio is (1 + 0.05) / (0 + 0.05) = 21; swapping the
  // arguments must not change it.
  EXPECT_DOUBLE_EQ(ContrastRatio(kBlack, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(kWhite, kBlack), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(kFace, kFace), 1.0);
  // Pure blue has luminance 0.0722: 1.05 / 0.1222 gives 8.59 against white, and 0.1222 / 0.05
  // gives 2.44 against black.
  EXPECT_NEAR(ContrastRatio(kBlue, kWhite), 8.59, 0.01);
  EXPECT_NEAR(ContrastRatio(kBlue, kBlack), 2.44, 0.01);
  EXPECT_NEAR(ContrastRatio(Colour{118, 118, 118}, kWhite), 4.54,
              0.01);  // the usual threshold grey
}

struct ThemeCase {
  const char* theme;
  Colour own, face, system_text;
  bool high_contrast;
  Colour drawn;
};

TEST(TextContrast, ALabelKeepsItsColourOnlyWhereItCanBeRead) {
  // Blue stays on white at 8.59 but gives way to the system text on black at 2.44. The last two
  // rows differ only in the flag, which overrides even a readable ratio.
  const ThemeCase cases[] = {
      {"ordinary: black text", kBlack, kFace, kBlack, false, kBlack},
      {"ordinary: the blue title", kBlue, kFace, kBlack, false, kBlue},
      {"high-contrast black: black text", kBlack, kBlack, kWhite, false, kWhite},
      {"high-contrast black: the blue title", kBlue, kBlack, kYellow, false, kYellow},
      {"high-contrast white: the blue title stays", kBlue, kWhite, kBlack, false, kBlue},
      {"the system's flag: always the theme's text", kBlue, kWhite, kBlack, true, kBlack},
  };
  for (const ThemeCase& c : cases) {
    SCOPED_TRACE(c.theme);
    EXPECT_TRUE(Same(ReadableTextColour(c.own, c.face, c.system_text, c.high_contrast), c.drawn));
  }
}

}  // namespace
