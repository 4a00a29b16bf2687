#pragma once
// Threads for short work the program does alongside its own.
#include <functional>
#include <thread>

namespace rtti {
// Starts `work` on a thread of its own, moved to another processor than the
// calling thread's when the process may use more than one: Linux first puts
// a new thread in the queue of the processor that made it, where it waits
// for its maker to pause. Throws std::system_error when no thread can be had.
std::thread StartThreadElsewhere(std::function<void()> work);

// How many processors the calling thread may run on.
int ProcessorsAvailable();
} // namespace rtti
