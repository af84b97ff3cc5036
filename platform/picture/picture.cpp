#include "platform/picture/picture.h"

#include "platform/picture/icon.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace platform {
namespace {

struct MemoryReader {
  std::span<const unsigned char> bytes;
  std::size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->bytes.size() - reader->offset) png_error(png, "PNG data ends early");
  std::memcpy(out, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
}

// The libpng read structures, destroyed when the object goes.
class PngReader {
 public:
  PngReader()
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)),
        info_(png_ ? png_create_info_struct(png_) : nullptr) {}
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  bool IsReady() const noexcept { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const noexcept { return png_; }
  png_infop info() const noexcept { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// The reading set up for 8-bit RGBA rows, whatever the PNG's colour type and depth, and its size
// read: false for a size this decoder refuses. Called where the caller's setjmp catches errors.
bool ReadRgbaHeader(png_structp png, png_infop info, MemoryReader& source, png_uint_32& width,
                    png_uint_32& height) {
  png_set_read_fn(png, &source, ReadFromMemory);
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return false;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == std::size_t{width} * 4;
}

// Decodes into 8-bit RGBA rows. Only plain data lives in this frame, since libpng reports errors
// by longjmp.
bool DecodeRgba(const PngReader& reader, MemoryReader& source, std::vector<std::uint8_t>& rgba,
                std::vector<png_bytep>& rows, png_uint_32& width, png_uint_32& height) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) return false;
  if (!ReadRgbaHeader(png, info, source, width, height)) return false;
  rgba.resize(std::size_t{width} * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + std::size_t{y} * width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

void BlendRow(const std::uint8_t* rgba, std::uint8_t* rgb, png_uint_32 width, Colour background) {
  for (png_uint_32 x = 0; x < width; ++x, rgba += 4, rgb += 3) {
    rgb[0] = BlendChannel(rgba[0], rgba[3], background.red);
    rgb[1] = BlendChannel(rgba[1], rgba[3], background.green);
    rgb[2] = BlendChannel(rgba[2], rgba[3], background.blue);
  }
}

// Decodes and blends into `picture`, a row at a time through one row's buffer, so that no
// whole RGBA image is ever written: fresh memory costs a page fault a page, which is much of a
// picture's decoding time. An interlaced PNG, whose passes each touch every row, is decoded
// whole first. Only plain data lives in this frame, as above.
bool DecodeBlended(const PngReader& reader, MemoryReader& source, Colour background,
                   Picture& picture, std::vector<std::uint8_t>& buffer,
                   std::vector<png_bytep>& rows) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) return false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!ReadRgbaHeader(png, info, source, width, height)) return false;
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const std::size_t row_bytes = std::size_t{width} * 4;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgb.resize(std::size_t{width} * height * 3);
  buffer.resize(interlaced ? row_bytes * height : row_bytes);
  if (interlaced) {
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = buffer.data() + y * row_bytes;
    png_read_image(png, rows.data());
  }
  for (png_uint_32 y = 0; y < height; ++y) {
    std::uint8_t* row = interlaced ? rows[y] : buffer.data();
    if (!interlaced) png_read_row(png, row, nullptr);
    BlendRow(row, picture.rgb.data() + std::size_t{y} * width * 3, width, background);
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<RgbaPicture> DecodeRgbaPicture(std::span<const unsigned char> png) {
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) return std::nullopt;
  PngReader reader;
  if (!reader.IsReady()) return std::nullopt;
  MemoryReader source{png};
  RgbaPicture picture;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!DecodeRgba(reader, source, picture.rgba, rows, width, height)) return std::nullopt;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  return picture;
}

std::optional<Picture> DecodeBlendedPicture(std::span<const unsigned char> png, Colour background) {
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) return std::nullopt;
  PngReader reader;
  if (!reader.IsReady()) return std::nullopt;
  MemoryReader source{png};
  Picture picture;
  std::vector<std::uint8_t> buffer;
  std::vector<png_bytep> rows;
  if (!DecodeBlended(reader, source, background, picture, buffer, rows)) return std::nullopt;
  return picture;
}

}  // namespace platform
