#pragma once

#include <string>

namespace basic_types {

// Too few elements to fill the batches asked for.
struct NotEnoughElements {
    std::string to_string() const { return "not enough elements to build batches"; }
    friend bool operator==(const NotEnoughElements&, const NotEnoughElements&) = default;
};

}  // namespace basic_types
