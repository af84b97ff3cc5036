/*
 * Owns the application object, the key filter and the loaded window, and builds that window from
 * its description. PrepareWindowLayer must run first, since widgets need the application object
 * and its fonts and colours. LoadStartupWindow then builds the widgets in a local object and
 * publishes it before any page is shown or handler called, and RunMessageLoop dispatches events
 * until the window closes. Release goes the other way, with the window before the application, and
 * works in two steps that are also handed over as shutdown hooks.
 */
#include "platform/qt/window_layer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>

#include "platform/fatal_error.h"
#include "platform/picture/icon.h"
#include "platform/picture/picture.h"
#include "platform/process_internal.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/fatal_error_box.h"
#include "platform/qt/gbk_strings.h"
#include "platform/qt/key_filter.h"
#include "platform/qt/loaded_window.h"
#include "platform/qt/toolkit_language.h"
#include "platform/qt/widgets.h"
#include "platform/qt/window_placement.h"
#include "platform/qt/window_thread.h"
#include "platform/window.h"

namespace platform::qt {
namespace {

// The system's default GUI font: a CJK sans-serif face at 12 pixels.
constexpr int kDefaultGuiFontPixels = 12;

// Statics are destroyed in reverse order of declaration, so whatever is still held at exit goes
// window first and application last, as widgets need the application object.
std::unique_ptr<QApplication> application;
std::unique_ptr<KeyFilter> key_filter;
std::unique_ptr<LoadedWindow> loaded_window;
bool loop_running = false;

QFont DefaultGuiFont() {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("sans-serif")});
  font.setPixelSize(kDefaultGuiFontPixels);
  return font;
}

QFont ControlFont(const Font& description) {
  QFont font = DefaultGuiFont();
  // A height of zero or less keeps the default of 12 pixels.
  if (description.pixel_height > 0) font.setPixelSize(description.pixel_height);
  font.setBold(description.bold);
  return font;
}

// Returns a null image when the data can't be decoded; the widgets then paint the plain
// button-face colour.
QImage BlendedImage(std::span<const unsigned char> png) {
  const std::optional<Picture> picture = DecodeBlendedPicture(png, kButtonFace);
  if (!picture) return {};
  QImage image(picture->width, picture->height, QImage::Format_RGB888);
  // Copied row by row because QImage pads each line to a multiple of four bytes: a picture 5
  // pixels wide has 15 bytes of colour in a row but a 16-byte scan line.
  for (int y = 0; y < picture->height; ++y) {
    std::copy_n(picture->rgb.data() + std::size_t(y) * picture->width * 3, picture->width * 3,
                image.scanLine(y));
  }
  return image;
}

// Every image of the ICO, from the smallest up, for the toolkit to pick from at each scale.
QIcon WindowIcon(std::span<const unsigned char> ico) {
  QIcon icon;
  // Each round asks for an image at least one pixel wider than the last. With images 16 and 32
  // wide the requests are 0, 17 and 33; the last brings nothing or a narrower image, which ends
  // the loop.
  for (int side = 0;;) {
    const std::optional<RgbaPicture> picture = DecodeIcon(ico, side);
    if (!picture || picture->width < side) break;
    QImage image(picture->width, picture->height, QImage::Format_RGBA8888);
    for (int y = 0; y < picture->height; ++y) {
      std::copy_n(picture->rgba.data() + std::size_t(y) * picture->width * 4, picture->width * 4,
                  image.scanLine(y));
    }
    icon.addPixmap(QPixmap::fromImage(image));
    side = picture->width + 1;
  }
  return icon;
}

// Widgets made here are owned by their parent widget, which deletes them with itself.
template <typename Widget, typename... Arguments>
Widget* MakeChild(Arguments&&... arguments) {
  return std::make_unique<Widget>(std::forward<Arguments>(arguments)...).release();
}

// The window's pictures, decoded and blended: the background, and each picture box's by id.
struct DecodedPictures {
  QImage background;
  std::map<std::uint32_t, QImage> boxes;
};

// Runs on a worker thread, so it produces QImage values and touches no widget; pixmaps and widgets
// belong to the main thread.
DecodedPictures DecodePictures(const WindowDescription& description) {
  DecodedPictures pictures;
  pictures.background = BlendedImage(description.background);
  for (const ControlDescription& control : description.controls) {
    if (control.type == ControlType::kPictureBox) {
      pictures.boxes[control.id] = BlendedImage(control.picture);
    }
  }
  return pictures;
}

