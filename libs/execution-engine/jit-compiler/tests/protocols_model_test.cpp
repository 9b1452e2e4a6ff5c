/*
 * Checks at compile time which types satisfy the compiler's Protocol and ProtocolDependencies
 * concepts, so nothing here runs and a failing check is a build error. Placed supplies every
 * member in the expected shape. NarrowCounts differs from it only in the count type of its
 * requirement pairs. A plain int has none of the members. requirement_kind_t is checked to give
 * Placed's requirement kind.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "jit_compiler/protocols_model_protocol.hpp"

namespace {

using jit_compiler::models::protocols::Protocol;
using jit_compiler::models::protocols::ProtocolDependencies;
using jit_compiler::models::protocols::requirement_kind_t;
using jit_compiler::models::protocols::memory::ProtocolAddress;
using tavex_type::TavexType;

enum class Need : std::uint8_t { Coin };

struct Placed {
    TavexType result = TavexType::new_shamir_share_integer();
    ProtocolAddress own;
    jit_compiler::models::SourceRefIndex source_ref;

    const TavexType& ty() const { return result; }
    std::string_view name() const { return "Placed"; }
    void with_address(ProtocolAddress address) { own = address; }
    ProtocolAddress address() const { return own; }
    std::span<const std::pair<Need, std::uint64_t>> runtime_requirements() const {
        // The array is static so that the returned span points at storage that outlives the call;
        // a local array would leave the span dangling.
        static constexpr std::array<std::pair<Need, std::uint64_t>, 1> needs{{{Need::Coin, 1}}};
        return needs;
    }
    bool execution_line() const { return false; }
    const jit_compiler::models::SourceRefIndex& source_ref_index() const { return source_ref; }
    std::vector<ProtocolAddress> dependencies() const { return {}; }
};

// Counts are 64-bit: a list of (kind, int) pairs is not a requirement list.
struct NarrowCounts : Placed {
    // Hides Placed's member, so the concept sees pairs with int counts instead of 64-bit ones.
    std::span<const std::pair<Need, int>> runtime_requirements() const { return {}; }
};

static_assert(Protocol<Placed>);
static_assert(ProtocolDependencies<Placed>);
static_assert(std::same_as<requirement_kind_t<Placed>, Need>);
static_assert(!Protocol<NarrowCounts>);
static_assert(!Protocol<int>);
static_assert(!ProtocolDependencies<int>);

}  // namespace
