/*
 * Storage for two texts that the click handlers set and shutdown releases.
 */
#include "app/globals.h"

Text VersionText;
Text InstallDir;

void ReleaseGlobals() {
  ReleaseText(VersionText);
  ReleaseText(InstallDir);
}
