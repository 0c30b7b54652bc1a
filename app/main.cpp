#include <cstdio>

#include "app/channel.h"

int main() {
  NextRandom();
  BuildPulseTable();
  GenerateRun();
  for (int i = 0; i < kBits; ++i) std::putchar(static_cast<char>('0' + RawData[i]));
  std::putchar('\n');
  return 0;
}
