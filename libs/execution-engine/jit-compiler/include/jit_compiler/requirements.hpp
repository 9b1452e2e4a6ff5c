#pragma once

// What the compiler asks of a tally of preprocessing elements: the static interface
// `ProgramRequirements`, which a catalogue implements for its protocol type.

#include <concepts>
#include <cstdint>
#include <string>
#include <utility>

#include "jit_compiler/program.hpp"
#include "jit_compiler/protocols_model_protocol.hpp"

namespace jit_compiler::requirements {

namespace detail {

// A `basic_types::Result` holding `Value`, whose error carries a message text.
template <class R, class Value>
concept ResultWithMessage = std::same_as<typename R::value_type, Value> &&
                            requires(const typename R::error_type& error) {
                                { error.to_string() } -> std::convertible_to<std::string>;
                            };

}  // namespace detail

// A tally `R` of the preprocessing elements a program of protocols `P` needs, by the
// requirement kind that `P` names:
//   R::from_program(program)                 the tally of a compiled program, or an error
//   std::move(r).with_runtime_requirements(kind, count)
//                                            the tally with that kind's count set (replaced)
//   r.runtime_requirement(kind)              the count of a kind, 0 when it has none
template <class R, class P>
concept ProgramRequirements =
    models::protocols::Protocol<P> &&
    requires(const Program<P>& program, R tally, const R& counted,
             models::protocols::requirement_kind_t<P> kind, std::uint64_t count) {
        { R::from_program(program) } -> detail::ResultWithMessage<R>;
        { std::move(tally).with_runtime_requirements(kind, count) } -> std::same_as<R>;
        { counted.runtime_requirement(kind) } -> std::same_as<std::uint64_t>;
    };

}  // namespace jit_compiler::requirements
