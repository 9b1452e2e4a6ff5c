#pragma once

// The one bottom-up rebuild of a type, shared by the derived forms (leaves rewritten) and by
// interning (a foreign type made again under a table).

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "tavex_type/lib.hpp"

namespace tavex_type {

// Rebuilds `root` from its leaves up, with an explicit stack: a node is taken up twice, first to
// push its children, then to make its image from theirs, which lie on `images` in declaration
// order. `settled(source)` gives the image of a type that needs no rebuilding (a leaf, a node
// made before), or nothing; it sees every node taken up, once per place it stands. `made(source,
// image)` hears of every image rebuilt.
template <class Settled, class Made>
TavexType rebuild_bottom_up(const TavexType& root, Settled&& settled, Made&& made) {
    struct Frame {
        const TavexType* source;
        bool children_done;
    };
    std::vector<Frame> frames{{&root, false}};
    std::vector<TavexType> images;
    std::vector<const TavexType*> children;
    const auto take_last = [&images](std::size_t count) {
        const std::size_t first = images.size() - count;
        std::vector<TavexType> taken(std::make_move_iterator(images.begin() + first),
                                     std::make_move_iterator(images.end()));
        images.resize(first);
        return taken;
    };
    while (!frames.empty()) {
        const Frame frame = frames.back();
        frames.pop_back();
        const TavexType& source = *frame.source;
        if (std::optional<TavexType> image = settled(source)) {
            images.push_back(std::move(*image));
            continue;
        }
        if (!frame.children_done) {
            frames.push_back({&source, true});
            children.clear();
            source.visit_children([&](const TavexType& child) { children.push_back(&child); });
            for (std::size_t i = children.size(); i-- > 0;) frames.push_back({children[i], false});
            continue;
        }
        TavexType image;
        switch (source.to_type_kind()) {
            case TavexTypeKind::Array: {
                std::vector<TavexType> inner = take_last(1);
                image = TavexType::make_array(std::move(inner[0]), source.array().size);
                break;
            }
            case TavexTypeKind::Tuple: {
                std::vector<TavexType> pair = take_last(2);
                image = TavexType::make_tuple(std::move(pair[0]), std::move(pair[1]));
                break;
            }
            case TavexTypeKind::NTuple:
                image = TavexType::make_n_tuple(take_last(source.n_tuple().types.size()));
                break;
            default: {
                const auto& members = source.object().types;
                std::vector<TavexType> rebuilt = take_last(members.size());
                TavexType::MemberMap map;
                map.reserve(members.size());
                for (std::size_t i = 0; i < members.size(); ++i) {
                    map.insert_or_assign(members.entry(i).first, std::move(rebuilt[i]));
                }
                image = TavexType::make_object(std::move(map));
                break;
            }
        }
        made(source, image);
        images.push_back(std::move(image));
    }
    return std::move(images.back());
}

}  // namespace tavex_type
