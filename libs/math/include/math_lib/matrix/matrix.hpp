#pragma once

// Dense matrices of field elements with 16-bit dimensions, and Vandermonde matrices.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "basic_types/result.hpp"
#include "math_lib/errors.hpp"
#include "math_lib/fields/field.hpp"

namespace math_lib {

template <Field F>
class Matrix {
  public:
    using Element = typename F::Element;

    // `data` row by row: row r, column c at r · ncols + c. Fails with Build when the entry
    // count is not nrows × ncols.
    static basic_types::Result<Matrix, MatrixError> create(std::vector<Element> data,
                                                           std::uint16_t nrows,
                                                           std::uint16_t ncols) {
        // 65535 × 65535 fits 32 bits, and 32 bits fit a size.
        const std::uint64_t expected = std::uint64_t{nrows} * std::uint64_t{ncols};
        if (data.size() != expected) {
            return basic_types::Err{MatrixError::build(data.size(), expected)};
        }
        return Matrix(std::move(data), nrows, ncols);
    }

    // One row per abscissa, in their order, holding x^0 … x^(n−1). Fails with Vandermonde
    // when there are fewer abscissas than n, and with Arithmetic for more than 65535 rows.
    // Zero and repeated abscissas are accepted.
    static basic_types::Result<Matrix, MatrixError> vandermonde(std::span<const Element> abscissas,
                                                                std::uint16_t n) {
        ZARNEL_TRY(const std::uint16_t nrows, check_vandermonde(abscissas.size(), n));
        std::vector<Element> entries;
        entries.reserve(std::size_t{nrows} * n);
        for (const Element& x : abscissas) {
            Element power = Element::ONE;
            for (std::uint16_t k = 0; k < n; ++k) {
                entries.push_back(power);
                power = power * x;
            }
        }
        return create(std::move(entries), nrows, n);
    }

    // The checks of `vandermonde` without building it: its row count, or its error.
    static basic_types::Result<std::uint16_t, MatrixError> check_vandermonde(
        std::size_t abscissa_count, std::uint16_t n) {
        if (abscissa_count < n)
            return basic_types::Err{MatrixError::vandermonde(n, abscissa_count)};
        if (abscissa_count > std::numeric_limits<std::uint16_t>::max()) {
            return basic_types::Err{MatrixError(MatrixError::Arithmetic)};
        }
        return static_cast<std::uint16_t>(abscissa_count);
    }

    std::uint16_t nrows() const { return nrows_; }
    std::uint16_t ncols() const { return ncols_; }
    std::span<const Element> data() const { return data_; }
    const Element& at(std::uint16_t row, std::uint16_t col) const {
        return data_[std::size_t{row} * ncols_ + col];
    }

    friend bool operator==(const Matrix&, const Matrix&) = default;

  private:
    Matrix(std::vector<Element> data, std::uint16_t nrows, std::uint16_t ncols)
        : data_(std::move(data)), nrows_(nrows), ncols_(ncols) {}

    std::vector<Element> data_;
    std::uint16_t nrows_;
    std::uint16_t ncols_;
};

}  // namespace math_lib
