/*
 * Carves memory from growing chunks by moving a pointer forward, and gives it back only when the
 * arena is destroyed. A Use makes an arena current on its thread and restores the previous one
 * when it ends, so uses can nest. The class-level new and delete look at that current arena and
 * fall back to the heap.
 */
#include "Nodes.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace script {

namespace {
thread_local NodeArena* tCurrent = nullptr;
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kFirstChunk = 64 * 1024;
constexpr size_t kLargestChunk = 4 * 1024 * 1024;
} // namespace

NodeArena::~NodeArena()
{
    for (const Chunk& c : chunks_) ::operator delete(c.begin);
}

void* NodeArena::Allocate(size_t n)
{
    // Rounds up so that the next block starts aligned too: with an alignment of 16, a request for
    // 20 takes 32.
    n = (n + kAlign - 1) & ~(kAlign - 1);
    // Also true for a fresh arena, where both pointers are null. What is left of the old chunk
    // stays unused.
    if (size_t(end_ - next_) < n) {
        // each chunk twice the last, so a long script needs few of them
        const size_t last = chunks_.empty() ? kFirstChunk / 2 : size_t(chunks_.back().end - chunks_.back().begin);
        // A request above the cap still gets a chunk of its own full size.
        const size_t size = std::max(n, std::min(last * 2, kLargestChunk));
        char* p = static_cast<char*>(::operator new(size));
        chunks_.push_back({p, p + size});
        next_ = p;
        end_ = p + size;
    }
    void* p = next_;
    next_ += n;
    return p;
}

bool NodeArena::Owns(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    // the newest chunk is the largest and the likeliest
    for (auto it = chunks_.rbegin(); it != chunks_.rend(); ++it)
        if (c >= it->begin && c < it->end) return true;
    return false;
}

NodeArena* NodeArena::Current() { return tCurrent; }

NodeArena::Use::Use(NodeArena& arena) : saved_(tCurrent) { tCurrent = &arena; }
NodeArena::Use::~Use() { tCurrent = saved_; }

void* ArenaAllocated::operator new(size_t n)
{
    if (NodeArena* a = tCurrent) return a->Allocate(n);
    return ::operator new(n);
}

void ArenaAllocated::operator delete(void* p)
{
    if (!p) return;
    // Only the current arena is asked, so a node must be deleted while the arena it came from is
    // in use.
    if (NodeArena* a = tCurrent; a && a->Owns(p)) return;
    ::operator delete(p);
}

} // namespace script
