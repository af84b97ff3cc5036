// The committed artwork: reproduced exactly by its generator, in the formats the window needs,
// and embedded unchanged.
#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/byte_block.h"
#include "resources/artwork.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const fs::path kResources = VELOMARK_RESOURCES_DIR;

// A file that can't be opened gives an empty result and no error, so two missing files would
// compare as equal.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian number from its highest byte down: the bytes 01 02 give 0x0201, or 513.
// at() throws past the end, which fails the test instead of reading beyond the file.
std::uint32_t Le(const Bytes& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
  return value;
}

// The chunk types of a PNG file in order, read straight from its bytes.
std::vector<std::string> ChunkTypes(const Bytes& png) {
  std::vector<std::string> types;
  // The first 8 bytes are the PNG signature. The condition makes sure that a chunk's length and
  // type can be read whole.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length =
        (std::uint32_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    types.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
    // The length counts the data only; length, type and checksum fields add 12 bytes. IHDR with
    // its 13 bytes starts at 8, so the next chunk is at 33.
    at += 12 + length;
  }
  return types;
}

// What libpng reports about a PNG file.
struct DecodedPng {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
  bool has_srgb = false, has_gama = false, has_phys = false;
  int srgb_intent = -1;
  png_fixed_point gama = 0;
  png_uint_32 phys_x = 0, phys_y = 0;
  int phys_unit = -1;
  Bytes rgba;  // 4 bytes per pixel, rows from the top
};

// The read position in bytes that belong to the caller, which must outlive the decoding.
struct MemoryReader {
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
};

// libpng calls this for each piece it wants. png_error doesn't return but jumps back to the setjmp
// in DecodePng. `at` never passes the size, so the subtraction can't wrap around.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t size) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (size > reader->bytes.size() - reader->at) png_error(png, "read past the end");
  std::copy_n(reader->bytes.begin() + static_cast<std::ptrdiff_t>(reader->at), size, out);
  reader->at += size;
}

// Every C++ object lives before setjmp, so libpng's longjmp on an error skips no destructor.
bool DecodePng(const Bytes& file, DecodedPng& out) {
  MemoryReader reader{file};
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp gives 0 when first reached; a later error in libpng comes back here with another value
  // and takes the same way out as a failed setup. The null check stands first because png_jmpbuf
  // needs a valid `png`.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  png_get_IHDR(png, info, &out.width, &out.height, &out.bit_depth, &out.colour_type, &out.interlace,
               nullptr, nullptr);
  out.has_srgb = png_get_sRGB(png, info, &out.srgb_intent) != 0;
  out.has_gama = png_get_gAMA_fixed(png, info, &out.gama) != 0;
  out.has_phys = png_get_pHYs(png, info, &out.phys_x, &out.phys_y, &out.phys_unit) != 0;
  // The buffer below assumes four bytes per pixel. Another format leaves `rgba` empty, with only
  // the header fields filled in.
  if (out.bit_depth != 8 || out.colour_type != PNG_COLOR_TYPE_RGB_ALPHA) {
    png_destroy_read_struct(&png, &info, nullptr);
    return true;  // the caller's checks report it
  }
  out.rgba.resize(std::size_t{out.width} * out.height * 4);
  rows.resize(out.height);
  // libpng writes straight into `rgba` through these pointers, so it has its full size before they
  // are taken. With a width of 240, row 2 starts at byte 1920.
  for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = &out.rgba[std::size_t{y} * out.width * 4];
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file that is broken after its pixels fails too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Alpha is the last of each pixel's four bytes, hence bytes 3, 7, 11 and so on. The set is sorted,
// so its first element is the lowest alpha in the picture.
std::set<int> AlphaValues(const DecodedPng& png) {
  std::set<int> values;
  for (std::size_t i = 3; i < png.rgba.size(); i += 4) values.insert(png.rgba[i]);
  return values;
}

