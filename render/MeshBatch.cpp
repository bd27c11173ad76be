/*
 * Queues instances as a chain of groups, each with its own chain of members, plus a flat list of
 * singles, then draws and deletes them, groups before singles. Both the flush and the destructor
 * fetch the next link before a delete destroys the instance that holds it.
 */
#include "render/MeshBatch.h"

#include "foundation/Stats.h"
#include "render/MeshInstance.h"
#include "render/MeshLevel.h"
#include "render/RenderEngine.h"

namespace Render {

MeshBatch::~MeshBatch() {
    for (MeshInstance* head = groupHead; head;) {
        MeshInstance* nextGroup = head->nextBatchGroup;
        for (MeshInstance* member = head; member;) {
            MeshInstance* next = member->nextInGroup;
            delete member;
            member = next;
        }
        head = nextGroup;
    }
    for (MeshInstance* instance : singles) delete instance;
}

void MeshBatch::addGroup(int, MeshInstance* head) {
    if (!groupHead) {
        groupHead = head;
        return;
    }
    // A new group goes in second, which needs no walk to the end: adding A, B and C gives the
    // chain A, C, B.
    head->nextBatchGroup = groupHead->nextBatchGroup;
    groupHead->nextBatchGroup = head;
}

void MeshBatch::addSingle(int, MeshInstance* instance) { singles.push_back(instance); }

void MeshBatch::flush(int, int* instanceCount, int* drawCount) {
    statsBegin(1, 0);  // "Total static"
    MeshInstance* head = groupHead;
    // Detached first, so a group added during the drawing would start a fresh chain instead of
    // joining the one being walked.
    groupHead = nullptr;
    while (head) {
        MeshInstance* nextGroup = head->nextBatchGroup;
        head->level->forgetGroups();
        engine->beginInstances(head->flags);
        statsBegin(1, 3);  // "Loop"
        for (MeshInstance* member = head; member;) {
            MeshInstance* next = member->nextInGroup;
            engine->addInstance(member);
            // The head must outlive its members, since drawInstances still takes it after the
            // loop.
            if (member != head) delete member;
            if (instanceCount) ++*instanceCount;
            member = next;
        }
        statsEnd(1, 3);
        engine->drawInstances(head);
        delete head;
        if (drawCount) ++*drawCount;
        head = nextGroup;
    }
    statsEnd(1, 0);

    statsBegin(1, 1);  // "Total dynamic"
    for (MeshInstance* instance : singles) {
        engine->drawSingle(instance);
        delete instance;
    }
    singles.clear();
    statsEnd(1, 1);
}

} // namespace Render
