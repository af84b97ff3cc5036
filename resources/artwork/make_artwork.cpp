// Draws the setup window's artwork and writes it into a folder:
//   background.png  696 x 382 RGBA, the window's backdrop
//   logo.png        240 x 240 RGBA with sRGB, gAMA and pHYs, the emblem of the picture box
//   setup.ico       the same emblem as the window icon: a 32 x 32 32-bit bitmap, then 48 x 48 and
//                   64 x 64 PNGs, sharp at 150 and 200 % display scales
// Every colour and edge is computed in integers, so the files come out the same byte for byte
// on every run; the committed copies beside this file are what the program embeds.
//
// Usage: make-artwork OUTPUT_FOLDER

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Pixels

struct Rgb {
  int r, g, b;
};

// A straight (not premultiplied) RGBA picture, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {}
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// a + (b - a) * numerator / denominator, per channel, in 1/256 steps.
Rgb Mix256(Rgb a, Rgb b, long long numerator, long long denominator) {
  auto channel = [&](int from, int to) {
    return static_cast<int>(from * 256 + (to - from) * 256 * numerator / denominator);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// A 4 x 4 ordered dither: turns a colour in 1/256 steps into bytes without visible banding.
int Dither(int value256, int x, int y) {
  static constexpr std::array<int, 16> kBayer{0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  const int threshold = kBayer[(y % 4) * 4 + (x % 4)] * 16 + 8;
  const int value = (value256 + threshold - 128) / 256;
  return value < 0 ? 0 : value > 255 ? 255 : value;
}

// ---------------------------------------------------------------------------------------------
// Shapes, in design units. A picture of N pixels maps its side onto kDesign units; each pixel is
// sampled kSamples x kSamples times, and the share of samples inside a shape is its coverage.

constexpr long long kDesign = 3840;  // 240 x 16: the emblem's coordinates are in 1/16 pixels
constexpr int kSamples = 8;

struct Point {
  long long x, y;
};

// The design coordinate of sample `sample` of pixel `pixel` on a side of `pixels` pixels.
long long SampleCoordinate(int pixel, int sample, int pixels, long long design) {
  return ((static_cast<long long>(pixel) * kSamples + sample) * 2 + 1) * design /
         (2LL * pixels * kSamples);
}

// Even-odd rule against a closed polygon.
bool InsidePolygon(std::span<const Point> polygon, Point p) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i];
    const Point b = polygon[j];
    if ((a.y > p.y) == (b.y > p.y)) continue;
    // p lies left of the edge's crossing: (p.x - a.x) < (p.y - a.y) * (b.x - a.x) / (b.y - a.y)
    const long long lhs = (p.x - a.x) * (b.y - a.y);
    const long long rhs = (p.y - a.y) * (b.x - a.x);
    if (b.y > a.y ? lhs < rhs : lhs > rhs) inside = !inside;
  }
  return inside;
}

bool InsideRoundedSquare(long long low, long long high, long long radius, Point p) {
  auto outside = [&](long long v) {
    if (v < low + radius) return low + radius - v;
    if (v > high - radius) return v - (high - radius);
    return 0LL;
  };
  if (p.x < low || p.x > high || p.y < low || p.y > high) return false;
  const long long dx = outside(p.x);
  const long long dy = outside(p.y);
  return dx * dx + dy * dy <= radius * radius;
}

bool InsideCircle(Point centre, long long radius, Point p) {
  const long long dx = p.x - centre.x;
  const long long dy = p.y - centre.y;
  return dx * dx + dy * dy <= radius * radius;
}

// ---------------------------------------------------------------------------------------------
// The emblem: a rounded square in a blue diagonal gradient carrying a white V whose right arm
// rises higher, like a check mark.

constexpr long long U(long long pixels) {
  return pixels * 16;
}  // 240-pixel units to design

constexpr std::array<Point, 7> kMark{{
    {U(56), U(80)},    // left arm, outer top
    {U(89), U(80)},    // left arm, inner top
    {U(121), U(150)},  // the inner corner
    {U(160), U(50)},   // right arm, inner top
    {U(194), U(50)},   // right arm, outer top
    {U(138), U(188)},  // bottom right
    {U(104), U(188)},  // bottom left
}};
constexpr Rgb kEmblemLight{64, 141, 232};
constexpr Rgb kEmblemDeep{22, 58, 146};
constexpr Rgb kMarkColour{255, 255, 255};

