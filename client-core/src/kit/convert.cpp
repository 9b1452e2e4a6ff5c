/*
 * Converts Python objects to native values and back for the kit. Integers, taken from any object
 * with __index__, become fixed-width or GMP numbers with range checks, and byte strings are read
 * from bytes, bytearray or sequences of ints. Failures come back as PyResult errors that carry the
 * Python exception. Walking a sequence goes through for_each_item, which to_byte_string and
 * to_item_list build on; lists and tuples of exact small ints take a fast path that runs no Python
 * code.
 */
#include "zarnel_client_core/kit/convert.hpp"

#include <climits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "math_lib/gmp_memory.hpp"

namespace zarnel_client_core::kit {

// to_big_int reads its fast path through long and must cover the whole 64-bit range with it.
static_assert(sizeof(long) == sizeof(long long), "the fast integer paths assume 64-bit long");

namespace {

// MemoryError when gmp_memory could not have the memory.
template <class T>
PyResult<T> or_memory_error(math_lib::gmp_memory::Outcome<T>&& outcome) {
    if (!outcome) return Err{memory_error()};
    if constexpr (std::is_void_v<T>) {
        return {};
    } else {
        return std::move(outcome).value();
    }
}

// Exact ints are read directly; anything else goes through __index__, so a float raises TypeError.
// A result of -1 is an error only if an exception is also set.
PyResult<std::int64_t> to_i64(PyObject* object) {
    long long value = 0;
    if (PyLong_Check(object)) {
        value = PyLong_AsLongLong(object);
    } else {
        ZARNEL_TRY(PyRef index, checked(PyNumber_Index(object)));
        value = PyLong_AsLongLong(index.get());
    }
    if (value == -1 && PyErr_Occurred()) return Err{Error::fetch()};
    return static_cast<std::int64_t>(value);
}

Error out_of_range() {
    return overflow_error("out of range integral type conversion attempted");
}

// Example: 256 or -1 raises OverflowError with the out_of_range message.
PyResult<std::uint8_t> to_byte(PyObject* item) {
    ZARNEL_TRY(const std::int64_t value, to_i64(item));
    if (value < 0 || value > 255) return Err{out_of_range()};
    return static_cast<std::uint8_t>(value);
}

PyResult<std::vector<std::uint8_t>> copy_bytes(const char* data, Py_ssize_t size) {
    // A null pointer means the CPython accessor failed and left an exception set.
    if (data == nullptr) return Err{Error::fetch()};
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(begin, begin + size);
}

}  // namespace

PyResult<mpz_class> to_big_int(PyObject* object) {
    ZARNEL_TRY(PyRef index, checked(PyNumber_Index(object)));
    int overflow = 0;
    const long small = PyLong_AsLongAndOverflow(index.get(), &overflow);
    // Ints that fit in a long skip the byte conversion altogether.
    if (overflow == 0) {
        if (small == -1 && PyErr_Occurred()) return Err{Error::fetch()};
        mpz_class number;
        ZARNEL_TRY_VOID(or_memory_error(math_lib::gmp_memory::assign_long(number, small)));
        return number;
    }
    ZARNEL_TRY(PyRef bits, checked(PyObject_CallMethod(index.get(), "bit_length", nullptr)));
    const unsigned long long width = PyLong_AsUnsignedLongLong(bits.get());
    if (width == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        return Err{Error::fetch()};
    }
    // The width is checked before to_bytes runs, so an oversized int is refused before its bytes
    // are allocated.
    if (width > max_big_int_bits) return Err{out_of_range()};
    // The magnitude's bytes, least significant first; the overflow's sign is the value's.
    ZARNEL_TRY(PyRef magnitude, checked(PyNumber_Absolute(index.get())));
    // Example: 2**64 has bit_length 65, so it becomes 9 little-endian bytes; for -(2**64) overflow
    // is -1, the bytes are the same and the value is marked negative.
    ZARNEL_TRY(PyRef bytes,
               checked(PyObject_CallMethod(magnitude.get(), "to_bytes", "ns",
                                           static_cast<Py_ssize_t>((width + 7) / 8), "little")));
    char* data = nullptr;
    Py_ssize_t size = 0;
    ZARNEL_TRY_VOID(checked_status(PyBytes_AsStringAndSize(bytes.get(), &data, &size)));
    const std::span digits(reinterpret_cast<const std::uint8_t*>(data),
                           static_cast<std::size_t>(size));
    mpz_class number;
    ZARNEL_TRY_VOID(
        or_memory_error(math_lib::gmp_memory::assign_bytes(number, digits, overflow < 0)));
    return number;
}

PyResult<mpz_class> to_big_uint(PyObject* object) {
    ZARNEL_TRY(mpz_class value, to_big_int(object));
    // The whole value is converted first, and only then is its sign checked.
    if (sgn(value) < 0) return Err{overflow_error("can't convert negative int to unsigned")};
    return value;
}

PyResult<std::uint64_t> to_u64(PyObject* object) {
    ZARNEL_TRY(PyRef index, checked(PyNumber_Index(object)));
    const unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        return Err{Error::fetch()};
    }
    return static_cast<std::uint64_t>(value);
}

