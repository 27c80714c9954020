/*
 * Serves a single queue, the main one, by passing blocks to the main run loop; other queues and
 * empty blocks are ignored.
 */
#include <Foundation/NSRunLoop.h>
#include <dispatch/dispatch.h>

struct dispatch_queue_s {};

namespace {

dispatch_queue_s mainQueue;

} // namespace

dispatch_queue_t dispatch_get_main_queue() {
    return &mainQueue;
}

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block) {
    if (queue != &mainQueue || !block)
        return;
    NSRunLoop::mainRunLoop()->performBlock(std::move(block));
}
