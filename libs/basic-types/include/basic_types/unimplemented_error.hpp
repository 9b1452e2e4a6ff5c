/*
 * An error naming a case the system does not support; its display text appends " is unimplemented"
 * to that name, and its debug text escapes and quotes the name.
 */
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace basic_types {

// Names a case the system does not support.
class UnimplementedError {
public:
    explicit UnimplementedError(std::string text) : text_(std::move(text)) {}
    explicit UnimplementedError(std::string_view text) : text_(text) {}
    explicit UnimplementedError(const char* text) : text_(text) {}

    const std::string& text() const { return text_; }
    // For the text "sparse inputs" this gives "sparse inputs is unimplemented".
    std::string to_string() const { return text_ + " is unimplemented"; }
    std::string debug_string() const;

    friend bool operator==(const UnimplementedError&, const UnimplementedError&) = default;

private:
    std::string text_;
};

}  // namespace basic_types
