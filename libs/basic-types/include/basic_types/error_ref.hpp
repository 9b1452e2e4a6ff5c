#pragma once

// One way to walk any error's chain of causes. Every error type of the code base has a display
// text (`to_string`); one that wraps a lower error also has
//
//     std::optional<basic_types::ErrorRef> cause() const;
//
// giving the next error down the chain (for a wrapper that shows the wrapped error's text as
// its own, the wrapped error's cause). `ErrorRef` views any of them, with or without a cause:
//
//     for (std::optional<ErrorRef> e = ErrorRef(error); e; e = e->cause()) log(e->to_string());
//
// A view borrows the error it was made from, which must outlive it.

#include <optional>
#include <string>
#include <type_traits>

namespace basic_types {

class ErrorRef;

template <class E>
concept ErrorType = requires(const E& error) {
    { error.to_string() } -> std::convertible_to<std::string>;
};

class ErrorRef {
  public:
    template <ErrorType E>
    requires(!std::is_same_v<E, ErrorRef>) ErrorRef(const E& error) noexcept
        : error_(&error), text_(&text_of<E>), cause_(&cause_of<E>) {}

    std::string to_string() const { return text_(error_); }
    // The next error down the chain; none at its end.
    std::optional<ErrorRef> cause() const { return cause_(error_); }

  private:
    template <class E>
    static std::string text_of(const void* error) {
        return static_cast<const E*>(error)->to_string();
    }
    template <class E>
    static std::optional<ErrorRef> cause_of(const void* error) {
        if constexpr (requires(const E& e) { e.cause(); }) {
            return static_cast<const E*>(error)->cause();
        } else {
            return std::nullopt;
        }
    }

    const void* error_;
    std::string (*text_)(const void*);
    std::optional<ErrorRef> (*cause_)(const void*);
};

}  // namespace basic_types
