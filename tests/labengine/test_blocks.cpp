/*
 * Builds inputs for tests: bit vectors from digit strings and back, random data repeatable by
 * seed, and noiseless samples. For the samples, data first passes through WrittenBits, because
 * NoiselessSamples works on written bits.
 */
#include "tests/labengine/test_blocks.h"

#include "labengine/model/channel.h"
#include "labengine/random/random.h"

namespace vorlund::lab::testing {

std::vector<std::uint8_t> Bits(const std::string& digits) {
  std::vector<std::uint8_t> bits;
  // Any character but '1' becomes a 0, a space included.
  for (const char c : digits) bits.push_back(c == '1' ? 1 : 0);
  return bits;
}

std::string Digits(const std::vector<std::uint8_t>& bits) {
  std::string digits;
  for (const std::uint8_t b : bits) digits += b != 0 ? '1' : '0';
  return digits;
}

std::vector<std::uint8_t> RandomData(std::size_t n, std::uint64_t seed) {
  std::vector<std::uint8_t> data(n);
  RandomBits(seed, 0, 0, data);
  return data;
}

std::vector<double> CleanSamples(const Trellis& trellis, const std::vector<std::uint8_t>& data) {
  const std::vector<std::uint8_t> written = WrittenBits(trellis, data);
  std::vector<double> samples(data.size());
  NoiselessSamples(trellis, written, samples);
  return samples;
}

}  // namespace vorlund::lab::testing
