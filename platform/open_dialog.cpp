#include "platform/open_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <filesystem>

#include "platform/control.h"
#include "platform/dialog_settings.h"
#include "platform/private/qt_bridge.h"
#include "platform/private/widget_of.h"

namespace {

namespace fs = std::filesystem;

TOpenDialogHook& Hook() {
  static TOpenDialogHook hook;
  return hook;
}

QString FromFileName(const std::string& name) {
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToFileName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

// Qt reads the patterns from the last parenthesised group of each entry; the description stays as
// written, since HideNameFilterDetails shows only what comes before that group.
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = FromCp1252(filter).split(QLatin1Char('|'));
  QStringList filters;
  // A description without its patterns is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(parts[i] + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')'));
  }
  return filters;
}

// Names stay bytes here, as the file system has them: a name that is not valid UTF-8 would not survive a
// trip through QString.
std::string StartDirectory(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) {
    const fs::path directory = fs::absolute(fileName).lexically_normal().parent_path();
    return directory.string();
  }
  if (ForceCurrentDirectory) return fs::current_path().string();
  return {};
}

QWidget* DialogParent(const TComponent* owner) {
  if (const auto* control = dynamic_cast<const TControl*>(owner)) return WidgetOf(*control)->window();
  return QApplication::activeWindow();
}

}  // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetHook(TOpenDialogHook hook) {
  Hook() = std::move(hook);
}

bool TOpenDialog::Execute() {
  const std::string start = StartDirectory(fileName_);

  if (const TOpenDialogHook& hook = Hook()) {
    const std::optional<std::string> answer = hook({title_, filter_, fileName_, start});
    if (!answer) return false;
    // A typed name is taken relative to the directory shown, as the window would take it.
    const fs::path shown = start.empty() ? fs::current_path() : fs::path(start);
    fileName_ = (shown / *answer).lexically_normal().string();
    return true;
  }

  QFileDialog dialog(DialogParent(Owner()), FromCp1252(title_), FromFileName(start));
  // Qt's own dialog, so that the patterns below match without regard to case on every desktop.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QStringList filters = NameFilters(filter_);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  if (!fileName_.empty()) dialog.selectFile(FromFileName(fs::path(fileName_).filename().string()));

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  fileName_ = ToFileName(chosen.first());
  return true;
}
