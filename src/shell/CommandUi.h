#pragma once

#include <map>

#include <QObject>

#include "shell/CommandTable.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vorlinde::shell {

class CResourceLibrary;
class CSceneToolBar;

// The Qt face of the command table: one QAction per command, shared by the
// menus, the tool bar and the accelerators that the resource library lays
// out. Entries of those layouts whose command the table lacks are left out.
class CCommandUi : public QObject {
    Q_OBJECT

public:
    // The library (menus, tool bar, accelerators and prompts) outlives the commands.
    CCommandUi(CommandContext context, const CResourceLibrary& resources, QWidget* window);

    // The action of command id, made on first use; null for a command the
    // program does not carry.
    QAction* Action(unsigned id);

    // The main menu; false when the library has none.
    bool BuildMenuBar(QMenuBar& bar);
    // The main tool bar with the scene list at its place; false when the
    // library's tool bar is missing or too short to have that place.
    bool BuildToolBar(CSceneToolBar& bar);
    // Keyboard accelerators of the window.
    void InstallAccelerators(QWidget& window);

    // Every action follows its update rule.
    void Update();
    // Runs command id when its update rule allows it.
    bool Execute(unsigned id);

private:
    // The File menu's recent files in place of their placeholder entry.
    void FillRecentFiles(QMenu& menu, QAction* before);

    CommandContext context;
    const CResourceLibrary& resources;
    QWidget* window;
    std::map<unsigned, QAction*> actions;
};

} // namespace vorlinde::shell
