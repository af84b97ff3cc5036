// The window laid out at a DPI: its size, its fonts and icon, its controls' places, and its
// pictures drawn at the size they are shown.
#include <algorithm>
#include <optional>

#include "platform/picture/icon.h"
#include "platform/picture/resize.h"
#include "platform/win32/dpi.h"
#include "platform/win32/live_controls.h"
#include "platform/win32/window_parts.h"

namespace platform::win32 {
namespace {

// What is drawn over an area of this size: the picture itself where the area is no larger, for
// the system's halftone stretch to shrink; otherwise the picture enlarged smoothly, since a
// system's stretch may enlarge by repeating pixels (Wine's does), which shows as blocks.
const Picture& PictureFor(ScalablePicture& picture, int width, int height) {
  const Picture& source = picture.source;
  if (width <= source.width && height <= source.height) return source;
  if (picture.enlarged.width != width || picture.enlarged.height != height) {
    picture.enlarged = ResizePicture(source, width, height);
  }
  return picture.enlarged;
}

// The window icon from its ICO bytes, `side` pixels square: the ICO's image of that size, or the
// nearest larger one (the largest) resized smoothly; 32-bit colour with alpha, through a DIB
// section.
Icon MakeIcon(std::span<const unsigned char> ico, int side) {
  RgbaPicture picture;
  if (std::optional<RgbaPicture> decoded = DecodeIcon(ico, side)) {
    picture = std::move(*decoded);
  } else {
    return nullptr;
  }
  if (side > 0 && (picture.width != side || picture.height != side)) {
    picture = ResizePicture(picture, side, side);
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.width;
  header.bV5Height = -picture.height;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  GdiObject colour(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0));
  ReleaseDC(nullptr, screen);
  if (!colour || bits == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    out[i] = picture.rgba[i + 2];
    out[i + 1] = picture.rgba[i + 1];
    out[i + 2] = picture.rgba[i];
    out[i + 3] = picture.rgba[i + 3];
  }
  GdiObject mask(CreateBitmap(picture.width, picture.height, 1, 1, nullptr));
  ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
  return Icon(CreateIconIndirect(&info));
}

}  // namespace

SIZE OuterSize(const WindowDescription& description, UINT dpi) {
  const RECT client{0, 0, Scale(ClientWidth(description), dpi),
                    Scale(ClientHeight(description), dpi)};
  const RECT outer = OuterForClient(client, kWindowStyle, kWindowExStyle, dpi);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

// Rows bottom-up in BGR, as a DIB wants them.
void DrawPicture(HDC dc, const RECT& area, ScalablePicture& scalable) {
  const Picture& picture = PictureFor(scalable, area.right - area.left, area.bottom - area.top);
  if (picture.width <= 0 || picture.height <= 0) return;
  const int stride = (picture.width * 3 + 3) & ~3;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in = picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3;
    std::uint8_t* out = bits.data() + static_cast<std::size_t>(picture.height - 1 - y) * stride;
    for (int x = 0; x < picture.width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0, 0,
                picture.width, picture.height, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// The default GUI font for `dpi` (the stock font itself at the system's DPI), or a face of the
// description's pixel height (at 96 dpi) scaled to it.
HFONT ControlFont(const Font& font, UINT dpi, std::vector<GdiObject>& fonts) {
  if (font.pixel_height <= 0 && !font.bold && dpi == SystemDpi()) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  LOGFONTW face = DefaultGuiFont(dpi);
  if (font.pixel_height > 0) {
    face.lfHeight = -Scale(font.pixel_height, dpi);  // the character height, without leading
    face.lfWidth = 0;
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfFaceName[0] = L'\0';  // the system's default face for the default character set
  }
  face.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  fonts.emplace_back(CreateFontIndirectW(&face));
  return static_cast<HFONT>(fonts.back().get());
}

// The icon is one image of the big icon's size, given once as the big icon: without a small one
// the system shrinks the big one for the caption. (Each icon given costs the display driver a
// conversion; under Wine some 2 ms before the window shows.)
void SetWindowFontAndIcon(LoadedWindow& window, std::vector<GdiObject>& fonts) {
  SendMessageW(window.window, WM_SETFONT,
               reinterpret_cast<WPARAM>(ControlFont(Font{}, window.dpi, fonts)), FALSE);
  Icon icon = MakeIcon(window.state.description->icon, SystemMetric(SM_CXICON, window.dpi));
  if (icon) {
    SendMessageW(window.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.get()));
  }
  window.icon = std::move(icon);  // the one the window showed until now goes after it is replaced
}

// Each made control's stored place and the fonts, scaled; the pictures are sized when they are
// drawn, and controls of pages not yet made are made at the new DPI. The fonts of the old DPI go
// once nothing uses them.
void LayOut(LoadedWindow& window, UINT dpi) {
  window.dpi = dpi;
  std::vector<GdiObject> fonts;
  SetWindowFontAndIcon(window, fonts);
  Win32Controls live(window);
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    if (HWND control = window.controls[i]) {
      const layer::ControlState& state = window.state.controls[i];
      SendMessageW(control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(ControlFont(state.description->font, dpi, fonts)),
                   FALSE);
      live.ApplyGeometry(state);
    }
  }
  window.fonts = std::move(fonts);
}

}  // namespace platform::win32
