// Threads for side work: started away from the processor of the thread that
// made them when the process may use several, and where they must otherwise.
#include "platform/rtti/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <pthread.h>
#include <sched.h>
#include <vector>

namespace {
std::vector<int> Processors(const cpu_set_t& s)
{
    std::vector<int> r;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &s)) r.push_back(i);
    return r;
}

cpu_set_t SetOf(const std::vector<int>& cpus)
{
    cpu_set_t s;
    CPU_ZERO(&s);
    for (int c : cpus) CPU_SET(c, &s);
    return s;
}
} // namespace

TEST(Threads, WorkStartedElsewhereRunsOffItsMakersProcessor)
{
    cpu_set_t original;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof original, &original), 0);
    const std::vector<int> todos = Processors(original);
    ASSERT_FALSE(todos.empty());
    std::vector<std::vector<int>> casos{{todos[0]}};
    if (todos.size() >= 2) casos.push_back({todos[0], todos[1]});
    for (const std::vector<int>& caso : casos) {
        SCOPED_TRACE(caso.size());
        const cpu_set_t permitidos = SetOf(caso);
        ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof permitidos, &permitidos), 0);
        EXPECT_EQ(rtti::ProcessorsAvailable(), int(caso.size()));
        std::promise<void> posto;
        std::shared_future<void> pronto = posto.get_future().share();
        cpu_set_t visto;
        CPU_ZERO(&visto);
        std::atomic<int> rodouEm{-1};
        std::thread t = rtti::StartThreadElsewhere([&, pronto] {
            pronto.wait();  // the maker has placed it by now
            pthread_getaffinity_np(pthread_self(), sizeof visto, &visto);
            rodouEm = sched_getcpu();
        });
        posto.set_value();
        t.join();
        const std::vector<int> onde = Processors(visto);
        if (caso.size() == 1) {
            // One processor to use: the thread shares it.
            EXPECT_EQ(onde, caso);
        } else {
            // Two: the thread keeps the one its maker was not on.
            ASSERT_EQ(onde.size(), 1u);
            EXPECT_TRUE(onde[0] == caso[0] || onde[0] == caso[1]);
        }
        EXPECT_TRUE(CPU_ISSET(rodouEm.load(), &visto)) << rodouEm.load();
    }
    pthread_setaffinity_np(pthread_self(), sizeof original, &original);

    // What the work gives back comes through the thread as written.
    int valor = 0;
    std::thread t = rtti::StartThreadElsewhere([&valor] { valor = 42; });
    t.join();
    EXPECT_EQ(valor, 42);
}
