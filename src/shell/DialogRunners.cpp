/*
 * Opens no window: the two editing runners answer false and leave their values untouched.
 */
#include "shell/DialogRunners.h"

namespace vorlinde::shell {

bool RunPreferencesDialog(QWidget*, PreferenceValues&) { return false; }

bool RunScenePropertiesDialog(QWidget*, ScenePropertyValues&) { return false; }

void RunAboutDialog(QWidget*) {}

} // namespace vorlinde::shell
