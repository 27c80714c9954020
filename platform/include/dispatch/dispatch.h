#pragma once

// The main queue: tasks posted from any thread run one after another, in the order posted, on
// the main thread whenever the host drives the main run loop (NSRunLoop::mainRunLoop()).

#include <functional>

struct dispatch_queue_s;
typedef struct dispatch_queue_s* dispatch_queue_t;
typedef std::function<void()> dispatch_block_t;

dispatch_queue_t dispatch_get_main_queue();

// Safe from any thread. The main queue is the only queue there is.
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
