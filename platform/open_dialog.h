#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/component.h"

// What a file dialog puts before the user when it opens.
struct TOpenDialogRequest {
  std::string Title;
  std::string Filter;
  // The name in the name box, as the caller set it, directory included.
  std::string FileName;
  // Empty when the window system picks the directory.
  std::string StartDirectory;
};

// Answers file dialogs in place of the user: the name typed and confirmed, or nullopt for Cancel.
using TOpenDialogHook = std::function<std::optional<std::string>(const TOpenDialogRequest& request)>;

// A modal dialog in which the user picks a file to open. The name need not exist. Filter holds pairs of
// description and patterns, all separated by "|", several patterns by ";": "Text (*.txt)|*.TXT|All|*".
// Patterns match names without regard to case. The dialog starts in the directory of FileName, else in
// the current directory when ForceCurrentDirectory is set.
class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TComponent* owner);
  ~TOpenDialog() override;

  const std::string& Title() const { return title_; }
  void SetTitle(std::string_view title) { title_ = title; }
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string_view filter) { filter_ = filter; }
  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string_view fileName) { fileName_ = fileName; }

  // Shows the dialog and waits. True when the user confirmed a name; FileName then holds it with its
  // directory. Cancel leaves FileName as it was.
  bool Execute();

  // While set, every Execute asks the hook instead of showing a window; an empty hook restores the window.
  static void SetHook(TOpenDialogHook hook);

 private:
  std::string title_;
  std::string filter_;
  std::string fileName_;
};
