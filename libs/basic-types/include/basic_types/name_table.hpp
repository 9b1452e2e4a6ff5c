#pragma once

// `NameTable`: names from outside interned into dense positions, so that the stages that
// follow keep what they know about each name in vectors indexed by position instead of maps
// keyed by text.
//
//     basic_types::NameTable names(inputs.size());
//     for (const Input& input : inputs) names.intern(input.name);
//     std::vector<std::size_t> readings(names.size());
//     if (const auto position = names.find(reference.refers_to, likely)) ++readings[*position];
//
// Positions count distinct names from 0 in order of first interning. The names are kept in
// one buffer and the index holds one word per slot, so a table of n names costs two
// allocations that grow by doubling, not one node per name. The index is an open-addressing
// table under the process hash key (`KeyedHash`): names chosen to collide cannot make it slow.
// Sized for the names expected, it is never rebuilt while they come in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace basic_types {

class NameTable {
  public:
    // Room for `expected_names` names of `expected_bytes` bytes together; more only cost a
    // rebuild each time the count doubles.
    explicit NameTable(std::size_t expected_names = 0, std::size_t expected_bytes = 0);

    // The position of `name`, interned first when it is new; `second` tells whether it was.
    std::pair<std::size_t, bool> intern(std::string_view name) { return intern(name, hash(name)); }

    // A walk that interns many names can hash a few names ahead and have the processor fetch
    // where each will be looked for (`prefetch`) while it interns the ones before, so that a
    // long run of new names does not wait for memory once per name.
    static std::uint64_t hash(std::string_view name) noexcept;
    void prefetch(std::uint64_t hash) const noexcept {
        __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
    }
    // `intern` with `hash` = `hash(name)`.
    std::pair<std::size_t, bool> intern(std::string_view name, std::uint64_t hash);
    // The position of `name`, none when it was never interned.
    std::optional<std::size_t> find(std::string_view name) const noexcept;
    // The same, comparing the name at `likely` first (any value: past the end it is not
    // tried). A caller that looks names up in about the order they were interned passes the
    // position after the last one found and mostly hashes nothing.
    std::optional<std::size_t> find(std::string_view name, std::size_t likely) const noexcept {
        if (likely < size() && this->name(likely) == name) return likely;
        return find(name);
    }

    std::size_t size() const noexcept { return ends_.size(); }
    // The name at `position` (< size()); valid until the next `intern`.
    std::string_view name(std::size_t position) const noexcept {
        const std::size_t begin = position == 0 ? 0 : ends_[position - 1];
        return std::string_view(chars_).substr(begin, ends_[position] - begin);
    }

  private:
    // A slot holds 0 when free, else the top bits of the name's hash above its position + 1,
    // so that a probe compares the text of a name only when the hash bits agree.
    static constexpr unsigned POSITION_BITS = 40;
    static constexpr std::uint64_t POSITION_MASK = (std::uint64_t{1} << POSITION_BITS) - 1;

    static std::uint64_t tag(std::uint64_t hash) noexcept { return hash >> POSITION_BITS; }
    // The slot where `name` stands, or the free slot where it would go.
    std::size_t slot_of(std::string_view name, std::uint64_t hash) const noexcept;
    // Makes room for at least `names` names at most half filling the index.
    void reserve_slots(std::size_t names);

    std::string chars_;               // every name, one after another
    std::vector<std::size_t> ends_;   // where each name ends in `chars_`
    std::vector<std::uint64_t> slots_;  // a power of two long
};

}  // namespace basic_types
