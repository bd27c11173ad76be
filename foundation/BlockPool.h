#pragma once
// Pools of fixed-size memory blocks for objects that are made and dropped in
// large numbers (the nodes of XML documents and their attributes). A freed
// block is kept for the next object of its size instead of going back to the
// system, so building a document after dropping one takes memory that is
// already mapped. A pool holds as many blocks as were ever in use at once.
//
// Each thread has its own list of free blocks; a thread that ends hands its
// list to a shared one, from which threads with an empty list are refilled.
// Under the address sanitizer every block comes from the system, so that
// uses after free are still caught.
#include <cstddef>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_BLOCKPOOL_SYSTEM 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_BLOCKPOOL_SYSTEM 1
#endif
#endif

template <size_t Size>
class BlockPool {
public:
    static void* take() {
#ifdef ORVANE_BLOCKPOOL_SYSTEM
        return ::operator new(blockSize);
#else
        Block* block = threadFree ? threadFree : refill();
        threadFree = block->next;
        // The next block taken is written soon: fetch it now (up to 4 lines).
        for (size_t offset = 0; offset < blockSize && offset < 256; offset += 64)
            __builtin_prefetch(reinterpret_cast<char*>(threadFree) + offset, 1);
        return block;
#endif
    }

    static void give(void* memory) {
#ifdef ORVANE_BLOCKPOOL_SYSTEM
        ::operator delete(memory);
#else
        Block* block = static_cast<Block*>(memory);
        block->next = threadFree;
        threadFree = block;
#endif
    }

private:
    struct Block {
        Block* next;
    };
    // Sizes are rounded up to the strictest fundamental alignment.
    static constexpr size_t alignment = alignof(std::max_align_t);
    static constexpr size_t blockSize = ((Size < sizeof(Block) ? sizeof(Block) : Size) + alignment - 1) / alignment * alignment;
    static constexpr size_t chunkBlocks = blockSize >= 4096 ? 16 : 65536 / blockSize;

#ifndef ORVANE_BLOCKPOOL_SYSTEM
    struct ThreadExit {
        bool armed = false;
        ~ThreadExit() {
            Block* list = threadFree;
            threadFree = nullptr;
            if (!list) return;
            Block* last = list;
            while (last->next) last = last->next;
            std::lock_guard<std::mutex> lock(sharedMutex);
            last->next = sharedFree;
            sharedFree = list;
        }
    };

    static inline thread_local Block* threadFree = nullptr;
    static inline thread_local ThreadExit threadExit;
    static inline std::mutex sharedMutex;
    static inline Block* sharedFree = nullptr;

    static Block* refill() {
        threadExit.armed = true;  // hands the thread's list on when it ends
        Block* list;
        {
            std::lock_guard<std::mutex> lock(sharedMutex);
            list = sharedFree;
            sharedFree = nullptr;
        }
        if (list) return list;
        // A new chunk; it is never freed, its blocks circulate through the lists.
        char* chunk = static_cast<char*>(::operator new(blockSize * chunkBlocks));
        for (size_t i = chunkBlocks; i-- > 0;) {
            Block* block = reinterpret_cast<Block*>(chunk + i * blockSize);
            block->next = list;
            list = block;
        }
        return list;
    }
#endif
};

// A standard allocator that takes single objects from the pool of their size.
template <class T>
struct PoolAllocator {
    typedef T value_type;

    PoolAllocator() noexcept {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types need another allocator");

    T* allocate(size_t count) {
        if (count == 1) return static_cast<T*>(BlockPool<sizeof(T)>::take());
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* memory, size_t count) noexcept {
        if (count == 1) BlockPool<sizeof(T)>::give(memory);
        else ::operator delete(memory);
    }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const PoolAllocator<U>&) const noexcept { return false; }
};
