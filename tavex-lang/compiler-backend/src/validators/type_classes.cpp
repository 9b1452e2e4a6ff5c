/*
 * Gives each type a number so that structurally equal types get the same number, letting same_type
 * compare compound types as integers. Primitive kinds are numbered by their own kind value. Each
 * distinct compound shape is interned in by_shape_ and numbered from kFirstCompoundNumber upward.
 * number_of caches a number by the operation's address, so a cached number holds only while that
 * operation and its type stay unchanged.
 */
#include "type_classes.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace tavex_compiler_backend::validators {

namespace {

using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

// Numbers below this stand for the primitive kinds themselves.
constexpr std::uint64_t kFirstCompoundNumber = 64;

// Appends the word as eight bytes, lowest first, so every number takes a fixed width in a shape
// and different word sequences never give the same string.
void append_word(std::string& shape, std::uint64_t word) {
    for (int byte = 0; byte < 8; ++byte) shape.push_back(static_cast<char>(word >> (8 * byte)));
}

}  // namespace

bool TypeClasses::same_type(const mir_model::model::Operation& a, const mir_model::model::Operation& b) {
    // An operation needs no numbering to match itself.
    if (&a == &b) return true;
    const TavexType& x = a.ty();
    const TavexType& y = b.ty();
    if (x.to_type_kind() != y.to_type_kind()) return false;
    // The kinds are equal here, and a primitive type is fully described by its kind.
    if (x.is_primitive()) return true;
    return number_of(a) == number_of(b);
}

std::uint64_t TypeClasses::number_of(const mir_model::model::Operation& operation) {
    const auto found = by_operation_.find(&operation);
    if (found != by_operation_.end()) return found->second;
    const std::uint64_t numbered = number(operation.ty());
    by_operation_.emplace(&operation, numbered);
    return numbered;
}

// Post order on an explicit stack: a node is pushed twice, first to have its children pushed
// above it, then (marked by a null entry before it) to be numbered from theirs.
std::uint64_t TypeClasses::number(const TavexType& type) {
    pending_.assign({&type});
    numbers_.clear();
    std::string shape;
    std::vector<std::pair<std::string_view, std::uint64_t>> members;
    while (!pending_.empty()) {
        const TavexType* node = pending_.back();
        pending_.pop_back();
        // Example for Tuple(Integer, Boolean): the tuple is pushed back with a null above it, then
        // Boolean, then Integer. Integer and Boolean are then numbered in that order, and the null
        // brings the tuple back to be numbered from both.
        const bool children_numbered = node == nullptr;
        if (children_numbered) {
            node = pending_.back();
            pending_.pop_back();
        }
        const TavexTypeKind kind = node->to_type_kind();
        if (node->is_primitive()) {
            numbers_.push_back(static_cast<std::uint64_t>(TavexTypeKind::Value(kind)));
            continue;
        }
        if (!children_numbered) {
            pending_.push_back(node);
            pending_.push_back(nullptr);
            switch (kind) {
                case TavexTypeKind::Array:
                    pending_.push_back(&node->array().inner_type);
                    break;
                case TavexTypeKind::Tuple:
                    // Children are pushed in reverse, so the first child is popped and numbered
                    // first.
                    pending_.push_back(&node->tuple().right_type);
                    pending_.push_back(&node->tuple().left_type);
                    break;
                case TavexTypeKind::NTuple:
                    for (auto field = node->n_tuple().types.rbegin();
                         field != node->n_tuple().types.rend(); ++field) {
                        pending_.push_back(&*field);
                    }
                    break;
                default:
                    // Any compound kind other than the three above is read as an object.
                    for (std::size_t i = node->object().types.size(); i-- > 0;) {
                        pending_.push_back(&node->object().types.entry(i).second);
                    }
                    break;
            }
            continue;
        }
        // The children's numbers are the last ones, first child first.
        shape.clear();
        // The kind leads the shape, so compound types of different kinds never share a number.
        shape.push_back(static_cast<char>(TavexTypeKind::Value(kind)));
        std::size_t children = 0;
        switch (kind) {
            case TavexTypeKind::Array:
                children = 1;
                // Arrays of one inner type but different sizes get different shapes. Tuple needs
                // no count because it always has two children.
                append_word(shape, node->array().size);
                break;
            case TavexTypeKind::Tuple:
                children = 2;
                break;
            case TavexTypeKind::NTuple:
                children = node->n_tuple().types.size();
                append_word(shape, children);
                break;
            default:
                children = node->object().types.size();
                append_word(shape, children);
                break;
        }
        const std::size_t first = numbers_.size() - children;
        // Members are sorted by name, so objects that differ only in member order share a number.
        // Each name is prefixed by its length to keep the shape unambiguous.
        if (kind == TavexTypeKind::Object) {
            members.clear();
            for (std::size_t i = 0; i < children; ++i) {
                members.emplace_back(node->object().types.entry(i).first, numbers_[first + i]);
            }
            std::sort(members.begin(), members.end());
            for (const auto& [name, child] : members) {
                append_word(shape, name.size());
                shape.append(name);
                append_word(shape, child);
            }
        } else {
            for (std::size_t i = first; i < numbers_.size(); ++i) append_word(shape, numbers_[i]);
        }
        // This node's number replaces its children's numbers, leaving one entry for each finished
        // sibling.
        numbers_.resize(first);
        // The candidate number is taken before insertion, so the first shape gets 64 and the
        // second 65. A shape already seen keeps its number.
        const auto [entry, inserted] =
            by_shape_.try_emplace(shape, kFirstCompoundNumber + by_shape_.size());
        numbers_.push_back(entry->second);
    }
    // Only the root's number is left.
    return numbers_.back();
}

}  // namespace tavex_compiler_backend::validators