Image DrawEmblem(int size) {
  Image image(size, size);
  constexpr int kAll = kSamples * kSamples;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      long long covered = 0;
      long long marked = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{SampleCoordinate(x, sx, size, kDesign),
                        SampleCoordinate(y, sy, size, kDesign)};
          if (!InsideRoundedSquare(U(8), U(232), U(50), p)) continue;
          ++covered;
          if (InsidePolygon(kMark, p)) ++marked;
        }
      }
      std::uint8_t* out = image.At(x, y);
      if (covered == 0) continue;  // fully transparent, black
      // The gradient runs from the top left corner to the bottom right one.
      const Rgb ground = Mix256(kEmblemLight, kEmblemDeep, 2LL * x + y + 1, 3LL * size);
      const Rgb mark{kMarkColour.r * 256, kMarkColour.g * 256, kMarkColour.b * 256};
      auto channel = [&](int g, int m) {
        return static_cast<int>((g * (covered - marked) + m * marked) / covered);
      };
      out[0] = static_cast<std::uint8_t>(Dither(channel(ground.r, mark.r), x, y));
      out[1] = static_cast<std::uint8_t>(Dither(channel(ground.g, mark.g), x, y));
      out[2] = static_cast<std::uint8_t>(Dither(channel(ground.b, mark.b), x, y));
      out[3] = static_cast<std::uint8_t>((covered * 255 + kAll / 2) / kAll);
    }
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// The background: a soft vertical gradient, two light diagonal bands and a few faint rings in
// the lower left corner. It grows slightly transparent toward the bottom, so the button-face
// colour it is blended over shows through.

constexpr int kBackgroundWidth = 696;
constexpr int kBackgroundHeight = 382;
constexpr Rgb kSkyTop{208, 225, 244};
constexpr Rgb kSkyBottom{246, 249, 253};

// A translucent layer: its colour and its opacity in 1/256.
struct Layer {
  Rgb colour;
  int opacity;
};

Rgb Over(Rgb base256, Layer layer, long long coverage, long long all) {
  const long long weight = layer.opacity * coverage;  // of 256 * all
  auto channel = [&](int b, int c) {
    return static_cast<int>((b * (256 * all - weight) + c * 256 * weight) / (256 * all));
  };
  return {channel(base256.r, layer.colour.r), channel(base256.g, layer.colour.g),
          channel(base256.b, layer.colour.b)};
}

Image DrawBackground() {
  Image image(kBackgroundWidth, kBackgroundHeight);
  // Background design units: 16 per pixel on both axes.
  constexpr long long kWide = kBackgroundWidth * 16LL;
  constexpr long long kHigh = kBackgroundHeight * 16LL;
  // Bands along the direction (2, -1): a point's position across them is 1 * x + 2 * y.
  auto across = [](Point p) { return p.x + 2 * p.y; };
  constexpr Layer kWideBand{{255, 255, 255}, 84};
  constexpr Layer kNarrowBand{{150, 190, 236}, 46};
  constexpr Layer kRing{{255, 255, 255}, 120};
  constexpr Layer kDot{{120, 165, 222}, 70};
  const Point ring_centre{U(38), U(392)};
  const std::array<std::array<long long, 2>, 3> rings{{
      {U(60), U(66)},
      {U(104), U(108)},
      {U(150), U(153)},
  }};
  const std::array<Point, 3> dots{{{U(150), U(300)}, {U(170), U(325)}, {U(128), U(336)}}};

  constexpr int kAll = kSamples * kSamples;
  for (int y = 0; y < kBackgroundHeight; ++y) {
    for (int x = 0; x < kBackgroundWidth; ++x) {
      long long wide_band = 0, narrow_band = 0, ring = 0, dot = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{SampleCoordinate(x, sx, kBackgroundWidth, kWide),
                        SampleCoordinate(y, sy, kBackgroundHeight, kHigh)};
          const long long a = across(p);
          if (a >= U(520) && a < U(700)) ++wide_band;
          if (a >= U(760) && a < U(800)) ++narrow_band;
          for (const auto& r : rings) {
            if (InsideCircle(ring_centre, r[1], p) && !InsideCircle(ring_centre, r[0], p)) ++ring;
          }
          for (const Point& d : dots) {
            if (InsideCircle(d, U(5), p)) ++dot;
          }
        }
      }
      Rgb colour = Mix256(kSkyTop, kSkyBottom, y, kBackgroundHeight - 1);
      colour = Over(colour, kWideBand, wide_band, kAll);
      colour = Over(colour, kNarrowBand, narrow_band, kAll);
      colour = Over(colour, kRing, ring, kAll);
      colour = Over(colour, kDot, dot, kAll);
      std::uint8_t* out = image.At(x, y);
      out[0] = static_cast<std::uint8_t>(Dither(colour.r, x, y));
      out[1] = static_cast<std::uint8_t>(Dither(colour.g, x, y));
      out[2] = static_cast<std::uint8_t>(Dither(colour.b, x, y));
      out[3] = static_cast<std::uint8_t>(255 - 40 * y / (kBackgroundHeight - 1));
    }
  }
  return image;
}

