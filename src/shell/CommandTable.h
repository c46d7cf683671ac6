#pragma once

#include <span>

namespace vorlinde::shell {

class CMainFrame;
class CVorlindeApp;
class CVorlindeDoc;

// Who carries a command. Each id has exactly one entry, so routing (view,
// then document, then frame, then application) is settled by the table.
enum class CommandOwner { View, Document, Frame, Application };

// The objects a handler or update rule may reach.
struct CommandContext {
    CVorlindeApp& app;
    CVorlindeDoc& doc;
    CMainFrame& frame;
};

// What an update rule decides for a menu entry or tool-bar button.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// One command: its id, who carries it, what it does and when it is
// available. Menus, the tool bar and the accelerators are built from these
// entries; an id the resource library lists but this table lacks is left out
// of them, so nothing unfinished shows as a dead entry.
struct CommandEntry {
    unsigned id;
    CommandOwner owner;
    void (*handler)(CommandContext&);
    // Null: always enabled, never checked.
    CommandState (*update)(CommandContext&);
    // Shows a check mark (update decides whether it is set).
    bool checkable;
    // Resource string with the entry's prompt: "status text\ntool tip".
    unsigned textId;
};

std::span<const CommandEntry> CommandTable();

// The entry for id, or null when the program does not carry that command.
const CommandEntry* FindCommand(unsigned id);

// Runs id's handler; false when there is no such command or its update rule
// disables it at the moment.
bool ExecuteCommand(unsigned id, CommandContext& context);

// The current state of id; disabled for an unknown id.
CommandState CommandStateOf(unsigned id, CommandContext& context);

} // namespace vorlinde::shell
