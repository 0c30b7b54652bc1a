#pragma once

#include <cstdint>

// The PR4 channel (1 - D^2) with its 1/(1 xor D^2) precoder, on fixed program-wide arrays.

inline constexpr int kBits = 40;
inline constexpr int kColumnsPerBit = 10;
inline constexpr int kFirstSampleColumn = 100;
inline constexpr int kTraceColumns = 600;
inline constexpr int kPulseEntries = 1200;
inline constexpr int kPulseCentre = 600;

extern float Pulse[kPulseEntries];
extern std::int32_t RawData[kBits];
extern std::int32_t Precoded[kBits];
extern std::int32_t Sampled[kBits];
extern std::int32_t Nrzi[kBits];
extern float Wave[kTraceColumns];
extern std::uint32_t RandomState;

void BuildPulseTable();
int NextRandom();
void GenerateRun();
// Precoded, Sampled and Nrzi from RawData as it stands; GenerateRun uses it after drawing the bits.
void DeriveRows();
void BuildWave();
