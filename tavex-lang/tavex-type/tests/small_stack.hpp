#pragma once

// Runs a function on a thread with a small stack, so that a walk that recursed over a deep
// type would overflow it instead of passing unnoticed on the main thread's large stack.

#include <pthread.h>

#include <cstddef>
#include <functional>

inline bool run_on_small_stack(std::function<void()> body, std::size_t stack_bytes = 128 * 1024) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    const auto run = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    const bool started = pthread_create(&thread, &attributes, run, &body) == 0;
    pthread_attr_destroy(&attributes);
    return started && pthread_join(thread, nullptr) == 0;
}
