// Ctrl-C and termination requests, caught and remembered; used by the intro's desktops and by
// tessora-render.
//
// The program's entry point installs the handler once, before anything long starts. Nothing is
// done inside the handler but remembering which request came: the intro looks once per pass (and
// its launcher between events) and then shuts down as Esc does; the renderer looks between
// passes and after each long start-up step, and abandons its outputs instead of dying with half
// a file on disk. The handler does not restart interrupted system calls, so a write blocked on a
// full pipe or an open blocked on a FIFO returns early and the caller gets to look.
//
// One file per system: posix_interrupt_flag.cpp (sigaction: SIGINT, SIGTERM, SIGHUP) and
// win32_interrupt_flag.cpp (a console control handler: Ctrl-C and Ctrl-Break count as SIGINT; the
// console closing, logoff and shutdown as SIGTERM, and for those the handler does not return,
// since the system would end the process the moment it did: the program ends itself once it has
// looked and cleaned up).
//
// A request the starting process chose to ignore stays ignored, the long-standing Unix rule: on
// POSIX, a signal whose disposition is SIG_IGN at start (nohup's SIGHUP, the SIGINT and SIGQUIT a
// non-interactive shell ignores for a background job) gets no handler, and the same holds for
// SIGTERM; SIGQUIT is never caught. Helpers the renderer starts inherit those dispositions. On
// Windows the analogue is a process started with Ctrl-C disabled (CREATE_NEW_PROCESS_GROUP, or
// SetConsoleCtrlHandler(NULL, TRUE) inherited): Ctrl-C then stays off and only Ctrl-Break, the
// console closing, logoff and shutdown are caught.
#pragma once

namespace tessora {

// Exit code of a program ended by one of these requests: the shell's convention for Ctrl-C.
inline constexpr int kExitInterrupted = 130;

// Catches SIGINT, SIGTERM and SIGHUP (their console events on Windows) for the rest of the
// process, each unless it was ignored at start.
void install_interrupt_handler();

// Whether one of them has arrived; `signal_number` receives which (0 when none). Safe from any
// thread.
bool interrupt_requested(int* signal_number = nullptr);

}  // namespace tessora
