/*
 * Defines the Python classes for encrypted type descriptors: a subclassable base class
 * `EncryptedTavexType` and one subclass for each alternative of the C++ variant, each built lazily
 * through a static `TypeHolder`. Every instance stores an `EncryptedTavexType` plus its nesting
 * depth, computed once in `create`, which rejects values deeper than `max_depth`. Only Array and
 * Tuple hold Python references, so only they take part in garbage collection. Finishing the base
 * class builds every variant class and sets it on the base under its variant name. `wrap_type`
 * turns a C++ value into an instance of the matching class, and `borrow_type` and `extract_type`
 * turn one back.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "objects.hpp"

namespace zarnel_client_core::encrypted_value {

namespace {

using namespace type_variants;

// Indexed by variant alternative, like `texts`, so the order must follow
// `EncryptedTavexType::variant`. Both `class_name<I>` and `add_variant_classes` rely on that
// order.
constexpr std::array<const char*, variant_count> variant_names = {"Integer",
                                                                  "UnsignedInteger",
                                                                  "Boolean",
                                                                  "ShamirShareInteger",
                                                                  "ShamirShareUnsignedInteger",
                                                                  "ShamirShareBoolean",
                                                                  "ShamirShareSecretBlob",
                                                                  "Array",
                                                                  "Tuple",
                                                                  "EcdsaMessageDigest",
                                                                  "EcdsaSignature",
                                                                  "EcdsaPrivateKey",
                                                                  "EcdsaPublicKey",
                                                                  "StoreId"};

constexpr std::array<const char*, variant_count> texts = {"Integer",
                                                          "UnsignedInteger",
                                                          "Boolean",
                                                          "ShamirShareInteger {..}",
                                                          "ShamirShareUnsignedInteger {..}",
                                                          "ShamirShareBoolean {..}",
                                                          "ShamirSharesSecretBlob {..}",
                                                          "Array {..}",
                                                          "Tuple {..}",
                                                          "EcdsaMessageDigest {..}",
                                                          "EcdsaSignature",
                                                          "EcdsaPrivateKey {..}",
                                                          "EcdsaPublicKey {..}",
                                                          "StoreId {..}"};

// Does no check; callers make sure `self` is an instance of the base class or of one of its
// subclasses.
TypeObject& object_of(PyObject* self) {
    return kit::payload<TypeObject>(self);
}

template <std::size_t I>
kit::TypeHolder& variant_holder();

// The depth reads the cached depths of directly referenced objects, so its cost does not grow with
// nesting. For example, an Array whose `inner_type` is a Tuple of two Integers has depth 1 + (1 +
// 1) = 3.
kit::PyResult<kit::PyRef> create(PyTypeObject* type, EncryptedTavexType value) {
    const std::uint32_t depth = type_depth(value);
    if (depth > max_depth) return kit::Err{too_deep()};
    return kit::make_instance(type, TypeObject{std::move(value), depth});
}

// ---- Slots shared by the base and every variant class --------------------------------------

kit::PyResult<kit::PyRef> to_text(PyObject* self) {
    // `str()` gives a fixed text chosen by the variant index; the contents are shown only as
    // "{..}".
    return kit::to_python_str(texts[object_of(self).value.variant.index()]);
}

int traverse(PyObject* self, visitproc visit, void* arg) {
    // An instance of a heap type holds a reference to its type, so the type is visited too.
    Py_VISIT(Py_TYPE(self));
    return traverse_type(object_of(self).value, visit, arg);
}

int clear(PyObject* self) {
    // After clearing, the reference getters return None through `read_reference`.
    clear_type(object_of(self).value);
    return 0;
}

// Only the classes whose objects hold references (Array, Tuple) are known to the collector;
// objects never change, so the others can never be part of a cycle.
kit::ClassSpec object_spec(const char* name, bool holds_references) {
    kit::ClassSpec spec = kit::class_of<TypeObject>(name);
    if (holds_references) {
        spec.garbage_collected = true;
        spec.slot(Py_tp_traverse, &traverse);
        spec.slot(Py_tp_clear, &clear);
    }
    return spec;
}

// ---- Variant classes -------------------------------------------------------------------------

template <std::size_t I>
using Variant = std::variant_alternative_t<I, decltype(EncryptedTavexType::variant)>;

template <std::size_t I>
const std::string& class_name() {
    // Kept static so the `c_str()` handed to the class spec stays valid, e.g.
    // "EncryptedTavexType_Array".
    static const std::string name = std::string("EncryptedTavexType_") + variant_names[I];
    return name;
}

template <std::size_t I>
const std::string& qualified_new() {
    // Names the function in argument-binding errors, e.g. "EncryptedTavexType_Tuple.__new__()".
    static const std::string name = class_name<I>() + ".__new__()";
    return name;
}

kit::PyRef read_reference(const kit::PyRef& reference) {
    return reference ? reference : kit::PyRef::borrow(Py_None);  // empty only after a GC clear
}

template <std::size_t I>
kit::PyResult<kit::PyRef> construct(PyTypeObject* type, const kit::CallArgs& call) {
    // The `inner_type`, `left` and `right` arguments accept any object. Only instances of the base
    // class add to the depth; `Array(5, 3)` has depth 1.
    if constexpr (std::is_same_v<Variant<I>, Array>) {
        ZARNEL_TRY(auto args,
                   kit::bind(call, qualified_new<I>().c_str(), std::array{"inner_type", "size"}));
        ZARNEL_TRY(const std::uint64_t size, kit::argument(args[1], "size", kit::to_u64));
        return create(type, EncryptedTavexType{Array{kit::PyRef::borrow(args[0]), size}});
    } else if constexpr (std::is_same_v<Variant<I>, Tuple>) {
        ZARNEL_TRY(auto args,
                   kit::bind(call, qualified_new<I>().c_str(), std::array{"left", "right"}));
        return create(type, EncryptedTavexType{Tuple{kit::PyRef::borrow(args[0]),
                                                     kit::PyRef::borrow(args[1])}});
    } else {
        // Binding against an empty name list makes these constructors reject any argument.
        ZARNEL_TRY_VOID(kit::bind(call, qualified_new<I>().c_str(), std::array<const char*, 0>{}));
        return create(type, EncryptedTavexType{Variant<I>{}});
    }
}

// Variants without fields act as empty sequences: `len()` is 0.
kit::PyResult<Py_ssize_t> empty_length(PyObject*) {
    return Py_ssize_t{0};
}

kit::PyResult<kit::PyRef> empty_item(PyObject*, PyObject* index) {
    // The index is converted first, so a non-integer fails here. Any index that does convert still
    // raises IndexError.
    ZARNEL_TRY_VOID(kit::argument(index, "idx", kit::to_u64));
    return kit::Err{kit::index_error("tuple index out of range")};
}

// The variant a getter reads: TypeError if the object holds another one.
template <class V>
kit::PyResult<const V*> held_variant(PyObject* self) {
    // Points into the object's own value, so it stays valid only while `self` is alive.
    const V* held = std::get_if<V>(&object_of(self).value.variant);
    if (held == nullptr) {
        return kit::Err{kit::type_error("object does not hold the variant of its class")};
    }
    return held;
}

kit::PyResult<kit::PyRef> array_inner_type(PyObject* self) {
    ZARNEL_TRY(const Array* array, held_variant<Array>(self));
    return read_reference(array->inner_type);
}
kit::PyResult<kit::PyRef> array_size(PyObject* self) {
    ZARNEL_TRY(const Array* array, held_variant<Array>(self));
    return kit::to_python_int(array->size);
}
kit::PyResult<kit::PyRef> tuple_left(PyObject* self) {
    ZARNEL_TRY(const Tuple* tuple, held_variant<Tuple>(self));
    return read_reference(tuple->left);
}
kit::PyResult<kit::PyRef> tuple_right(PyObject* self) {
    ZARNEL_TRY(const Tuple* tuple, held_variant<Tuple>(self));
    return read_reference(tuple->right);
}

kit::PyResult<void> set_match_args(PyTypeObject* type, std::initializer_list<const char*> names) {
    ZARNEL_TRY(kit::PyRef tuple, kit::checked(PyTuple_New(static_cast<Py_ssize_t>(names.size()))));
    Py_ssize_t position = 0;
    for (const char* name : names) {
        ZARNEL_TRY(kit::PyRef text, kit::checked(PyUnicode_FromString(name)));
        // `PyTuple_SetItem` steals the reference, hence `release()`.
        PyTuple_SetItem(tuple.get(), position++, text.release());
    }
    return kit::set_class_attribute(type, "__match_args__", tuple.get());
}

template <std::size_t I>
kit::ClassSpec variant_spec() {
    // Uses the "Name(args)\n--\n\n" doc prefix from which CPython derives `__text_signature__`. It
    // is static so `doc.c_str()` outlives this call.
    static const std::string doc = class_name<I>() +
                                   (std::is_same_v<Variant<I>, Array>   ? "(inner_type, size)"
                                    : std::is_same_v<Variant<I>, Tuple> ? "(left, right)"
                                                                        : "()") +
                                   "\n--\n\n";
    constexpr bool holds_references =
        std::is_same_v<Variant<I>, Array> || std::is_same_v<Variant<I>, Tuple>;
    kit::ClassSpec spec = object_spec(class_name<I>().c_str(), holds_references);
    spec.doc = doc.c_str();
    // Every variant class derives from the base, so `type_base_holder().holds()` accepts instances
    // of all of them.
    spec.base = type_base_holder().type();
    spec.slot(Py_tp_new, &kit::new_entry<&construct<I>>);
    if constexpr (std::is_same_v<Variant<I>, Array>) {
        spec.properties = {kit::property<&array_inner_type>("inner_type"),
                           kit::property<&array_size>("size")};
        // `__match_args__` lets class patterns bind positionally, e.g.
        // `EncryptedTavexType_Array(t, n)` binds `inner_type` and `size`.
        spec.finish = [](PyTypeObject* type) {
            return set_match_args(type, {"inner_type", "size"});
        };
    } else if constexpr (std::is_same_v<Variant<I>, Tuple>) {
        spec.properties = {kit::property<&tuple_left>("left"),
                           kit::property<&tuple_right>("right")};
        spec.finish = [](PyTypeObject* type) { return set_match_args(type, {"left", "right"}); };
    } else {
        spec.slot(Py_mp_length, &kit::size_entry<&empty_length>);
        spec.slot(Py_mp_subscript, &kit::binary_entry<&empty_item>);
        spec.finish = [](PyTypeObject* type) { return set_match_args(type, {}); };
    }
    return spec;
}

template <std::size_t I>
kit::TypeHolder& variant_holder() {
    // One holder per variant index, created on the first call.
    static kit::TypeHolder holder(&variant_spec<I>);
    return holder;
}

template <std::size_t... I>
const VariantHolders& variant_holders(std::index_sequence<I...>) {
    // The array is ordered by variant index, which `wrap_type` and `add_variant_classes` rely on.
    static const VariantHolders holders = {&variant_holder<I>()...};
    return holders;
}

const VariantHolders& all_variant_holders() {
    return variant_holders(std::make_index_sequence<variant_count>{});
}

kit::ClassSpec base_spec() {
    kit::ClassSpec spec = object_spec("EncryptedTavexType", false);
    // Needed so the variant classes can name it as their base.
    spec.subclassable = true;
    spec.slot(Py_tp_str, &kit::unary_entry<&to_text>);
    // Building the base also builds each variant class and sets it as an attribute, so that, for
    // example, `EncryptedTavexType.Array` is the Array variant class.
    spec.finish = [](PyTypeObject* type) {
        return add_variant_classes(type, all_variant_holders(), variant_names);
    };
    return spec;
}

}  // namespace

kit::PyResult<void> add_variant_classes(PyTypeObject* base, const VariantHolders& holders,
                                        const std::array<const char*, variant_count>& names) {
    // Stops at the first class that fails to build or be set, and returns that error. Attributes
    // set before it remain on the base.
    for (std::size_t i = 0; i < variant_count; ++i) {
        auto type = holders[i]->get();
        if (!type) return kit::Err{std::move(type).error()};
        auto status =
            kit::set_class_attribute(base, names[i], reinterpret_cast<PyObject*>(type.value()));
        if (!status) return status;
    }
    return {};
}

kit::TypeHolder& type_base_holder() {
    static kit::TypeHolder holder(&base_spec);
    return holder;
}

kit::Error too_deep() {
    return kit::value_error("maximum recursion depth of " + std::to_string(max_depth) +
                            " exceeded");
}

std::uint32_t referenced_type_depth(PyObject* object) {
    // Null and foreign objects count as depth 0. For instances, the cached depth is read, so there
    // is no recursion.
    if (object == nullptr || !type_base_holder().holds(object)) return 0;
    return object_of(object).depth;
}

std::uint32_t type_depth(const EncryptedTavexType& value) {
    if (const auto* array = std::get_if<Array>(&value.variant)) {
        return 1 + referenced_type_depth(array->inner_type.get());
    }
    if (const auto* tuple = std::get_if<Tuple>(&value.variant)) {
        return 1 + std::max(referenced_type_depth(tuple->left.get()),
                            referenced_type_depth(tuple->right.get()));
    }
    // Variants without references are leaves and have depth 1.
    return 1;
}

bool type_refers_to_objects(const EncryptedTavexType& value) {
    return std::holds_alternative<Array>(value.variant) ||
           std::holds_alternative<Tuple>(value.variant);
}

// Visits only the references that Array and Tuple hold; other variants report nothing.
int traverse_type(const EncryptedTavexType& value, visitproc visit, void* arg) {
    if (const auto* array = std::get_if<Array>(&value.variant)) {
        Py_VISIT(array->inner_type.get());
    } else if (const auto* tuple = std::get_if<Tuple>(&value.variant)) {
        Py_VISIT(tuple->left.get());
        Py_VISIT(tuple->right.get());
    }
    return 0;
}

void clear_type(EncryptedTavexType& value) {
    if (auto* array = std::get_if<Array>(&value.variant)) {
        array->inner_type.reset();
    } else if (auto* tuple = std::get_if<Tuple>(&value.variant)) {
        tuple->left.reset();
        tuple->right.reset();
    }
}

kit::PyResult<kit::PyRef> wrap_type(EncryptedTavexType value) {
    // Picks the class from the variant index, so the instance's class always matches the
    // alternative it holds.
    PyTypeObject* type = all_variant_holders()[value.variant.index()]->type();
    return create(type, std::move(value));
}

const EncryptedTavexType* borrow_type(PyObject* object) {
    // Returns null for anything that is not an instance. The pointer stays valid only while
    // `object` is alive.
    return type_base_holder().holds(object) ? &object_of(object).value : nullptr;
}

kit::PyResult<EncryptedTavexType> extract_type(PyObject* object) {
    // A reference the collector has cleared reads as None, as the getters show it.
    if (!type_base_holder().holds(object))
        return kit::Err{kit::cannot_convert(object ? object : Py_None, "EncryptedTavexType")};
    // Returns the value by value, so the caller gets its own `EncryptedTavexType`, apart from the
    // instance.
    return object_of(object).value;
}

}  // namespace zarnel_client_core::encrypted_value
