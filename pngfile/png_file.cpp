/*
 * Encodes rows of palette indices as PNG through one encoder, whose output goes to a WholeFile or
 * a string by way of a function pointer. Both entry points check the dimensions, convert the
 * palette and pass Encode a Sink, which libpng hands back to the write and error callbacks. An
 * error while encoding jumps back into Encode, which frees libpng's structures and returns false;
 * the entry point then reports the reason.
 */
#include "pngfile/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "pngfile/whole_file.h"

namespace {

constexpr std::size_t kMessageRoom = 128;

// Where the bytes go and where libpng's callbacks leave what went wrong; plain data, since libpng leaves
// by longjmp.
struct Sink {
  bool (*write)(void* destination, const png_byte* bytes, std::size_t count);
  void* destination;
  char message[kMessageRoom];
};

// A failed write has already recorded its reason in the file.
bool ToFile(void* destination, const png_byte* bytes, std::size_t count) {
  return static_cast<WholeFile*>(destination)->Write(bytes, count);
}

// Nothing may throw through libpng's C frames.
bool ToMemory(void* destination, const png_byte* bytes, std::size_t count) {
  try {
    static_cast<std::string*>(destination)->append(reinterpret_cast<const char*>(bytes), count);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void WriteBytes(png_structp png, png_bytep bytes, png_size_t count) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  // png_error does not return: it reaches OnPngError, which jumps to Encode's setjmp.
  if (!sink->write(sink->destination, bytes, count)) png_error(png, "write failed");
}

// With a null flush function libpng would use its default, which treats the I/O pointer as a
// FILE*.
void FlushNothing(png_structp) {}

void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  // Copied before the jump, since the text may sit in a stack frame that the jump abandons; longer
  // messages are cut to fit.
  std::snprintf(sink->message, kMessageRoom, "libpng: %s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Only trivially destructible objects live across setjmp here, so leaving by longjmp skips no destructor.
bool Encode(Sink& sink, int width, int height, const std::uint8_t* const* rows, const png_color* colours) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Set before the first call below that can raise an error. png and info do not change between
  // here and a jump back, so their values are still defined for the clean-up.
  if (setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp): libpng reports errors only by longjmp
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, WriteBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // With all 256 entries present, every 8-bit index has a colour.
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  // libpng takes non-const row pointers for writing but only reads through them.
  png_write_image(png, const_cast<png_bytepp>(rows));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void ToPngColours(const PngPalette& palette, png_color (&colours)[256]) {
  for (std::size_t k = 0; k < palette.size(); ++k)
    colours[k] = {palette[k].red, palette[k].green, palette[k].blue};
}

}  // namespace

std::string WriteIndexedPng(const std::string& path, int width, int height,
                            std::span<const std::uint8_t* const> rows, const PngPalette& palette) {
  WholeFile file(path);
  // Encode reads height row pointers without knowing how many there are, so the counts must match.
  if (width <= 0 || height <= 0 || rows.size() != static_cast<std::size_t>(height)) file.Fail(EINVAL);
  if (!file.ok()) return file.Error();
  png_color colours[256];
  ToPngColours(palette, colours);
  // The preset message stands if libpng's structures cannot be created and no error callback has
  // replaced it.
  Sink sink{ToFile, &file, "libpng: out of memory"};
  if (!Encode(sink, width, height, rows.data(), colours)) {
    // After a failed write the file keeps its earlier, more exact reason; this one counts only
    // when libpng itself failed.
    file.Fail(std::string(sink.message));
    return file.Error();
  }
  // The result needs no test: a failed Commit sets the Error returned next.
  file.Commit();
  return file.Error();
}

std::string EncodeIndexedPng(int width, int height, std::span<const std::uint8_t* const> rows,
                             const PngPalette& palette, std::string& bytes) {
  // ToMemory appends, so old contents would end up in front of the image.
  bytes.clear();
  if (width <= 0 || height <= 0 || rows.size() != static_cast<std::size_t>(height))
    return std::strerror(EINVAL);
  png_color colours[256];
  ToPngColours(palette, colours);
  Sink sink{ToMemory, &bytes, "libpng: out of memory"};
  if (!Encode(sink, width, height, rows.data(), colours)) return sink.message;
  return {};
}
