#pragma once

// The four rows of the first two runs after every start, as printed: bit 0 first, '-' for a sampled -1.
struct RunRows {
  const char* raw;
  const char* precoded;
  const char* nrzi;
  const char* sampled;
};

inline constexpr RunRows kFirstRun = {
    "0000111000011000111110101011011110011101", "0000110101001010011000100011100111100100",
    "0000101111101111010100110010010100010110", "000011-0000-1000-11--010-0110--1100--10-"};
inline constexpr RunRows kSecondRun = {
    "0000100111010001001110100110111101100000", "0000101100010100001101111000110001111111",
    "0000111010011110001011000100101001000000", "00001001--01000-0011-0100--011--01100000"};
