#pragma once

// Native work without the interpreter lock, so that other Python threads run meanwhile.
//
//     auto measured = kit::without_gil([&] { return measure(view_of_bytes); });
//
// `work` must touch no Python object, not even a reference count: take what it needs from the
// interpreter first. A view into a bytes object stays valid while the caller holds a reference
// to it, since bytes never change. The lock is taken back before the result (or an exception
// thrown by `work`) leaves, so the caller converts the result with the lock held again.

#include "zarnel_client_core/kit/python.hpp"  // first: before any standard header

#include <utility>

namespace zarnel_client_core::kit {

// Releases the interpreter lock for its lifetime; made and ended on the same thread.
class ReleasedGil {
  public:
    ReleasedGil() noexcept : state_(PyEval_SaveThread()) {}
    ~ReleasedGil() { PyEval_RestoreThread(state_); }
    ReleasedGil(const ReleasedGil&) = delete;
    ReleasedGil& operator=(const ReleasedGil&) = delete;

  private:
    PyThreadState* state_;
};

template <class Work>
decltype(auto) without_gil(Work&& work) {
    const ReleasedGil released;
    return std::forward<Work>(work)();
}

}  // namespace zarnel_client_core::kit
