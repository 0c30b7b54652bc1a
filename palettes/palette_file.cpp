/*
 * Turns the bytes of a palette file into entries of a 256-colour palette. Parse picks the format
 * from the leading bytes, then from content and length, and the chosen parser returns either
 * entries from 0 up or a reason for refusing. The caller's palette is written only after parsing
 * has succeeded, so a refusal leaves it as it was. A result with neither entries nor a reason
 * means the bytes already have the palette's own layout, and ReadPaletteBytes copies them as they
 * stand.
 */
#include "palettes/palette_file.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "palettes/regular_file.h"

namespace {

constexpr std::size_t kRawBytes = 1024;
constexpr std::size_t kRgbBytes = 768;
// Far beyond any text palette of 256 entries; a bigger file is not a palette.
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;
constexpr std::size_t kEntries = 256;

// What a format's parser makes of the bytes: the entries from 0 up, or why not.
struct Parsed {
  // Must never exceed 256 entries: ReadPaletteBytes writes them into the palette without a bound
  // check, so each parser enforces the limit itself.
  std::vector<PaletteEntry> entries;
  std::string error;
};

Parsed Refuse(std::string reason) {
  return {{}, std::move(reason)};
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Starts at the last byte and shifts the earlier ones in below it: bytes 00 01 give 1, then 1 << 8
// | 0 = 256. The caller must already know that at + width lies within bytes.
std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t k = width; k-- > 0;) value = value << 8 | static_cast<std::uint8_t>(bytes[at + k]);
  return value;
}

// A colour component of a text palette: an integer 0..255 and nothing else.
std::optional<std::uint8_t> Component(const std::string& word) {
  // Three digits keep value at 999 or less, so it cannot overflow. "007" passes as 7, while "0255"
  // is too long.
  if (word.empty() || word.size() > 3) return std::nullopt;
  int value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// "R G B" at the start of a line; a GIMP line may name the colour after it.
std::optional<PaletteEntry> ColourLine(const std::string& line, bool restAllowed) {
  std::istringstream words(line);
  std::string r, g, b, rest;
  // A missing word stays empty and Component rejects it, so a line with too few numbers needs no
  // test of its own.
  words >> r >> g >> b;
  const auto red = Component(r), green = Component(g), blue = Component(b);
  if (!red || !green || !blue) return std::nullopt;
  if (!restAllowed && words >> rest) return std::nullopt;
  return PaletteEntry{*red, *green, *blue, 0};
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream stream{std::string(text)};
  while (std::getline(stream, line)) {
    // getline removes only the line feed; with a carriage return left on, the JASC header
    // comparisons would fail for files with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

Parsed ParseJasc(std::string_view bytes) {
  const std::vector<std::string> lines = Lines(bytes);
  if (lines.size() < 3 || lines[0] != "JASC-PAL" || lines[1] != "0100")
    return Refuse("not a JASC-PAL file (expected \"JASC-PAL\" and \"0100\")");
  std::size_t count = 0;
  const std::string& countLine = lines[2];
  // The order of these tests matters: length and digits are settled before std::stoul runs, so it
  // cannot throw. "256" passes; "0" and "257" do not.
  if (countLine.empty() || countLine.size() > 3 ||
      countLine.find_first_not_of("0123456789") != std::string::npos ||
      (count = std::stoul(countLine)) == 0 || count > kEntries)
    return Refuse("JASC-PAL colour count \"" + countLine + "\" is not 1 to 256");
  // The colours follow three header lines, so a count of 16 needs at least 19 lines. Further lines
  // are ignored.
  if (lines.size() < 3 + count) return Refuse("JASC-PAL file ends before its " + countLine + " colours");
  Parsed parsed;
  for (std::size_t k = 0; k < count; ++k) {
    const auto entry = ColourLine(lines[3 + k], false);
    if (!entry)
      return Refuse("JASC-PAL line " + std::to_string(4 + k) + " is not \"red green blue\" in 0..255");
    parsed.entries.push_back(*entry);
  }
  return parsed;
}

Parsed ParseGimp(std::string_view bytes) {
  const std::vector<std::string> lines = Lines(bytes);
  Parsed parsed;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#' || StartsWith(line, "Name:") ||
        StartsWith(line, "Columns:"))
      continue;
    const auto entry = ColourLine(line, true);
    if (!entry)
      return Refuse("GIMP palette line " + std::to_string(k + 1) + " is not \"red green blue [name]\"");
    // Tested before the push, so exactly 256 colours pass and the 257th is refused.
    if (parsed.entries.size() == kEntries) return Refuse("GIMP palette has more than 256 colours");
    parsed.entries.push_back(*entry);
  }
  // Without this, a file with only a header would come back with neither entries nor a reason, and
  // its text would be copied as raw colours.
  if (parsed.entries.empty()) return Refuse("GIMP palette lists no colours");
  return parsed;
}

// RIFF: "RIFF", size, "PAL ", then chunks; "data" holds version, count and count x (r, g, b, flags).
Parsed ParseRiff(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(8, 4) != "PAL ")
    return Refuse("RIFF file is not a palette (no \"PAL \")");
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t size = LittleEndian(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    // Compares with the bytes left rather than adding size to body, so a huge size cannot wrap
    // round. The loop condition keeps the subtraction from going below zero.
    if (size > bytes.size() - body) return Refuse("RIFF chunk \"" + std::string(id) + "\" runs past the end");
    if (id == "data") {
      if (size < 4) return Refuse("RIFF palette data chunk is too short");
      const std::size_t count = LittleEndian(bytes, body + 2, 2);
      if (count == 0 || count > kEntries) return Refuse("RIFF palette colour count is not 1 to 256");
      // Version and count take four bytes and each colour four more: 16 colours need 4 + 64 = 68.
      // A longer chunk is accepted and its tail ignored.
      if (4 + 4 * count > size) return Refuse("RIFF palette data chunk holds fewer colours than it counts");
      Parsed parsed;
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t entry = body + 4 + 4 * k;
        parsed.entries.push_back({static_cast<std::uint8_t>(bytes[entry]),
                                  static_cast<std::uint8_t>(bytes[entry + 1]),
                                  static_cast<std::uint8_t>(bytes[entry + 2]), 0});
      }
      return parsed;
    }
    at = body + size + (size & 1);  // chunks are padded to even length
  }
  return Refuse("RIFF palette has no \"data\" chunk");
}

