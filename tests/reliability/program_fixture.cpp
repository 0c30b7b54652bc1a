#include "tests/reliability/program_fixture.h"

#include <QCoreApplication>
#include <cstdlib>
#include <string_view>

#include "app/main_form.h"
#include "app/start_up.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; GCC does not ship the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

void StartProgram() {
  StartUp();
  Form1->Show();
  ProcessPendingEvents();
}

void ClickRun() {
  Form1->Button1Click(nullptr);
  ProcessPendingEvents();
}

void ProcessPendingEvents() {
  QCoreApplication::processEvents();
}

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // Blocks above the mmap threshold (a whole bitmap, say) are counted in hblkhd, not in uordblks.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

bool HeapCountIsExact() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#else
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables != nullptr &&
         std::string_view(tunables).find("glibc.malloc.tcache_count=0") != std::string_view::npos;
#endif
}