QWidget* MakeControlWidget(const ControlDescription& description, QWidget* parent) {
  switch (description.type) {
    case ControlType::kPictureBox:
      return MakeChild<PictureBoxWidget>(parent);
    case ControlType::kTabPanel:
      return MakeChild<PanelWidget>(parent);
    case ControlType::kButton: {
      auto* button = MakeChild<QPushButton>(FromGbk(description.text), parent);
      button->setAutoDefault(false);
      // This marks the button as the default; the press on Enter comes from KeyFilter, which
      // consumes the key first.
      button->setDefault(description.default_button);
      button->setFocusPolicy(Qt::StrongFocus);
      if (EventHandler handler = description.on_click) {
        // The handler is captured by value, and the button as context ends the connection when it
        // is deleted. A null handler leaves the button unconnected.
        QObject::connect(button, &QPushButton::clicked, button, [handler] { handler(); });
      }
      return button;
    }
    case ControlType::kLabel: {
      const Colour colour = description.text_colour;
      QString text = FromGbk(description.text);
      // The label draws with line feeds alone as its line breaks.
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      return MakeChild<LabelWidget>(parent, text, QColor(colour.red, colour.green, colour.blue),
                                    description.word_wrap);
    }
    case ControlType::kEditBox: {
      auto* edit = MakeChild<QLineEdit>(FromGbk(description.text), parent);
      edit->setFocusPolicy(Qt::StrongFocus);
      return edit;
    }
    case ControlType::kProgressBar: {
      auto* bar = MakeChild<BlockProgressBar>(parent);
      bar->setRange(0, 100);
      // A new progress bar stands below its minimum until it gets a value; this makes the position
      // read as 0 from the start.
      bar->setValue(0);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlType::kZipComponent:
    case ControlType::kCommonDialog:
      return nullptr;  // no visible window
  }
  return nullptr;
}

// The window's own controls first, so the panel exists for the pages' controls.
void MakeWidgets(LoadedWindow& window, QWidget& top) {
  // Sized in full before any widget exists, because the lookup of the panel below indexes this
  // list; entries not made yet, and those of components without a widget, stay null.
  window.widgets.assign(window.state.controls.size(), nullptr);
  for (const bool on_window_pass : {true, false}) {
    for (const ControlState& control : window.state.controls) {
      const bool on_window = control.description->page == kOnWindow;
      if (on_window != on_window_pass) continue;
      const ControlState* panel = window.state.Panel();
      QWidget* parent = on_window ? &top : (panel != nullptr ? window.Widget(*panel) : nullptr);
      // Reached when a page's control has no panel to sit in: the description has none, or its
      // widget wasn't made in the first pass.
      if (parent == nullptr) FatalError(Utf8AsGbk("窗口描述中缺少选择夹，无法创建窗口"));
      QWidget* widget = MakeControlWidget(*control.description, parent);
      window.widgets[window.state.IndexOf(control)] = widget;
      if (widget == nullptr) continue;
      widget->setGeometry(control.left, control.top, control.width, control.height);
      widget->setFont(ControlFont(control.description->font));
    }
  }
}

// Controls that share a parent are listed first-on-top; raising them from the last to the first
// leaves the first on top.
void Stack(LoadedWindow& window) {
  for (auto widget = window.widgets.rbegin(); widget != window.widgets.rend(); ++widget) {
    if (*widget != nullptr) (*widget)->raise();
  }
}

void SetTabOrder(LoadedWindow& window) {
  std::vector<const ControlState*> focusable;
  for (const ControlState& control : window.state.controls) {
    const QWidget* widget = window.Widget(control);
    if (widget != nullptr && widget->focusPolicy() != Qt::NoFocus) focusable.push_back(&control);
  }
  layer::SortInTabOrder(focusable);
  for (std::size_t i = 1; i < focusable.size(); ++i) {
    // Linked pair by pair from the front, since each call places the second widget right after the
    // first: for A, B, C the calls are (A, B), then (B, C).
    QWidget::setTabOrder(window.Widget(*focusable[i - 1]), window.Widget(*focusable[i]));
  }
}

// Leaves the window alone: callers release it beforehand, so that its widgets are gone when the
// application object is deleted.
void ReleaseResources() {
  key_filter.reset();
  StopHandOver();
  if (!loop_running) application.reset();  // never under its own event dispatch
}

}  // namespace

