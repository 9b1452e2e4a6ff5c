#pragma once

// The one result type of the project: a value or an error, never an exception.
//
//   Result<int, Overflow> parse(...);
//   if (!r) return Err{r.error()};   // or ZARNEL_TRY(...)
//
// Every error type gives its display text through `std::string to_string() const`;
// that text is what reaches the caller.

#include <cassert>
#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace basic_types {

// Wraps an error so that it converts into any Result whose error type can be built from it.
template <class E>
struct Err {
    E error;
};
template <class E>
Err(E) -> Err<E>;

template <class T, class E>
class [[nodiscard]] Result {
public:
    using value_type = T;
    using error_type = E;

    template <class U = T>
        requires std::constructible_from<T, U&&> &&
                 (!std::same_as<std::remove_cvref_t<U>, Result>) &&
                 (!std::same_as<std::remove_cvref_t<U>, std::in_place_t>)
    Result(U&& value) : storage_(std::in_place_index<0>, std::forward<U>(value)) {}

    template <class F>
        requires std::constructible_from<E, F&&>
    Result(Err<F> err) : storage_(std::in_place_index<1>, std::move(err.error)) {}

    template <class... Args>
    explicit Result(std::in_place_t, Args&&... args)
        : storage_(std::in_place_index<0>, std::forward<Args>(args)...) {}

    bool has_value() const noexcept { return storage_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() & {
        assert(has_value());
        return *std::get_if<0>(&storage_);
    }
    const T& value() const& {
        assert(has_value());
        return *std::get_if<0>(&storage_);
    }
    T&& value() && {
        assert(has_value());
        return std::move(*std::get_if<0>(&storage_));
    }

    E& error() & {
        assert(!has_value());
        return *std::get_if<1>(&storage_);
    }
    const E& error() const& {
        assert(!has_value());
        return *std::get_if<1>(&storage_);
    }
    E&& error() && {
        assert(!has_value());
        return std::move(*std::get_if<1>(&storage_));
    }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Turns the error into another error type (for wrapping with context).
    template <class F>
    Result<T, std::invoke_result_t<F, E&&>> map_error(F&& f) && {
        if (has_value()) return std::move(*this).value();
        return Err{std::forward<F>(f)(std::move(*this).error())};
    }

private:
    std::variant<T, E> storage_;
};

// A result without a value: success (`return {};`), or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    using value_type = void;
    using error_type = E;

    Result() = default;
    template <class F>
        requires std::constructible_from<E, F&&>
    Result(Err<F> err) : error_(std::move(err.error)) {}

    bool has_value() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return has_value(); }
    void value() const { assert(has_value()); }

    E& error() & {
        assert(!has_value());
        return *error_;
    }
    const E& error() const& {
        assert(!has_value());
        return *error_;
    }
    E&& error() && {
        assert(!has_value());
        return std::move(*error_);
    }

    template <class F>
    Result<void, std::invoke_result_t<F, E&&>> map_error(F&& f) && {
        if (has_value()) return {};
        return Err{std::forward<F>(f)(std::move(*this).error())};
    }

private:
    std::optional<E> error_;
};

}  // namespace basic_types

#define ZARNEL_CONCAT_INNER(a, b) a##b
#define ZARNEL_CONCAT(a, b) ZARNEL_CONCAT_INNER(a, b)

// ZARNEL_TRY(auto x, expr);  evaluates expr, returns its error (converted) from the
// enclosing function on failure, otherwise binds the value to the declaration.
#define ZARNEL_TRY(decl, expr)                                                  \
    auto ZARNEL_CONCAT(zarnel_try_, __LINE__) = (expr);                         \
    if (!ZARNEL_CONCAT(zarnel_try_, __LINE__))                                  \
        return ::basic_types::Err{std::move(ZARNEL_CONCAT(zarnel_try_, __LINE__)).error()}; \
    decl = std::move(ZARNEL_CONCAT(zarnel_try_, __LINE__)).value()

// ZARNEL_TRY_VOID(expr);  for results without a value.
#define ZARNEL_TRY_VOID(expr)                                                   \
    do {                                                                        \
        auto zarnel_try_void_result = (expr);                                   \
        if (!zarnel_try_void_result)                                            \
            return ::basic_types::Err{std::move(zarnel_try_void_result).error()}; \
    } while (false)
