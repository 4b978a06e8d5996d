// Replaces malloc and operator new for the whole process (the GL driver's calls reach these
// too) with ones that forward to glibc's allocator and count. Who asked is read from the
// return address: inside this executable's text it is code linked in here, not a library.
#include "heap_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// The allocator's own entry points in glibc: forwarding to these, not to malloc, keeps each
// replacement below from calling itself.
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void *__libc_valloc(std::size_t size);
void *__libc_pvalloc(std::size_t size);
void __libc_free(void *block);

// Set by the linker around the executable's own code.
extern const char __executable_start;
extern const char etext;
}

// Relaxed throughout: each add is still counted exactly, and a count needs no ordering with other
// memory.
static std::atomic<bool> counting{false};
static std::atomic<std::uint64_t> ownAllocations{0};
static std::atomic<std::uint64_t> allAllocations{0};

// Counts every call on any thread while counting is on; when it is off, one load is all it costs.
static void note(const void *caller)
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    const char *address = static_cast<const char *>(caller);
    // Half-open range: an address equal to etext already lies past this executable's code and
    // counts only in allAllocations.
    if (address >= &__executable_start && address < &etext)
        ownAllocations.fetch_add(1, std::memory_order_relaxed);
}

void countAllocations(bool on)
{
    counting.store(on, std::memory_order_relaxed);
}

// Counts build up over every on/off span until this runs; the frame benchmark resets once before
// its timed loop.
void resetAllocationCount()
{
    ownAllocations.store(0);
    allAllocations.store(0);
}

HeapAllocations allocationsCounted()
{
    return HeapAllocations{ownAllocations.load(), allAllocations.load()};
}

// Expanded inside each public replacement, so it gives the address that called malloc or new;
// taken inside note, it would give the replacement's own address.
#define CALLER __builtin_return_address(0)

extern "C" {

void *malloc(std::size_t size) noexcept
{
    note(CALLER);
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size) noexcept
{
    note(CALLER);
    return __libc_calloc(count, size);
}

void *realloc(void *block, std::size_t size) noexcept
{
    note(CALLER);
    return __libc_realloc(block, size);
}

// Frees are not counted: only allocations are.
void free(void *block) noexcept
{
    __libc_free(block);
}

void *memalign(std::size_t alignment, std::size_t size) noexcept
{
    note(CALLER);
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    note(CALLER);
    return __libc_memalign(alignment, size);
}

void *valloc(std::size_t size) noexcept
{
    note(CALLER);
    return __libc_valloc(size);
}

void *pvalloc(std::size_t size) noexcept
{
    note(CALLER);
    return __libc_pvalloc(size);
}

// Counted even when the alignment is refused. With 8-byte pointers, 16 passes; 12 fails (12 % 8 is
// 4); 24 fails (24 & 23 is 16, not a power of two). On failure *block is left as it was.
int posix_memalign(void **block, std::size_t alignment, std::size_t size) noexcept
{
    note(CALLER);
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void *aligned = __libc_memalign(alignment, size);
    if (aligned == nullptr)
        return ENOMEM;
    *block = aligned;
    return 0;
}

}  // extern "C"

// operator delete is left as it is: the runtime's frees through free() above.
static void *newBlock(std::size_t size, const void *caller)
{
    // The caller comes in as an argument, because a return address read here would point into
    // operator new.
    note(caller);
    return __libc_malloc(size);
}

static void *newAlignedBlock(std::size_t size, std::align_val_t alignment, const void *caller)
{
    note(caller);
    return __libc_memalign(static_cast<std::size_t>(alignment), size);
}

// Only the throwing forms use this; the nothrow forms hand back a null block as it is.
static void *orThrow(void *block)
{
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void *operator new(std::size_t size)
{
    return orThrow(newBlock(size, CALLER));
}

void *operator new[](std::size_t size)
{
    return orThrow(newBlock(size, CALLER));
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return newBlock(size, CALLER);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return newBlock(size, CALLER);
}

void *operator new(std::size_t size, std::align_val_t alignment)
{
    return orThrow(newAlignedBlock(size, alignment, CALLER));
}

void *operator new[](std::size_t size, std::align_val_t alignment)
{
    return orThrow(newAlignedBlock(size, alignment, CALLER));
}

void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return newAlignedBlock(size, alignment, CALLER);
}

void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return newAlignedBlock(size, alignment, CALLER);
}
