#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "platform/qt/gbk_strings.h"
#include "platform/qt/loaded_window.h"
#include "platform/text_codec.h"

namespace platform::qt {
namespace {

// At a large scale the dialog's default size can exceed a small screen. It takes the size that the
// toolkit fits to the screen instead, never larger than the available area less a frame like its
// owner's, and then places itself inside that area when shown.
void FitToScreen(QDialog& dialog, const QWidget* owner) {
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QSize frame = owner != nullptr ? owner->frameGeometry().size() - owner->size() : QSize();
  dialog.adjustSize();
  dialog.resize(dialog.size().boundedTo(screen->availableGeometry().size() - frame));
}

// Qt's own save dialog accepts a name in a folder that doesn't exist. With the path-must-exist
// option this one refuses it and stays open, as the system's dialog on Windows does, saying so
// with the toolkit's own message (Chinese with the Chinese translation).
class SaveDialog : public QFileDialog {
 public:
  SaveDialog(QWidget* owner, bool path_must_exist)
      : QFileDialog(owner), path_must_exist_(path_must_exist) {}

  void accept() override {
    const QStringList chosen = selectedFiles();
    if (path_must_exist_ && !chosen.isEmpty()) {
      const QFileInfo file(chosen.first());
      const QString folder = file.absolutePath();
      if (!file.isDir() && !QFileInfo(folder).isDir()) {
        QMessageBox::warning(this, windowTitle(),
                             QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                             "correct directory name was given.")
                                 .arg(QDir::toNativeSeparators(folder)));
        return;
      }
    }
    QFileDialog::accept();
  }

 private:
  bool path_must_exist_;
};

// The system's save-file dialog, modal to the whole application so that the window takes no
// input while it is open. Returns the accepted path as GBK, or nothing when the user cancels.
std::optional<std::string> ShowSaveDialog(QWidget* owner, const ControlState& control) {
  SaveDialog dialog(owner, control.description->dialog.path_must_exist);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite,
                   !control.description->dialog.confirm_overwrite);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setDirectory(QDir::current());
  dialog.selectFile(FromGbk(control.dialog_file_name));
  FitToScreen(dialog, owner);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().first());
  std::string path = ToGbk(chosen);
  // A path that doesn't fit the name buffer, or can't be written in GBK, fails like a cancel.
  if (path.empty() || path.size() > kDialogNameLimit) return std::nullopt;
  // The dialog moves the current directory to the chosen file's folder.
  QDir::setCurrent(QFileInfo(chosen).absolutePath());
  return path;
}

}  // namespace

std::optional<std::string> QtControls::RunSaveDialog(const ControlState& control) {
  return ShowSaveDialog(window_.window.get(), control);
}

}  // namespace platform::qt
