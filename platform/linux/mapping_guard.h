#pragma once
#include <csignal>
#include <cstddef>

namespace velmora::platform::mapping_guard {

// Mapped file windows that outlive their file being cut shorter under them.
// Touching a mapped page past a file's end raises SIGBUS. The guard's
// handler, installed process-wide with the first window (a signal handler
// has nowhere but process-wide state to look in), recognises a fault inside
// a watched window, maps zero pages over the window from the faulting page
// on (MAP_FIXED, with the window's protection) and marks the window as cut,
// so the copy that faulted completes; its owner looks at the mark after each
// copy and goes back to system calls, which report the short file. Any other
// SIGBUS goes on to the action that was installed before (the default action
// ends the process). The handler only reads the table, calls mmap (a plain
// system call) and stores a flag.

inline constexpr int kNoWindow = -1;

// Watches the mapping [begin, begin + length) (as mmap returned it; writable
// when it was mapped for writing) and installs the handler if it is not in
// place; kNoWindow when every place in the table is taken (the caller then
// does without the mapping).
int watch(void* begin, std::size_t length, bool writable);
// Stops watching, before the mapping is removed.
void unwatch(int window);
// Whether the window's file was found cut under it (its pages from the
// fault on are zeros, not the file's).
bool cut(int window);

// For another SIGBUS handler (the crash handler): mends a fault inside a
// watched window and returns true, or returns false for any other SIGBUS.
bool mend(const siginfo_t* info);

}  // namespace velmora::platform::mapping_guard
