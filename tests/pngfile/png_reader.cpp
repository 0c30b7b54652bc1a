/*
 * Reads a PNG through libpng's row-by-row calls with no conversion requested, so palette indices
 * arrive as stored. ReadIndexedPng owns the FILE and the error text, while ReadInto owns the
 * libpng structs and answers with a bool. A PNG that cannot be read comes back as an image with
 * its error field set.
 */
#include "tests/pngfile/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {

// Fills what it can; leaves by longjmp on a libpng error, so only plain data lives across setjmp.
bool ReadInto(std::FILE* file, IndexedPng& image) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp): libpng reports errors only by longjmp
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.bitDepth = png_get_bit_depth(png, info);
  image.colourType = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  int count = 0;
  // Without a palette chunk the call returns 0 and the palette stays empty.
  if (png_get_PLTE(png, info, &colours, &count) != 0)
    for (int k = 0; k < count; ++k)
      image.palette.push_back({colours[k].red, colours[k].green, colours[k].blue});
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
  // Reading on to the end chunk makes a file cut off after its last row fail too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

IndexedPng ReadIndexedPng(const std::string& path) {
  IndexedPng image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    image.error = "cannot open " + path;
    return image;
  }
  if (!ReadInto(file, image)) image.error = "not a readable PNG: " + path;
  // Both outcomes reach this close, because a libpng error jumps back inside ReadInto, not past
  // this function.
  std::fclose(file);
  return image;
}
