#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gmpxx.h>

#include "zarnel_client_core/kit/error.hpp"

namespace zarnel_client_core::kit {

// Python objects to C++ values. A wrong type fails with TypeError "'<type name>' object
// cannot be converted to '<target>'" (targets 'PyBool', 'PyByteArray', 'PyBytes',
// 'PyTuple', 'PyDict', 'PyString', 'Sequence') or, for integers, with the interpreter's own
// TypeError; a value out of range with OverflowError. Wrap a call in kit::argument to add
// the "argument '<name>': " prefix to its TypeError.

// Integers wider than this many bits are refused before GMP sees them: each value object holds
// its own copy, and the widest field of the module has 256 bits.
inline constexpr std::uint64_t max_big_int_bits = std::uint64_t{1} << 20;

// Any object with an integer index (int, bool, __index__) of at most max_big_int_bits bits
// besides the sign; a wider one fails with OverflowError "out of range integral type
// conversion attempted". The number's memory is taken before GMP sees it (math_lib's
// gmp_memory.hpp), so a shortage is MemoryError, never an abort inside GMP; the same holds for
// to_python_int.
PyResult<mpz_class> to_big_int(PyObject* object);
// As to_big_int; a negative value fails with OverflowError "can't convert negative int to
// unsigned".
PyResult<mpz_class> to_big_uint(PyObject* object);
// 0 to 2^64 - 1, with the interpreter's OverflowError outside.
PyResult<std::uint64_t> to_u64(PyObject* object);
// 0 to 65535; OverflowError "out of range integral type conversion attempted" outside
// (beyond the signed 64-bit range, the interpreter's own OverflowError).
PyResult<std::uint16_t> to_u16(PyObject* object);
// A bool, or a NumPy boolean scalar (recognised by its type: module numpy, name bool_ or
// bool) through its truth value.
PyResult<bool> to_bool(PyObject* object);
// A copy of a bytearray's bytes.
PyResult<std::vector<std::uint8_t>> bytearray_to_vector(PyObject* object);
// A copy of a bytes object's bytes.
PyResult<std::vector<std::uint8_t>> bytes_to_vector(PyObject* object);
// The text of a str as UTF-8.
PyResult<std::string> to_utf8(PyObject* object);
// The same text without a copy: the str's own UTF-8 buffer, valid while the str lives.
PyResult<std::string_view> utf8_view(PyObject* object);
// Type tests that give the object back (borrowed).
PyResult<PyObject*> expect_tuple(PyObject* object);
PyResult<PyObject*> expect_dict(PyObject* object);

// A sequence that is not a str: every item in iteration order, borrowed through `visit`
// (which returns PyResult<void>). A str fails with TypeError "'str' object cannot be taken as
// a sequence of items", any other non-sequence with the 'Sequence' TypeError.
PyResult<void> for_each_item(PyObject* sequence,
                             PyResult<void> (*visit)(PyObject* item, void* context), void* context);
template <class Visit>
PyResult<void> for_each_item(PyObject* sequence, Visit&& visit) {
    return for_each_item(
        sequence,
        [](PyObject* item, void* context) -> PyResult<void> {
            return (*static_cast<Visit*>(context))(item);
        },
        &visit);
}
// The items of a sequence, read as for_each_item and held, before any of them is converted:
// a sequence that changes or fails while its items convert cannot change what was read.
PyResult<std::vector<PyRef>> to_item_list(PyObject* sequence);
// A sequence (not a str) of integers 0 to 255; bytes, bytearray, list and tuple are read
// directly. An item out of range fails with OverflowError "out of range integral type
// conversion attempted".
PyResult<std::vector<std::uint8_t>> to_byte_string(PyObject* object);

// C++ values to new Python objects.
PyResult<PyRef> to_python_int(const mpz_class& value);
PyResult<PyRef> to_python_int(std::uint64_t value);
PyRef to_python_bool(bool value);
PyResult<PyRef> to_python_str(std::string_view text);
PyResult<PyRef> to_bytearray(std::span<const std::uint8_t> bytes);
// A new list of ints, one per byte.
PyResult<PyRef> to_int_list(std::span<const std::uint8_t> bytes);

}  // namespace zarnel_client_core::kit
