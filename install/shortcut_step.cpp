/*
 * Gathers the desktop folder, product name, version and installation folder into the shortcut's
 * texts, saves it and reports the result. Each text is released by hand, so an early return added
 * further down has to release what exists by then.
 */
#include "install/shortcut_step.h"

#include "common/product_names.h"
#include "common/special_folder.h"
#include "platform/shortcut.h"

bool RunShortcutStep(ObtainInstallFolder obtain_install_folder, const Text& version_text) {
  // Without the desktop folder the shortcut would land beside the setup program.
  Text desktop = GetSpecialFolder(kDesktopFolder);
  if (desktop.IsNull()) return false;
  Text shortcut_file = ConcatText({desktop, kProductName, "V", version_text, ".lnk"});
  ReleaseText(desktop);

  Text folder = obtain_install_folder();
  Text target = ConcatText({folder, "\\", kProductName, version_text, ".exe"});
  ReleaseText(folder);

  Text description = ConcatText({kProductName, version_text});

  // The first folder text is already released, so the folder is obtained again.
  Text working_directory = obtain_install_folder();

  const int saved =
      platform::CreateShortcut(shortcut_file.OrEmpty(), target.OrEmpty(), description.OrEmpty(), "",
                               working_directory.OrEmpty());

  ReleaseText(shortcut_file);
  ReleaseText(target);
  ReleaseText(description);
  ReleaseText(working_directory);
  return saved == 1;
}
