#include <fstream>
#include <memory>

#include "imagectl/ximage3.h"
#include "platform/open_dialog.h"

void TXImage3::LoadPalette() {
  const auto dialog = std::make_unique<TOpenDialog>(this);
  dialog->SetTitle("Open Palette File");
  dialog->SetFilter("Palette files (*.pal)|*.PAL");
  dialog->SetFileName(PalFile.empty() ? "color1.pal" : PalFile);
  if (dialog->Execute()) {
    PalFile = dialog->FileName();
    std::ifstream stream(PalFile, std::ios::binary);
    auto* bytes = reinterpret_cast<char*>(PalData);
    // A failed extraction stores nothing, so a short or missing file leaves the rest as it was.
    for (std::size_t k = 0; k < sizeof PalData; ++k) stream.get(bytes[k]);
    stream.close();
  }
}
