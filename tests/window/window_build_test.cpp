/*
 * Checks the setup window as it stands after loading and after page changes: size, place, flags,
 * visible controls, stacking, fonts, captions and drawn pixels. Each test starts on page 0 of a
 * window freshly loaded by the fixture. Layout is read from the widgets in logical pixels, while
 * colours come from grabbed images, so the picture test converts between logical and device
 * pixels.
 */
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <vector>

#include "common/byte_block.h"
#include "platform/picture/picture.h"
#include "resources/artwork.h"
#include "tests/support/picture_samples.h"
#include "tests/window/window_fixture.h"

namespace {

using Names = std::set<std::string>;

TEST_F(WindowTest, OpensFixedAndCentredWithItsTitleAndBoxes) {
  QWidget& top = *Window().window;
  EXPECT_EQ(top.windowTitle().toStdString(), "Velomark V1.511 Setup");
  // 507 x 318 outside, less a 3-pixel frame and a 22-pixel caption.
  EXPECT_EQ(top.size(), QSize(501, 290));
  // Equal limits are what keep the user from resizing the window.
  EXPECT_EQ(top.minimumSize(), top.maximumSize());
  const Qt::WindowFlags flags = top.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(top.windowIcon().isNull());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_EQ(screen.size(), QSize(800, 800));  // the offscreen platform's screen
  // For a top-level widget pos() includes the frame, so the outer size is centred and not the 501
  // x 290 inside. Integer division drops the half: 293 / 2 gives 146.
  EXPECT_EQ(top.pos(), QPoint(146, 241));     // (800 - 507) / 2, (800 - 318) / 2
  EXPECT_EQ(HandlerCalls()["OnWindowCreated"], 1);
}

TEST_F(WindowTest, StartsOnTheWelcomePageOnly) {
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(ShownControls(),
            (Names{"图片框1", "选择夹1", "按钮2", "标签1", "标签2", "标签3", "标签4", "按钮1"}));
}

TEST_F(WindowTest, ShowingAPageSwapsExactlyThePagesControls) {
  // The first three names are in every set here; the others belong to one page. Comparing whole
  // sets catches a control left over from the page before as well as one that is missing.
  ShowPage(2);
  EXPECT_EQ(ShownControls(), (Names{"图片框1", "选择夹1", "按钮2", "标签7", "进度条1"}));
  ShowPage(3);
  EXPECT_EQ(ShownControls(), (Names{"图片框1", "选择夹1", "按钮2", "标签8", "标签9"}));
  ShowPage(1);
  EXPECT_EQ(ShownControls(),
            (Names{"图片框1", "选择夹1", "按钮2", "标签5", "编辑框1", "按钮4", "标签6", "按钮3"}));
}

TEST_F(WindowTest, PageNumbersAreClampedToTheSevenPages) {
  // Seven pages are numbered 0 to 6, so 7 is one past the end and -1 one before the start.
  ShowPage(7);
  EXPECT_EQ(Page(), 6);
  EXPECT_EQ(ShownControls(), (Names{"图片框1", "选择夹1", "按钮2"}));  // an empty panel
  ShowPage(-1);
  EXPECT_EQ(Page(), 0);
  EXPECT_TRUE(ShownControls().contains("按钮1"));
}

TEST_F(WindowTest, StacksTheFirstListedControlOnTop) {
  // The index is a place among siblings, so two results can be compared only when both widgets
  // have the same parent.
  const auto stacking_index = [](ControlId id) {
    QWidget* widget = Widget(id);
    return widget->parentWidget()->children().indexOf(widget);  // later children are on top
  };
  EXPECT_GT(stacking_index(按钮2), stacking_index(选择夹1));
  EXPECT_GT(stacking_index(图片框1), stacking_index(选择夹1));
  EXPECT_GT(stacking_index(标签2), stacking_index(标签1));
  EXPECT_EQ(Widget(标签1)->parentWidget(), Widget(选择夹1));
  EXPECT_EQ(Widget(标签1)->geometry(), QRect(16, 16, 88, 40));  // relative to the panel
  EXPECT_EQ(Widget(按钮2)->geometry(), QRect(424, 216, 56, 24));
}

TEST_F(WindowTest, LabelsHaveTheirFontsAndColours) {
  const QFont heading = Widget(标签2)->font();
  EXPECT_EQ(heading.pixelSize(), 24);
  EXPECT_TRUE(heading.bold());
  EXPECT_EQ(Widget(标签8)->font().pixelSize(), 29);
  EXPECT_TRUE(Widget(标签8)->font().bold());
  EXPECT_EQ(Widget(标签1)->font().pixelSize(), 19);
  EXPECT_FALSE(Widget(标签1)->font().bold());
  EXPECT_EQ(Widget(标签3)->font().pixelSize(), 12);  // the default GUI font

  // 标签2 draws blue text on the button-face colour.
  const QImage label = Widget(标签2)->grab().toImage();
  // Smoothed glyph edges mix the text colour with the background, so a single pixel of pure blue
  // anywhere in the label is enough.
  bool blue = false;
  for (int y = 0; y < label.height(); ++y) {
    for (int x = 0; x < label.width(); ++x) blue |= label.pixelColor(x, y) == QColor(0, 0, 255);
  }
  EXPECT_TRUE(blue);
  EXPECT_EQ(label.pixelColor(0, 0), QColor(240, 240, 240));
}

// The pictures as drawn: where the source is of one colour, 图片框1 and the background (where no
// control covers it) show that colour blended over the button face. A picture missing, black,
// unblended or scaled wrongly shows other colours there.
TEST_F(WindowTest, ThePicturesAreDrawnScaledAndBlended) {
  using test_support::Rgb;
  const QImage shot = Window().window->grab().toImage();
  const double ratio = shot.devicePixelRatio();
  const Rgb face{platform::kButtonFace.red, platform::kButtonFace.green,
                 platform::kButtonFace.blue};
  // Takes device pixels of the grabbed image, not the logical units of a widget's geometry.
  const auto shown = [&shot](int x, int y) {
    const QColor colour = shot.pixelColor(x, y);
    return Rgb{colour.red(), colour.green(), colour.blue()};
  };
  // Turns logical into device pixels, rounded to the nearest: at a ratio of 1.5, 57 becomes 85.5
  // and then 86.
  const auto device = [ratio](int value) { return static_cast<int>(std::lround(value * ratio)); };

  const QRect box = Widget(图片框1)->geometry();
  const auto logo = test_support::UniformSamples(ByteBlockView(LogoPicture).Bytes(), face,
                                                 device(box.width()), device(box.height()));
  // Where the logo blends to the face colour, a missing logo would look just the same. Some
  // samples must stand out from the face before the loop below can prove anything.
  ASSERT_GE(test_support::SamplesUnlike(logo, face, 30), 3) << "too few points to tell";
  for (const auto& sample : logo) {
    // Samples count from the picture's own corner, so the box's corner is added to find them in
    // the window.
    const Rgb seen = shown(device(box.x()) + sample.x, device(box.y()) + sample.y);
    EXPECT_TRUE(seen.Near(sample.expected, 3))
        << "logo at " << sample.x << "," << sample.y << ": " << seen.red << " " << seen.green
        << " " << seen.blue << ", expected " << sample.expected.red << " "
        << sample.expected.green << " " << sample.expected.blue;
  }

  // The background fills the whole window, so its samples are worked out for the full size of the
  // shot and need no offset.
  const auto background = test_support::UniformSamples(ByteBlockView(BackgroundPicture).Bytes(),
                                                       face, shot.width(), shot.height(), 24);
  std::vector<test_support::PictureSample> uncovered;
  for (const auto& sample : background) {
    // childAt expects logical coordinates, so the device position is divided back; at a ratio of
    // 1.5, 100 becomes 66.
    const QPoint at(static_cast<int>(sample.x / ratio), static_cast<int>(sample.y / ratio));
    const QWidget* child = Window().window->childAt(at);
    // childAt returns null where no visible child lies, which leaves the points at which the
    // background itself can be seen.
    if (child == nullptr) uncovered.push_back(sample);
  }
  ASSERT_GE(test_support::SamplesUnlike(uncovered, face, 8), 3) << "too few points to tell";
  for (const auto& sample : uncovered) {
    const Rgb seen = shown(sample.x, sample.y);
    EXPECT_TRUE(seen.Near(sample.expected, 3))
        << "background at " << sample.x << "," << sample.y << ": " << seen.red << " "
        << seen.green << " " << seen.blue << ", expected " << sample.expected.red << " "
        << sample.expected.green << " " << sample.expected.blue;
  }
}

TEST_F(WindowTest, ButtonsAndEditBoxAreAsDescribed) {
  auto* next = static_cast<QPushButton*>(Widget(按钮1));
  EXPECT_EQ(next->text(), QString::fromUtf8("下一步"));
  EXPECT_TRUE(next->isDefault());
  // 按钮3 sits on page 1 and is hidden now, yet it is a default button at the same time as 按钮1; the
  // page shown decides which one Enter presses.
  EXPECT_TRUE(static_cast<QPushButton*>(Widget(按钮3))->isDefault());
  EXPECT_FALSE(static_cast<QPushButton*>(Widget(按钮2))->isDefault());
  EXPECT_TRUE(static_cast<QLineEdit*>(Widget(编辑框1))->text().isEmpty());
  // Without a focus policy, neither Tab nor a click can bring the focus here.
  EXPECT_EQ(Widget(标签1)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Widget(进度条1)->focusPolicy(), Qt::NoFocus);
}

}  // namespace
