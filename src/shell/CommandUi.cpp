/*
 * Turns the resource library's layouts into live Qt menus, a tool bar and shortcuts. The builders
 * fetch their commands through Action, which makes one QAction per id on first use and remembers
 * it, so a change of state or text shows wherever that command appears. Triggering an action runs
 * its table handler and then refreshes the actions made so far; opening a top-level menu refreshes
 * them too, and the recent files are inserted afresh when their menu opens.
 */
#include "shell/CommandUi.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include "resources/ResourceIds.h"
#include "scene/ShellUtils.h"
#include "shell/MainFrame.h"
#include "shell/ResourceLibrary.h"
#include "shell/VorlindeApp.h"

namespace vorlinde::shell {

namespace {

// Width and drop-down height of the scene list, pixels.
constexpr int kSceneListHeight = 100;

// "status text\ntool tip" of a command's prompt string.
void ApplyPrompt(const CResourceLibrary& library, QAction& action, unsigned textId)
{
    const QString prompt = library.String(textId);
    // "Opens a file\nOpen" gives the status tip "Opens a file" and the tool tip "Open"; without a
    // newline the whole string is the status tip and the tool tip is left alone.
    const qsizetype newline = prompt.indexOf('\n');
    action.setStatusTip(newline < 0 ? prompt : prompt.left(newline));
    if (newline >= 0)
        action.setToolTip(prompt.mid(newline + 1));
}

} // namespace

CCommandUi::CCommandUi(CommandContext context, const CResourceLibrary& resources, QWidget* window)
    : QObject(window), context(context), resources(resources), window(window)
{
}

QAction* CCommandUi::Action(unsigned id)
{
    if (const auto found = actions.find(id); found != actions.end())
        return found->second;
    const CommandEntry* entry = FindCommand(id);
    if (!entry)
        return nullptr;
    // The window owns the action as its Qt parent; the map only keeps a plain pointer to it.
    auto* action = new QAction(window);
    action->setObjectName(QString::number(id));
    action->setCheckable(entry->checkable);
    ApplyPrompt(resources, *action, entry->textId);
    connect(action, &QAction::triggered, this, [this, id] {
        Execute(id);
        // Qt flips a checkable action by itself when it is clicked, so this puts the mark back to
        // what the update rule says, even if the command was refused.
        Update();
    });
    actions[id] = action;
    return action;
}

bool CCommandUi::Execute(unsigned id) { return ExecuteCommand(id, context); }

void CCommandUi::Update()
{
    for (auto& [id, action] : actions) {
        const CommandState state = CommandStateOf(id, context);
        action->setEnabled(state.enabled);
        // setChecked emits toggled but not triggered, so refreshing a check mark does not run the
        // command again.
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

bool CCommandUi::BuildMenuBar(QMenuBar& bar)
{
    const MenuResource menu = resources.Menu(res::kMenuMain);
    if (menu.IsEmpty())
        return false;
    // Submenus at any depth; a command the table lacks leaves no entry.
    auto fill = [this](auto& self, QMenu& target, const std::vector<MenuEntry>& entries) -> void {
        for (const MenuEntry& entry : entries) {
            switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                target.addSeparator();
                break;
            case MenuEntry::Kind::Popup:
                self(self, *target.addMenu(entry.text), entry.entries);
                break;
            case MenuEntry::Kind::Command:
                if (entry.id == res::kCmdFileMruFirst) {
                    // Stands for the whole list; the entries are made as the menu opens.
                    QAction* mark = target.addSeparator();
                    // A hidden separator that stays in the menu as a fixed anchor: FillRecentFiles
                    // finds its place by it on each opening.
                    mark->setObjectName("RecentFiles");
                    mark->setVisible(false);
                    connect(&target, &QMenu::aboutToShow, this, [this, &target, mark] { FillRecentFiles(target, mark); });
                } else if (QAction* action = Action(entry.id)) {
                    action->setText(entry.text);
                    target.addAction(action);
                }
                break;
            }
        }
    };
    for (const MenuEntry& entry : menu.entries) {
        // Only popups become menus of the bar; a bare command or separator at the top level is
        // skipped.
        if (entry.kind != MenuEntry::Kind::Popup)
            continue;
        QMenu* popup = bar.addMenu(entry.text);
        popup->setSeparatorsCollapsible(true);
        connect(popup, &QMenu::aboutToShow, this, &CCommandUi::Update);
        fill(fill, *popup, entry.entries);
    }
    return true;
}

void CCommandUi::FillRecentFiles(QMenu& menu, QAction* mark)
{
    const std::vector<std::string>& entries = context.app.RecentFiles().Entries();
    // Last opening's entries must go before the position is looked up, or the action after the
    // mark would be an old recent file instead of the entry that follows the list.
    for (int i = 0; i < CRecentFileList::kSize; ++i)
        menu.removeAction(Action(res::kCmdFileMruFirst + unsigned(i)));
    // The list goes where its placeholder stands, newest first.
    const QList<QAction*> present = menu.actions();
    const qsizetype at = present.indexOf(mark);
    // Null when the mark is last or not found; insertAction then appends at the end.
    QAction* after = at >= 0 && at + 1 < present.size() ? present[at + 1] : nullptr;
    for (int i = 0; i < int(entries.size()) && i < CRecentFileList::kSize; ++i) {
        QAction* action = Action(res::kCmdFileMruFirst + unsigned(i));
        const std::string& path = entries[size_t(i)];
        // The first path, "/tours/a.mov", shows as "&1 a.mov", with its digit as the access key;
        // the full path goes to the status tip.
        action->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(FileNameOf(path.c_str()))));
        action->setStatusTip(QString::fromStdString(path));
        menu.insertAction(after, action);
    }
    Update();
}