// Reads 3 * 256 = 768 bytes unchecked, so it may be called only for exactly that length.
Parsed ParseRgb(std::string_view bytes) {
  Parsed parsed;
  for (std::size_t k = 0; k < kEntries; ++k)
    parsed.entries.push_back({static_cast<std::uint8_t>(bytes[3 * k]),
                              static_cast<std::uint8_t>(bytes[3 * k + 1]),
                              static_cast<std::uint8_t>(bytes[3 * k + 2]), 0});
  return parsed;
}

// Printable ASCII, tabs, line ends and well-formed UTF-8 only. A binary palette of a few colours always
// holds a zero or a control byte (the spare bytes, black, dark colours), so such a file was written as text.
bool IsText(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x7F)) {
      ++at;
      continue;
    }
    std::size_t followers = 0;  // continuation bytes of a UTF-8 sequence
    if (byte >= 0xC2 && byte <= 0xDF) followers = 1;
    if (byte >= 0xE0 && byte <= 0xEF) followers = 2;
    if (byte >= 0xF0 && byte <= 0xF4) followers = 3;
    // The lead byte and its followers must all fit: with three bytes left, a lead needing two
    // followers passes and one needing three fails. Bytes that cannot start a sequence still have
    // followers at 0 and fail here too.
    if (followers == 0 || followers >= bytes.size() - at) return false;
    for (std::size_t k = 1; k <= followers; ++k)
      if ((static_cast<std::uint8_t>(bytes[at + k]) & 0xC0) != 0x80) return false;
    at += followers + 1;
  }
  return true;
}

// The signatures must be tried first: IsText would refuse the text formats, and a 16-colour RIFF
// file of 88 bytes would pass as raw. IsText in turn precedes the length tests, so a 768-byte note
// is not read as RGB.
Parsed Parse(std::string_view bytes) {
  if (bytes.empty()) return Refuse("the file is empty");
  if (StartsWith(bytes, "JASC-PAL")) return ParseJasc(bytes);
  if (StartsWith(bytes, "GIMP Palette")) return ParseGimp(bytes);
  if (StartsWith(bytes, "RIFF")) return ParseRiff(bytes);
  if (IsText(bytes))
    return Refuse("text, not a palette: a text palette starts with \"JASC-PAL\" or \"GIMP Palette\"");
  if (bytes.size() == kRgbBytes) return ParseRgb(bytes);
  // This bound keeps the memcpy in ReadPaletteBytes within the palette's 1024 bytes.
  if (bytes.size() > kRawBytes)
    return Refuse(
        "not a palette: neither JASC-PAL, RIFF PAL, GIMP, 768 bytes of RGB nor at most 1024 raw bytes");
  // The raw palette is handled by the caller, byte for byte.
  return {};
}

}  // namespace

std::string ReadPaletteBytes(std::string_view bytes, Palette& palette) {
  const Parsed parsed = Parse(bytes);
  if (!parsed.error.empty()) return parsed.error;
  if (parsed.entries.empty()) {
    // The length need not be a multiple of four: 10 bytes set entries 0 and 1 and the red and
    // green of entry 2.
    std::memcpy(palette.data(), bytes.data(), bytes.size());
    return {};
  }
  for (std::size_t k = 0; k < parsed.entries.size(); ++k) palette[k] = parsed.entries[k];
  return {};
}

std::string ReadPaletteFile(const std::string& path, Palette& palette) {
  std::string bytes;
  if (const auto error = ReadRegularFile(path, kLargestFile, bytes)) return path + ": " + *error;
  const std::string error = ReadPaletteBytes(bytes, palette);
  return error.empty() ? error : path + ": " + error;
}