// ---------------------------------------------------------------------------------------------
// Files

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

struct PngOptions {
  bool colour_chunks = false;  // sRGB (perceptual), gAMA 1/2.2 and pHYs 3780 per metre
};

// libpng's output, appended to a byte vector.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + length);
  } catch (...) {
    png_error(png, "out of memory");
  }
}

// Encodes rows of RGBA pixels into `out`. Nothing with a destructor lives in this frame, which
// libpng's errors leave by longjmp; it is kept apart from its callers, so that no object of
// theirs is merged into it.
[[gnu::noinline]] bool EncodeRows(std::vector<std::uint8_t>& out, png_bytep* rows, int width,
                                  int height, PngOptions options) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  // Fixed encoder settings: the same pixels always give the same bytes.
  png_set_compression_level(png, Z_BEST_COMPRESSION);
  png_set_compression_mem_level(png, 8);
  png_set_compression_window_bits(png, 15);
  png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  if (options.colour_chunks) {
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_gAMA_fixed(png, info, 45455);
    png_set_invalid(png, info, PNG_INFO_cHRM);  // sRGB implies the primaries; no cHRM chunk
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EncodePng(std::vector<std::uint8_t>& out, Image& image, PngOptions options) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = image.At(0, y);
  return EncodeRows(out, rows.data(), image.width, image.height, options);
}

bool WritePng(const std::string& path, Image image, PngOptions options) {
  std::vector<std::uint8_t> bytes;
  if (!EncodePng(bytes, image, options)) return false;
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return false;
  }
  return std::fclose(file.release()) == 0;
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The PNG file of an image, in memory.
std::vector<std::uint8_t> PngBytes(Image image) {
  std::vector<std::uint8_t> bytes;
  if (!EncodePng(bytes, image, {})) bytes.clear();
  return bytes;
}

// A 32-bit bitmap as an ICO stores it: a BITMAPINFOHEADER whose height counts both masks, the
// BGRA rows bottom-up, then the 1-bit AND mask (set where transparent), rows padded to 32 bits.
std::vector<std::uint8_t> IconBitmap(Image& image) {
  const std::uint32_t side = static_cast<std::uint32_t>(image.width);
  const std::uint32_t mask_row = (side + 31) / 32 * 4;
  const std::uint32_t colour_bytes = side * side * 4;
  const std::uint32_t mask_bytes = mask_row * side;
  std::vector<std::uint8_t> out;
  PutLe(out, 40, 4);  // BITMAPINFOHEADER
  PutLe(out, side, 4);
  PutLe(out, side * 2, 4);  // colour rows and mask rows
  PutLe(out, 1, 2);
  PutLe(out, 32, 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, colour_bytes + mask_bytes, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.At(x, y);
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_row, 0);
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y)[3] == 0) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// An ICO file: the directory, one entry per image, then the images: the first a bitmap, which
// every system reads, the larger ones PNGs, which are much smaller.
std::vector<std::uint8_t> EncodeIcon(std::vector<Image> images) {
  std::vector<std::vector<std::uint8_t>> stored;
  for (std::size_t i = 0; i < images.size(); ++i) {
    stored.push_back(i == 0 ? IconBitmap(images[i]) : PngBytes(images[i]));
    if (stored.back().empty()) return {};
  }
  std::vector<std::uint8_t> out;
  PutLe(out, 0, 2);  // reserved
  PutLe(out, 1, 2);  // type: icon
  PutLe(out, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto side = static_cast<std::uint32_t>(images[i].width);
    PutLe(out, side, 1);
    PutLe(out, side, 1);
    PutLe(out, 0, 1);   // no palette
    PutLe(out, 0, 1);   // reserved
    PutLe(out, 1, 2);   // planes
    PutLe(out, 32, 2);  // bits per pixel
    PutLe(out, static_cast<std::uint32_t>(stored[i].size()), 4);
    PutLe(out, offset, 4);
    offset += static_cast<std::uint32_t>(stored[i].size());
  }
  for (const auto& image : stored) out.insert(out.end(), image.begin(), image.end());
  return out;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return false;
  }
  return std::fclose(file.release()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  std::vector<Image> icon;
  for (const int side : {32, 48, 64}) icon.push_back(DrawEmblem(side));
  const std::vector<std::uint8_t> ico = EncodeIcon(std::move(icon));
  const bool written = WritePng(folder + "background.png", DrawBackground(), {}) &&
                       WritePng(folder + "logo.png", DrawEmblem(240), {.colour_chunks = true}) &&
                       !ico.empty() && WriteBytes(folder + "setup.ico", ico);
  if (!written) {
    std::fprintf(stderr, "%s: could not write the artwork into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
