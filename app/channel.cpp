#include "app/channel.h"

#include <cmath>

float Pulse[kPulseEntries];
std::int32_t RawData[kBits];
std::int32_t Precoded[kBits];
std::int32_t Sampled[kBits];
std::int32_t Nrzi[kBits];
float Wave[kTraceColumns];
std::uint32_t RandomState = 1;

namespace {

constexpr double kPi = 3.141592653589793;

// sin(x)/x of a float argument, in double; the caller decides where the result is rounded.
double SinOver(float x) {
  return std::sin(static_cast<double>(x)) / static_cast<double>(x);
}

// Kept out of line: inlined into BuildWave's loop over the bits, the compiler fuses passes into a scalar
// loop that is slower than this vector one.
[[gnu::noinline]] void AddDipulsePair(float* __restrict trace, const float* __restrict first,
                                      const float* __restrict second) {
  for (int j = 0; j < kTraceColumns; ++j) trace[j] = (trace[j] + first[j]) + second[j];
}

}  // namespace

void BuildPulseTable() {
  for (int k = 0; k < kPulseEntries; ++k) {
    const int n = kPulseCentre - k;
    const float t = static_cast<float>(n / 10.0);
    const float a = static_cast<float>(kPi * t);
    const float b = static_cast<float>((t + 2.0) * kPi);
    const float entry = a == 0.0f ? 1.0f : static_cast<float>(SinOver(a));
    Pulse[k] = static_cast<float>(b == 0.0f ? entry - 1.0 : entry - SinOver(b));
  }
}

int NextRandom() {
  RandomState = RandomState * 22695477u + 1u;
  return static_cast<int>((RandomState >> 16) & 0x7FFFu);
}

void DeriveRows() {
  // Every run starts the precoder and the channel from the zero state: Precoded[-2] = Precoded[-1] = 0.
  for (int i = 0; i < kBits; ++i) {
    const std::int32_t twoBack = i >= 2 ? Precoded[i - 2] : 0;
    const std::int32_t oneBack = i >= 1 ? Precoded[i - 1] : 0;
    Precoded[i] = RawData[i] ^ twoBack;
    Sampled[i] = Precoded[i] - twoBack;
    Nrzi[i] = Precoded[i] ^ oneBack;
  }
}

void GenerateRun() {
  for (int i = 0; i < kBits; ++i) RawData[i] = NextRandom() % 2;
  DeriveRows();
}

void BuildWave() {
  const float* dipulses[kBits];
  int written = 0;
  for (int i = 0; i < kBits; ++i)
    if (Precoded[i] != 0)
      dipulses[written++] = Pulse + kPulseCentre - (kFirstSampleColumn + kColumnsPerBit * i);

  for (float& w : Wave) w = 0.0f;
  // A float sum formed in double and rounded to float equals the float sum itself (53 >= 2 * 24 + 2), so
  // plain float additions keep the rounding rule. Two dipulses per pass halve the loads and stores of
  // Wave; each column still adds them in bit order, rounding after every addition.
  int k = 0;
  for (; k + 1 < written; k += 2) AddDipulsePair(Wave, dipulses[k], dipulses[k + 1]);
  if (k < written)
    for (int j = 0; j < kTraceColumns; ++j) Wave[j] += dipulses[k][j];
}