LoadedWindow* CurrentWindow() {
  return loaded_window.get();
}

void ReleaseWindow() {
  loaded_window.reset();
}

void ReleaseWindowLayer() {
  ReleaseWindow();
  ReleaseResources();
}

void PrepareWindowLayer(const char* program_path) {
  // QApplication keeps references to the count and the array for as long as it lives, so both must
  // be static.
  static int argument_count = 1;
  static char* arguments[] = {const_cast<char*>(program_path), nullptr};
  // An application object that already exists is used as it is and stays with its owner; the reset
  // at shutdown then has nothing to delete.
  if (QApplication::instance() == nullptr) {
    application = std::make_unique<QApplication>(argument_count, arguments);
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setFont(DefaultGuiFont());
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, ButtonFaceColour());
  palette.setColor(QPalette::Button, ButtonFaceColour());
  QApplication::setPalette(palette);
  UseChineseForToolkitTexts();
  InstallAccessibleRoles();
  key_filter = std::make_unique<KeyFilter>();
  // Installed on the application object, the filter sees the events of every widget on the main
  // thread, hence its own check for the loaded window.
  QApplication::instance()->installEventFilter(key_filter.get());
  SetFatalErrorReporter(ShowFatalErrorBox);
  SetShutdownHooks(ReleaseWindow, ReleaseResources);
  StartHandOver();
}

}  // namespace platform::qt

namespace platform {

void LoadStartupWindow(const WindowDescription& description) {
  using namespace qt;
  auto window = std::make_unique<LoadedWindow>(description);
  // The pictures are decoded on another thread while the widgets are made.
  std::future<DecodedPictures> pictures =
      std::async(std::launch::async, DecodePictures, std::cref(description));
  window->window = std::make_unique<WindowWidget>();
  QWidget& top = *window->window;
  // The customize hint turns off the default decorations, so the title bar has just those listed;
  // there is no maximize button, in keeping with the fixed size.
  top.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                     Qt::WindowCloseButtonHint);
  top.setWindowTitle(FromGbk(description.caption));
  top.setWindowIcon(WindowIcon(description.icon));
  // The window manager adds its own frame around the client area.
  top.setFixedSize(ClientWidth(description), ClientHeight(description));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    top.move(MainWindowPosition(screen->geometry(), screen->availableGeometry(),
                                {description.outer_width, description.outer_height}));
  }

  MakeWidgets(*window, top);
  NameControls(*window);
  Stack(*window);
  SetTabOrder(*window);
  // Waits for the decoding to finish and passes on an exception thrown there. The widgets must
  // exist by now to receive the pictures.
  DecodedPictures decoded = pictures.get();
  static_cast<WindowWidget&>(top).SetBackground(std::move(decoded.background));
  for (auto& [id, picture] : decoded.boxes) {
    // The cast holds because the map has entries for picture-box controls alone, and those are
    // made as PictureBoxWidget.
    static_cast<PictureBoxWidget*>(window->Widget(id))->SetPicture(std::move(picture));
  }

  // Published before the first page and the created handler, because code they run reaches the
  // window through CurrentWindow().
  loaded_window = std::move(window);
  MarkWindowOpen();
  QtControls live(*loaded_window);
  layer::ShowPage(loaded_window->state, live, 0);
  // Runs after page 0 is set up but before the window is visible, so what the handler changes is
  // already there at the first paint.
  if (description.on_created != nullptr) description.on_created();
  top.show();
  top.activateWindow();
  // Looked up after the handler has run, so the focus goes to the default button of whichever page
  // is current by then.
  if (const ControlState* button = loaded_window->state.DefaultButtonOfCurrentPage()) {
    loaded_window->Widget(*button)->setFocus(Qt::OtherFocusReason);
  }
}

void RunMessageLoop() {
  using namespace qt;
  // The loop ends when the last window closes; if the window was closed before this point, it
  // would wait for a close that has already happened.
  if (loaded_window == nullptr || loaded_window->state.destroyed) return;
  // Lets a shutdown started from a handler inside exec() leave the application object alive.
  loop_running = true;
  QApplication::exec();
  loop_running = false;
}

}  // namespace platform
