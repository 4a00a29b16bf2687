/*
 * Starts threads away from the caller's processor and counts the processors open to the calling
 * thread, both by its affinity mask.
 */
#include "Threads.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>

namespace rtti {
std::thread StartThreadElsewhere(std::function<void()> work)
{
    std::thread t(std::move(work));
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int aqui = sched_getcpu();
    // With processors {0, 1} allowed and the caller on 1, the thread gets {0}; a lone processor
    // stays, or none would remain.
    if (aqui >= 0 && aqui < CPU_SETSIZE && sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_ISSET(aqui, &cpus) &&
        CPU_COUNT(&cpus) > 1) {
        CPU_CLR(aqui, &cpus);
        // Best effort: a refusal leaves the thread where the system put it.
        pthread_setaffinity_np(t.native_handle(), sizeof cpus, &cpus);
    }
    return t;
}

int ProcessorsAvailable()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return int(std::max(1u, std::thread::hardware_concurrency()));
    return CPU_COUNT(&cpus);
}
} // namespace rtti