PyResult<std::uint16_t> to_u16(PyObject* object) {
    ZARNEL_TRY(const std::int64_t value, to_i64(object));
    if (value < 0 || value > 65535) return Err{out_of_range()};
    return static_cast<std::uint16_t>(value);
}

PyResult<bool> to_bool(PyObject* object) {
    // Only Python bools and NumPy bools (type name bool_ or bool in the numpy module) are
    // accepted; ints such as 1 are refused.
    if (PyBool_Check(object)) return object == Py_True;
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(object));
    PyRef module = PyRef::steal(PyObject_GetAttrString(type, "__module__"));
    PyRef name = PyRef::steal(PyType_GetName(Py_TYPE(object)));
    // Failed lookups are cleared so that they end as a conversion error rather than a pending
    // exception.
    if (!module || !name) PyErr_Clear();
    const bool numpy_bool = module && name && PyUnicode_Check(module.get()) &&
                            PyUnicode_CompareWithASCIIString(module.get(), "numpy") == 0 &&
                            (PyUnicode_CompareWithASCIIString(name.get(), "bool_") == 0 ||
                             PyUnicode_CompareWithASCIIString(name.get(), "bool") == 0);
    if (!numpy_bool) return Err{cannot_convert(object, "PyBool")};
    const int truth = PyObject_IsTrue(object);
    if (truth < 0) return Err{Error::fetch()};
    return truth == 1;
}

PyResult<std::vector<std::uint8_t>> bytearray_to_vector(PyObject* object) {
    if (!PyByteArray_Check(object)) return Err{cannot_convert(object, "PyByteArray")};
    return copy_bytes(PyByteArray_AsString(object), PyByteArray_Size(object));
}

PyResult<std::vector<std::uint8_t>> bytes_to_vector(PyObject* object) {
    if (!PyBytes_Check(object)) return Err{cannot_convert(object, "PyBytes")};
    return copy_bytes(PyBytes_AsString(object), PyBytes_Size(object));
}

// The view points into the str's own UTF-8 buffer and is valid only while the object lives.
PyResult<std::string_view> utf8_view(PyObject* object) {
    if (!PyUnicode_Check(object)) return Err{cannot_convert(object, "PyString")};
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(object, &size);
    if (data == nullptr) return Err{Error::fetch()};
    return std::string_view(data, static_cast<std::size_t>(size));
}

PyResult<std::string> to_utf8(PyObject* object) {
    ZARNEL_TRY(const std::string_view text, utf8_view(object));
    return std::string(text);
}

PyResult<PyObject*> expect_tuple(PyObject* object) {
    if (!PyTuple_Check(object)) return Err{cannot_convert(object, "PyTuple")};
    return object;
}

PyResult<PyObject*> expect_dict(PyObject* object) {
    if (!PyDict_Check(object)) return Err{cannot_convert(object, "PyDict")};
    return object;
}

PyResult<void> for_each_item(PyObject* sequence,
                             PyResult<void> (*visit)(PyObject* item, void* context),
                             void* context) {
    // A str is a sequence, yet it is refused here so that "abc" is never read as three items.
    if (PyUnicode_Check(sequence)) {
        return Err{type_error("'str' object cannot be taken as a sequence of items")};
    }
    // A tuple cannot change size, so its size is read only once and its items are borrowed as they
    // are.
    if (PyTuple_Check(sequence)) {
        const Py_ssize_t size = PyTuple_Size(sequence);
        for (Py_ssize_t i = 0; i < size; ++i) {
            ZARNEL_TRY_VOID(visit(PyTuple_GetItem(sequence, i), context));
        }
        return {};
    }
    if (PyList_Check(sequence)) {
        // The list may change while an item converts (an __index__ of its own): hold each
        // item and re-read the size.
        for (Py_ssize_t i = 0; i < PyList_Size(sequence); ++i) {
            PyRef item = PyRef::borrow(PyList_GetItem(sequence, i));
            ZARNEL_TRY_VOID(visit(item.get(), context));
        }
        return {};
    }
    // Any other object must pass PySequence_Check before it is iterated, so an iterator or set on
    // its own is refused.
    if (!PySequence_Check(sequence)) return Err{cannot_convert(sequence, "Sequence")};
    ZARNEL_TRY(PyRef iterator, checked(PyObject_GetIter(sequence)));
    while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
        ZARNEL_TRY_VOID(visit(item.get(), context));
    }
    // PyIter_Next returns null both at the end and on error; the pending exception tells the two
    // apart.
    if (PyErr_Occurred()) return Err{Error::fetch()};
    return {};
}

