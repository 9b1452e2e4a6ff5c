#pragma once

// The plain records of a program: source references, parties, inputs and literals. Each is an
// aggregate with public fields in declaration order; copies are deep.
//
//     Input input{.ty = tavex_type::TavexType::new_secret_integer(), .party = "alice",
//                 .name = "a", .doc = "", .source_ref_index = SourceRefIndex(0)};

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "mir_model/elements.hpp"
#include "mir_model/identifiers.hpp"
#include "tavex_type/lib.hpp"

namespace mir_model {

// A stretch of a source file. `offset` and `length` count characters (Unicode scalar values),
// not bytes; `file` is a key of `ProgramMIR::source_files`.
struct SourceRef {
    std::string file{};
    std::uint32_t lineno = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;

    friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

// Two parties are equal when both the name and the source reference are.
struct Party {
    std::string name{};
    SourceRefIndex source_ref_index{};

    friend bool operator==(const Party&, const Party&) = default;
};

struct Input {
    tavex_type::TavexType ty{};
    std::string party{};  // the name of the party that provides the input
    std::string name{};
    std::string doc{};
    SourceRefIndex source_ref_index{};
};

// A literal as written in the program; its value is parsed by the compiler.
struct Literal {
    std::string name{};
    std::string value{};
    tavex_type::TavexType ty{};
};

// Element interfaces (see elements.hpp); `Literal` offers none.
inline std::string_view name(const Party& party) noexcept { return party.name; }
inline SourceRefIndex source_ref_index(const Party& party) noexcept {
    return party.source_ref_index;
}
inline std::string_view name(const Input& input) noexcept { return input.name; }
inline const tavex_type::TavexType& ty(const Input& input) noexcept { return input.ty; }
inline SourceRefIndex source_ref_index(const Input& input) noexcept {
    return input.source_ref_index;
}

}  // namespace mir_model

template <>
struct std::hash<mir_model::Party> {
    std::size_t operator()(const mir_model::Party& party) const noexcept;
};
