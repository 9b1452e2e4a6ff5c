#pragma once

// Numbers for operation types, equal types alike, so that many comparisons of large types cost
// one walk of each operation's type: the array New rule compares every element's type with the
// first element's, and a program can name a few operations of one huge type as its elements
// many times over.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "basic_types/keyed_hash.hpp"
#include "mir_model/operations.hpp"
#include "mir_model/program.hpp"
#include "tavex_compiler_backend/validation.hpp"
#include "tavex_type/tavex_type.hpp"

namespace tavex_compiler_backend::validators {

class TypeClasses {
  public:
    // True when the two operations' types are equal (`operator==` of `TavexType`). Primitive
    // types are compared at once; a compound type is numbered on its operation's first
    // comparison, by one walk over it, and by a lookup afterwards.
    bool same_type(const mir_model::model::Operation& a, const mir_model::model::Operation& b);

  private:
    std::uint64_t number_of(const mir_model::model::Operation& operation);
    // Bottom up, each node by its kind and its children's numbers (an Object's members in name
    // order, since members compare as maps): equal types get equal numbers.
    std::uint64_t number(const tavex_type::TavexType& type);

    std::unordered_map<const mir_model::model::Operation*, std::uint64_t> by_operation_;
    // A compound node's kind, fields and children's numbers, spelled as bytes.
    std::unordered_map<std::string, std::uint64_t, basic_types::KeyedHash> by_shape_;
    std::vector<const tavex_type::TavexType*> pending_;
    std::vector<std::uint64_t> numbers_;
};

// The New rule and its array half with the type numbers of the whole validation run, so that
// operations named as elements by many News are walked once in all.
ValidationStatus validate(const mir_model::model::New& operation, ValidationContext& context,
                          const mir_model::model::ProgramMIR& program, TypeClasses& classes);
ValidationStatus validate_new_array(const mir_model::model::New& operation, ValidationContext& context,
                                    const mir_model::model::ProgramMIR& program, TypeClasses& classes);

}  // namespace tavex_compiler_backend::validators