namespace {

// A list or tuple whose items are all exact ints 0 to 255 (the form shares come back in),
// read without running any Python code; None when some item needs the general path.
std::optional<std::vector<std::uint8_t>> small_int_items(PyObject* object) {
    // Called only with a list or a tuple. The list's size is read once, which holds because no
    // Python code runs here.
    const bool list = PyList_Check(object);
    const Py_ssize_t size = list ? PyList_Size(object) : PyTuple_Size(object);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = list ? PyList_GetItem(object, i) : PyTuple_GetItem(object, i);
        // Only exact ints qualify. bool and int subclasses take the general path, where __index__
        // may run.
        if (!PyLong_CheckExact(item)) return std::nullopt;
        const long value = PyLong_AsLong(item);
        if (value < 0 || value > 255) {
            PyErr_Clear();  // out of range or too large: the general path raises the right error
            return std::nullopt;
        }
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

}  // namespace

// The forms are tried in order: bytes, bytearray, the fast path, then any sequence. Example: [1,
// 2, 300] leaves the fast path at 300, and the general path then raises OverflowError.
PyResult<std::vector<std::uint8_t>> to_byte_string(PyObject* object) {
    if (PyBytes_Check(object)) return bytes_to_vector(object);
    if (PyByteArray_Check(object)) return bytearray_to_vector(object);
    if (PyList_Check(object) || PyTuple_Check(object)) {
        if (auto bytes = small_int_items(object)) return std::move(*bytes);
    }
    std::vector<std::uint8_t> bytes;
    ZARNEL_TRY_VOID(for_each_item(object, [&bytes](PyObject* item) -> PyResult<void> {
        ZARNEL_TRY(const std::uint8_t byte, to_byte(item));
        bytes.push_back(byte);
        return {};
    }));
    return bytes;
}

// Each item is held, so it stays alive even if the sequence changes later.
PyResult<std::vector<PyRef>> to_item_list(PyObject* sequence) {
    std::vector<PyRef> items;
    ZARNEL_TRY_VOID(for_each_item(sequence, [&items](PyObject* item) -> PyResult<void> {
        items.push_back(PyRef::borrow(item));
        return {};
    }));
    return items;
}

PyResult<PyRef> to_python_int(const mpz_class& value) {
    // Values that fit in a long are built directly; larger ones are written as hexadecimal text
    // and parsed back in base 16.
    if (mpz_fits_slong_p(value.get_mpz_t()))
        return checked(PyLong_FromLong(mpz_get_si(value.get_mpz_t())));
    ZARNEL_TRY(const std::string digits, or_memory_error(math_lib::gmp_memory::to_text(value, 16)));
    return checked(PyLong_FromString(digits.c_str(), nullptr, 16));
}

PyResult<PyRef> to_python_int(std::uint64_t value) {
    return checked(PyLong_FromUnsignedLongLong(value));
}

// Cannot fail: it returns a new reference to one of the two bool singletons.
PyRef to_python_bool(bool value) {
    return PyRef::borrow(value ? Py_True : Py_False);
}

PyResult<PyRef> to_python_str(std::string_view text) {
    return checked(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

PyResult<PyRef> to_bytearray(std::span<const std::uint8_t> bytes) {
    return checked(PyByteArray_FromStringAndSize(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<Py_ssize_t>(bytes.size())));
}

PyResult<PyRef> to_int_list(std::span<const std::uint8_t> bytes) {
    ZARNEL_TRY(PyRef list, checked(PyList_New(static_cast<Py_ssize_t>(bytes.size()))));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Ints 0 to 255 are the interpreter's cached small ints: no allocation here.
        PyObject* item = PyLong_FromLong(bytes[i]);
        if (item == nullptr) return Err{Error::fetch()};
        PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), item);  // steals item
    }
    return list;
}

}  // namespace zarnel_client_core::kit
