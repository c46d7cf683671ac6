#pragma once

#include <string>

class QWidget;

namespace vorlinde {
class CSceneNode;
}

namespace vorlinde::shell {

// What the preferences dialog edits, as its controls hold it: the speeds in
// tenths, the wide view as a check box.
struct PreferenceValues {
    int autoSpin = 0;
    int quality = -1;
    int inertia = 0;
    int autoSpinSpeed = 0;
    int spinSpeed = 0;
    int zoomSpeed = 0;
    int wideView = 0;
};

// What the scene properties dialog is given and gives back.
struct ScenePropertyValues {
    CSceneNode* scene = nullptr;  // the derive button asks it for its pan range
    int projection = 0;
    double panRange = 0;
    int frameCount = 1;
    std::string widthLabel;
    std::string heightLabel;
    int projectionIndex = 1;  // out: the chosen entry of the projection list
};

// The three modal dialogs the shell opens. Each answers true when the user
// confirmed (values then hold the dialog's), false when cancelled.
bool RunPreferencesDialog(QWidget* owner, PreferenceValues& values);
bool RunScenePropertiesDialog(QWidget* owner, ScenePropertyValues& values);
void RunAboutDialog(QWidget* owner);

} // namespace vorlinde::shell