TEST(Artwork, GeneratorReproducesTheCommittedFiles) {
  test_support::TemporaryFolder out;
  ASSERT_FALSE(out.Path().empty());
  // The quotes keep a path with spaces as one word for the shell.
  const std::string command =
      std::string("'") + VELOMARK_MAKE_ARTWORK + "' '" + out.Path().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"background.png", "logo.png", "setup.ico"}) {
    const Bytes made = ReadFile(out.Path() / name);
    // Without this, a file missing on both sides would pass the comparison below.
    ASSERT_FALSE(made.empty()) << name;
    // Compared as a plain truth value, so that a failure doesn't print the bytes of both files.
    EXPECT_TRUE(made == ReadFile(kResources / name))
        << name << " differs from the generator's output; run make-artwork on resources/";
  }
}

TEST(Artwork, BackgroundIsAnRgbaPngWithPartialTransparency) {
  const Bytes file = ReadFile(kResources / "background.png");
  DecodedPng png;
  ASSERT_TRUE(DecodePng(file, png));
  EXPECT_EQ(png.width, 696u);
  EXPECT_EQ(png.height, 382u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
  std::vector<std::string> chunks = ChunkTypes(file);
  // A set, because image data may be split over several IDAT chunks; neither their number nor the
  // order matters here.
  EXPECT_EQ(std::set<std::string>(chunks.begin(), chunks.end()),
            (std::set<std::string>{"IHDR", "IDAT", "IEND"}))
      << "no colour-space chunks: the window blends the raw values";
  const std::set<int> alpha = AlphaValues(png);
  EXPECT_GT(alpha.size(), 10u) << "the blend over the button face must matter";
  // The lowest alpha is tested, so the bound holds for every pixel.
  EXPECT_GT(*alpha.begin(), 180) << "mostly opaque, so the picture stays visible";
}

TEST(Artwork, LogoCarriesSrgbGammaAndResolution) {
  const Bytes file = ReadFile(kResources / "logo.png");
  DecodedPng png;
  ASSERT_TRUE(DecodePng(file, png));
  EXPECT_EQ(png.width, 240u);
  EXPECT_EQ(png.height, 240u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
  EXPECT_TRUE(png.has_srgb);
  EXPECT_EQ(png.srgb_intent, PNG_sRGB_INTENT_PERCEPTUAL);
  EXPECT_TRUE(png.has_gama);
  // libpng's fixed-point values are scaled by 100000, so this is 0.45455, or 1/2.2, the gamma that
  // goes with sRGB.
  EXPECT_EQ(png.gama, 45455);
  EXPECT_TRUE(png.has_phys);
  // Pixels per metre: 3780 times 0.0254 is about 96 pixels per inch.
  EXPECT_EQ(png.phys_x, 3780u);
  EXPECT_EQ(png.phys_y, 3780u);
  EXPECT_EQ(png.phys_unit, PNG_RESOLUTION_METER);
  // libpng reports primaries implied by sRGB; the file itself holds no cHRM chunk.
  std::vector<std::string> chunks = ChunkTypes(file);
  EXPECT_EQ(std::set<std::string>(chunks.begin(), chunks.end()),
            (std::set<std::string>{"IHDR", "sRGB", "gAMA", "pHYs", "IDAT", "IEND"}));
  // Transparent corners, an opaque middle and anti-aliased edges in between.
  const std::set<int> alpha = AlphaValues(png);
  EXPECT_EQ(png.rgba[3], 0);
  // The pixel in column 120 of row 120: (120 * 240 + 120) * 4 + 3 is byte 115683, its alpha.
  EXPECT_EQ(png.rgba[(120 * 240 + 120) * 4 + 3], 255);
  EXPECT_GT(alpha.size(), 10u);
}

// A 32 x 32 bitmap first, which every system reads, then 48 x 48 and 64 x 64 PNGs for 150 and
// 200 % display scales.
TEST(Artwork, IconIsA32By32BitmapWithAnAndMaskThen48And64Pngs) {
  const Bytes ico = ReadFile(kResources / "setup.ico");
  ASSERT_GE(ico.size(), 6u + 3 * 16);
  EXPECT_EQ(Le(ico, 0, 2), 0u);  // reserved
  EXPECT_EQ(Le(ico, 2, 2), 1u);  // icon
  ASSERT_EQ(Le(ico, 4, 2), 3u);  // three images
  // The images start right after the 6-byte header and three 16-byte entries, at byte 54. Each
  // must begin where the one before it ends, and the last must end with the file, so there are no
  // gaps or stray bytes.
  std::uint32_t expected_offset = 6 + 3 * 16;
  const unsigned sides[] = {32, 48, 64};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(sides[i]);
    // The entries start at bytes 6, 22 and 38. Within one, the size of the image is at 8 and its
    // offset at 12.
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry], sides[i]);
    EXPECT_EQ(ico[entry + 1], sides[i]);
    EXPECT_EQ(ico[entry + 2], 0);          // no palette
    EXPECT_EQ(Le(ico, entry + 4, 2), 1u);  // planes
    EXPECT_EQ(Le(ico, entry + 6, 2), 32u);
    const std::uint32_t size = Le(ico, entry + 8, 4);
    EXPECT_EQ(Le(ico, entry + 12, 4), expected_offset);
    // Stops the test before the slice below could run past the end of the file.
    ASSERT_LE(expected_offset + size, ico.size());
    // The first image is a bare bitmap without a PNG signature; it is checked after the loop.
    if (i > 0) {
      DecodedPng png;
      ASSERT_TRUE(DecodePng(
          Bytes(ico.begin() + expected_offset, ico.begin() + expected_offset + size), png));
      EXPECT_EQ(png.width, sides[i]);
      EXPECT_EQ(png.height, sides[i]);
      EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
      EXPECT_EQ(png.rgba[3], 0) << "a transparent corner";
    }
    expected_offset += size;
  }
  EXPECT_EQ(expected_offset, ico.size());
  // Byte 14 is the size field of the first entry: 40 bytes of header, 32 * 32 * 4 = 4096 of colour
  // and 32 mask rows of 4 bytes each, 4264 in all.
  EXPECT_EQ(Le(ico, 14, 4), 40u + 4096u + 128u);
  // The bitmap's BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
  constexpr std::size_t kBitmap = 6 + 3 * 16;
  EXPECT_EQ(Le(ico, kBitmap, 4), 40u);
  EXPECT_EQ(Le(ico, kBitmap + 4, 4), 32u);
  EXPECT_EQ(Le(ico, kBitmap + 8, 4), 64u);
  EXPECT_EQ(Le(ico, kBitmap + 12, 2), 1u);
  EXPECT_EQ(Le(ico, kBitmap + 14, 2), 32u);
  EXPECT_EQ(Le(ico, kBitmap + 16, 4), 0u);  // BI_RGB
  // The AND mask marks exactly the fully transparent pixels.
  constexpr std::size_t kPixels = kBitmap + 40;
  constexpr std::size_t kMask = kPixels + 4096;
  int transparent = 0;
  for (std::size_t row = 0; row < 32; ++row) {
    for (std::size_t x = 0; x < 32; ++x) {
      // Colour rows and mask rows are stored in the same order, so one row index serves both.
      // Alpha is the fourth byte of a pixel.
      const bool clear = ico[kPixels + (row * 32 + x) * 4 + 3] == 0;
      // A mask row has one bit per pixel, the leftmost in the highest bit: column 10 is in byte 1
      // under 0x80 >> 2, or 0x20.
      const bool masked = (ico[kMask + row * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
      EXPECT_EQ(clear, masked) << "row " << row << ", column " << x;
      transparent += clear;
    }
  }
  // Some pixels must be clear, or the comparison above would say little about the mask, but fewer
  // than 256 of the 1024, so that the icon fills most of its square.
  EXPECT_GT(transparent, 0);
  EXPECT_LT(transparent, 32 * 32 / 4);
}

TEST(Artwork, EmbeddedBlocksHoldTheFiles) {
  const struct {
    const unsigned char* block;
    const char* file;
  } cases[] = {
      {BackgroundPicture, "background.png"},
      {LogoPicture, "logo.png"},
      {WindowIcon, "setup.ico"},
  };
  for (const auto& c : cases) {
    const ByteBlockView view(c.block);
    EXPECT_EQ(c.block[0], 1) << c.file;  // the dimension count
    // Read from the resources folder when the test runs, so a block embedded from an older file
    // shows up as a difference.
    const Bytes file = ReadFile(kResources / c.file);
    EXPECT_TRUE(Bytes(view.Bytes().begin(), view.Bytes().end()) == file) << c.file;
  }
}

}  // namespace
