#pragma once

// One bound on what a call may copy out of the Python objects it was given. A small object
// graph can stand for a huge tree: a list of one object repeated a thousand times, whose own
// elements repeat another object a thousand times, and so on. Elements held directly are
// credited; elements copied again because an object is reached once more (a repeated item, a
// shared Tuple member or type) are debited. When the debits pass the credits by more than
// `expansion_allowance`, the call fails with ValueError "shared objects expand to too many
// elements", so every call costs at most a small multiple of the objects it was given.

#include "zarnel_client_core/kit/python.hpp"  // first: before any standard header

#include <cstdint>
#include <unordered_map>

#include "zarnel_client_core/kit/error.hpp"

namespace zarnel_client_core::kit {

inline constexpr std::int64_t expansion_allowance = std::int64_t{1} << 20;

class ExpansionBudget {
  public:
    void credit(std::uint64_t elements) { balance_ += static_cast<std::int64_t>(elements); }
    PyResult<void> debit(std::uint64_t elements);
    // One element, held directly or reached through a shared object.
    PyResult<void> visit(bool shared) {
        if (!shared) {
            credit(1);
            return {};
        }
        return debit(1);
    }
    // A deep copy of `object`'s tree of `elements` elements: credited the first time the
    // object comes up in the call, debited every later time. `count` gives the number of
    // elements and runs once per object. The objects must stay alive during the call.
    template <class Count>
    PyResult<void> copy(PyObject* object, Count&& count) {
        auto [entry, first] = sizes_.try_emplace(object, 0);
        if (!first) return debit(entry->second);
        entry->second = count();
        credit(entry->second);
        return {};
    }

  private:
    std::int64_t balance_ = expansion_allowance;
    std::unordered_map<PyObject*, std::uint64_t> sizes_;
};

}  // namespace zarnel_client_core::kit
