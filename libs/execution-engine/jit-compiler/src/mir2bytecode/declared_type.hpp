#pragma once

// The one relation that the first pass holds every declared type to, against the type its
// value is known to have.

#include <utility>

#include "basic_types/result.hpp"
#include "jit_compiler/mir2bytecode.hpp"
#include "tavex_type/lib.hpp"

namespace jit_compiler::mir2bytecode {

// `a == b`, in O(1) once both are interned in the active type table; a type made outside it
// (a program decoded without one) is interned on its first use, each of its nodes once.
bool same_type(const tavex_type::TavexType& a, const tavex_type::TavexType& b);

// Whether `declared` describes a value of type `value`: the same tree over leaves of the same
// kinds. Each leaf's visibility is the declaration's to choose: the protocols take the public
// or the share form of a result as its operands decide, and a public value is found in its
// share form as well. Types with a leaf that has no public form (blobs, ECDSA keys and
// signatures) must be equal. Within a type table this costs O(1) per use: two types compare by
// handle and each node's public form is derived once.
bool describes(const tavex_type::TavexType& declared, const tavex_type::TavexType& value);

// Refuses a declaration that does not describe its value with DeclaredTypeMismatch, naming
// what carries it by `element()`; the texts are made only then.
template <class Element>
Outcome<void> check_declared_type(Element&& element, const tavex_type::TavexType& declared,
                                  const tavex_type::TavexType& value) {
    if (describes(declared, value)) return {};
    return basic_types::Err{MIR2BytecodeError::declared_type_mismatch(
        std::forward<Element>(element)(), declared.to_string(), value.to_string())};
}

}  // namespace jit_compiler::mir2bytecode