bool CCommandUi::BuildToolBar(CSceneToolBar& bar)
{
    const ToolBarResource layout = resources.ToolBar(res::kToolBarMain);
    // The list's index must lie inside the layout, so a size equal to the index is already too
    // short.
    if (layout.buttons.size() <= size_t(res::kToolBarSceneListIndex))
        return false;
    if (layout.buttonSize.isValid())
        bar.setIconSize(layout.buttonSize);
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const ToolBarButton& button = layout.buttons[i];
        // Position decides here, before the kind of entry: whatever the layout holds at this index
        // is replaced by the list.
        if (i == res::kToolBarSceneListIndex) {
            auto* list = new QComboBox(&bar);
            list->setObjectName(QString::number(res::kCtlSceneList));
            list->setFixedWidth(int(res::kToolBarSceneListWidth));
            // A line height of 16 gives 100 / 16 = 6 visible items; the max guards against
            // dividing by zero.
            list->setMaxVisibleItems(kSceneListHeight / std::max(1, list->fontMetrics().height()));
            list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            bar.addWidget(list);
            bar.sceneList = list;
        } else if (button.separator) {
            bar.addSeparator();
        } else if (QAction* action = Action(button.command)) {
            if (!button.image.isNull())
                action->setIcon(QIcon(QPixmap::fromImage(button.image)));
            if (action->text().isEmpty())
                action->setText(action->toolTip());
            bar.addAction(action);
        }
    }
    return bar.sceneList != nullptr;
}

void CCommandUi::InstallAccelerators(QWidget& target)
{
    // Keys are gathered per command first because setShortcuts replaces the whole list; setting
    // them one by one would keep only the last.
    std::map<unsigned, QList<QKeySequence>> keys;
    for (const Accelerator& accelerator : resources.Accelerators(res::kAccelMain))
        if (FindCommand(accelerator.command))
            keys[accelerator.command].append(accelerator.keys);
    for (auto& [id, sequences] : keys) {
        QAction* action = Action(id);
        action->setShortcuts(sequences);
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget, which also covers commands
        // that are in no menu.
        target.addAction(action);
    }
}

} // namespace vorlinde::shell
