/*
 * Picks one image from an ICO file by its width and turns it into RGBA rows from the top. The
 * directory alone decides the choice; the chosen image is then either handed to DecodeRgbaPicture
 * as a PNG or converted here from a bitmap. If that image can't be read, the result is empty and
 * no other entry is tried.
 */
#include "platform/picture/icon.h"

namespace platform {
namespace {

// Starts at the highest byte: 20 01 (hex) gives 0x0120. The bounds aren't checked here, so callers
// test the size first.
std::uint32_t ReadLittleEndian(std::span<const unsigned char> bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

// ICONDIR (6 bytes), ICONDIRENTRY (16 bytes each: the width, 0 for 256, first), then each image:
// a PNG, or a BITMAPINFOHEADER whose height counts the colour rows and the AND-mask rows, BGRA rows
// from the bottom, the AND mask.
std::optional<RgbaPicture> DecodeIcon(std::span<const unsigned char> ico, int side) {
  // 22 bytes are the header and one entry; the size test must come first, as the reads after it
  // rely on it.
  if (ico.size() < 22 || ReadLittleEndian(ico, 0, 2) != 0 || ReadLittleEndian(ico, 2, 2) != 1 ||
      ReadLittleEndian(ico, 4, 2) == 0) {
    return std::nullopt;
  }
  const std::size_t count = ReadLittleEndian(ico, 4, 2);
  if (ico.size() < 6 + 16 * count) return std::nullopt;
  std::size_t chosen = 0;
  int chosen_side = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int width = ico[6 + 16 * i] == 0 ? 256 : ico[6 + 16 * i];
    // For widths 16, 32, 48 and a side of 24, 16 is taken first, 32 replaces it as 16 is too
    // small, and 48 loses to 32. On equal widths the earlier entry stays.
    const bool better =
        i == 0 || (chosen_side < side ? width > chosen_side : width >= side && width < chosen_side);
    if (better) {
      chosen = i;
      chosen_side = width;
    }
  }
  const std::size_t entry = 6 + 16 * chosen;
  const std::uint32_t image_size = ReadLittleEndian(ico, entry + 8, 4);
  const std::uint32_t image_offset = ReadLittleEndian(ico, entry + 12, 4);
  // Subtracting after the offset test avoids the overflow that adding offset and size could cause.
  // The 40 bytes cover every header field read below.
  if (image_offset > ico.size() || image_size > ico.size() - image_offset || image_size < 40) {
    return std::nullopt;
  }
  const auto image = ico.subspan(image_offset, image_size);
  if (image[0] == 0x89 && image[1] == 'P') return DecodeRgbaPicture(image);
  const std::uint32_t header_size = ReadLittleEndian(image, 0, 4);
  const auto width = static_cast<std::int32_t>(ReadLittleEndian(image, 4, 4));
  const auto double_height = static_cast<std::int32_t>(ReadLittleEndian(image, 8, 4));
  const std::uint32_t bits = ReadLittleEndian(image, 14, 2);
  const std::uint32_t compression = ReadLittleEndian(image, 16, 4);
  // A 32-row image states 64 here, counting its mask rows too.
  const std::int32_t height = double_height / 2;
  if (header_size < 40 || bits != 32 || compression != 0 || width <= 0 || width > 256 ||
      height <= 0 || height > 256) {
    return std::nullopt;
  }
  const std::size_t pixels_size = std::size_t(width) * height * 4;
  // The AND mask isn't read, so it isn't required: transparency comes from the alpha bytes.
  if (image.size() < header_size + pixels_size) return std::nullopt;

  RgbaPicture picture{width, height, std::vector<std::uint8_t>(pixels_size)};
  for (int y = 0; y < height; ++y) {
    // With 32 rows, output row 0 reads stored row 31.
    const unsigned char* row = image.data() + header_size + std::size_t(height - 1 - y) * width * 4;
    std::uint8_t* out = picture.rgba.data() + std::size_t(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      out[x * 4 + 0] = row[x * 4 + 2];
      out[x * 4 + 1] = row[x * 4 + 1];
      out[x * 4 + 2] = row[x * 4 + 0];
      out[x * 4 + 3] = row[x * 4 + 3];
    }
  }
  return picture;
}

}  // namespace platform
