/*
 * Takes pool blocks on one thread, gives them back on another and checks by address and by fill
 * pattern that no two holders share one. It then builds XML documents on several threads and drops
 * them on the main one. Threads are joined before their results are read, so the tests need no
 * locks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "foundation/BlockPool.h"
#include "foundation/XMLNode.h"

namespace {

// takeAndFill and the pattern check below use 200 as a plain number, so they have to change
// together with this size.
typedef BlockPool<200> Pool;

// Blocks held at the same time are distinct, aligned and usable over their whole size.
std::vector<void*> takeAndFill(size_t count, unsigned char mark) {
    // The blocks stay taken on return; the caller has to give each one back.
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i) {
        void* block = Pool::take();
        EXPECT_EQ((uintptr_t)block % alignof(std::max_align_t), 0u);
        std::memset(block, mark, 200);
        blocks.push_back(block);
    }
    return blocks;
}

} // namespace

TEST(BlockPool, BlocksAreDistinctAndReusedAcrossThreads) {
    std::vector<void*> fromThread;
    std::thread([&] { fromThread = takeAndFill(1000, 0xAB); }).join();
    EXPECT_EQ(std::set<void*>(fromThread.begin(), fromThread.end()).size(), fromThread.size());

    // The thread's blocks are still held here. Had one been handed out again, 0xCD would have
    // overwritten its 0xAB.
    std::vector<void*> mine = takeAndFill(1000, 0xCD);
    for (void* block : fromThread)
        for (int i = 0; i < 200; ++i) ASSERT_EQ(((unsigned char*)block)[i], 0xAB);  // not handed out twice
    for (void* block : fromThread) Pool::give(block);  // freed by another thread than the taker
    for (void* block : mine) Pool::give(block);

    // A thread that ends hands its free blocks on to the others.
    std::thread([] {
        std::vector<void*> blocks = takeAndFill(500, 0x11);
        for (void* block : blocks) Pool::give(block);
    }).join();
    // At most 1000 + 1000 + 500 = 2500 different blocks were taken before, so at least 500 of
    // these 3000 are new and mix with any reused ones.
    std::vector<void*> again = takeAndFill(3000, 0x22);
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), again.size());
    for (void* block : again) Pool::give(block);
}

TEST(BlockPool, DocumentsBuiltAndDroppedOnDifferentThreads) {
    const String text("<r a=\"1\" b=\"2\"><x k=\"v\">t</x><y/></r>");
    // Sized before the threads start, so each thread fills its own element and none of them moves.
    std::vector<std::unique_ptr<XMLNode>> made(4);
    std::vector<std::thread> threads;
    for (auto& doc : made) threads.emplace_back([&] { doc.reset(XMLNode::fromText(text, false, 0)); });
    for (auto& t : threads) t.join();
    for (auto& doc : made) {
        XMLNode* r = doc->getChild("r", "*", false);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getAttribute("b"), "2");
        EXPECT_EQ(r->getChild("x", "*", false)->getAttribute("k"), "v");
        EXPECT_EQ(r->text, "t");
    }
    // The main thread frees trees that other threads built, and the parse after it must still give
    // a whole document.
    made.clear();
    std::unique_ptr<XMLNode> copy(XMLNode::fromText(text, false, 0));
    EXPECT_EQ(copy->children[0]->attributes.size(), 2u);
}
