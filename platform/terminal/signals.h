// Signals on the terminal: the handlers only write a byte to a pipe (resize, stop, continue) or,
// for the fatal ones, put the terminal back as the shell had it and die of the signal.
#pragma once

#include <string_view>

namespace terminal {

// Before the screen is taken: the pipe and the handlers. Returns false when no pipe can be had.
bool InstallSignalHandlers();

// What a fatal signal writes to the terminal before it dies (the screen's leave sequence), set
// again whenever it changes, and whether it does so (only while the screen is taken).
void SetRestoreBytes(std::string_view bytes);
void ArmRestore(bool armed);

// The terminal's modes as the shell had them, put back by a fatal signal; saved once.
void SaveShellModes();
void RestoreShellModes();

// The pipe's read end, for the wait.
int SignalFd();

struct SignalEvents {
    bool Resized = false; // SIGWINCH, or a SIGCONT after a stop done by someone else
    bool Stopped = false; // SIGTSTP: the player pressed Ctrl-Z
};

// What has come since the last call; cheap when nothing has.
SignalEvents TakeSignalEvents();

// Stops the process as Ctrl-Z would without our handler, until SIGCONT; then handles SIGTSTP again.
void StopHere();

// At the end: resize and stop signals as the shell expects them again.
void DefaultEventSignals();

} // namespace terminal
