/*
 * Defines the Python classes for encrypted tavex values: one base class plus one subclass per
 * alternative of EncryptedTavexValue, each instance holding a ValueObject payload. A call to a
 * variant class goes through construct<I>, which binds the arguments to the fields listed by
 * fields_of, converts each with a read_field overload and passes the finished value to create.
 * create measures the nesting depth, refuses values deeper than max_depth and takes objects that
 * cannot hold references out of the garbage collector. Getters turn fields back into Python
 * objects with field_to_python, while wrap_value and the element-leaf helpers build objects
 * straight from native values.
 */
#include "zarnel_client_core/encrypted_value.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "objects.hpp"

namespace zarnel_client_core::encrypted_value {

namespace {

using namespace value_variants;
using Variants = decltype(EncryptedTavexValue::variant);

// Indexed by the alternative's position in EncryptedTavexValue::variant, so the order must match
// the variant's alternatives; class_name<I> and add_variant_classes pair names with classes by
// this position.
constexpr std::array<const char*, variant_count> variant_names = {"ShamirShareInteger",
                                                                  "ShamirShareUnsignedInteger",
                                                                  "ShamirShareBoolean",
                                                                  "ShamirSharesBlob",
                                                                  "PublicInteger",
                                                                  "PublicUnsignedInteger",
                                                                  "PublicBoolean",
                                                                  "Array",
                                                                  "Tuple",
                                                                  "EcdsaMessageDigest",
                                                                  "EcdsaSignature",
                                                                  "EcdsaPrivateKey",
                                                                  "EcdsaPublicKey",
                                                                  "StoreId"};

// The str() text for each alternative, by variant index; to_text handles ShamirSharesBlob before
// it indexes this table, so the null entry is never passed on.
constexpr std::array<const char*, variant_count> texts = {
    "ShamirShareInteger {..}",
    "ShamirShareUnsignedInteger {..}",
    "ShamirShareBoolean {..}",
    nullptr,  // ShamirSharesBlob shows its original size
    "Integer",
    "UnsignedInteger",
    "Boolean",
    "Array {..}",
    "Tuple {..}",
    "EcdsaMessageDigest {..}",
    "EcdsaSignature",
    "EcdsaPrivateKey {..}",
    "EcdsaPublicKey {..}",
    "StoreId {..}"};

// Nothing is checked here: the caller must already know that self is an instance of the base class
// or of a variant class.
ValueObject& object_of(PyObject* self) {
    return kit::payload<ValueObject>(self);
}

// Depth of a Tuple member: 0 when the member is empty (after a collector clear) or not a value
// object, otherwise the depth stored when that member was created.
std::uint32_t member_depth(const SharedValueObject& member) {
    if (!member.object || !value_base_holder().holds(member.object.get())) return 0;
    return object_of(member.object.get()).depth;
}

// Result of measure; depth counts nodes on the longest path, with the root counted as 1.
struct Measure {
    std::uint32_t depth = 0;
    bool refers_to_objects = false;  // a Tuple member or an array type's nested objects
};

// Walked with an explicit stack: a value made from peers' data is checked before anything
// recurses through it.
Measure measure(const EncryptedTavexValue& root) {
    // Each entry pairs a node with its depth. Example: an Array holding two leaves pushes both at
    // depth 2, so the measured depth is 2.
    std::vector<std::pair<const EncryptedTavexValue*, std::uint32_t>> stack{{&root, 1}};
    Measure result;
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        result.depth = std::max(result.depth, depth);
        if (const auto* array = held<Array>(*node)) {
            // The element type can itself refer to Python objects, so an Array may need collector
            // tracking even when all its values are leaves.
            result.refers_to_objects |= type_refers_to_objects(array->inner_type);
            for (const auto& element : array->values) stack.emplace_back(&element, depth + 1);
        } else if (const auto* tuple = held<Tuple>(*node)) {
            result.refers_to_objects = true;
            // Members are separate objects whose depth is already stored, so it is added rather
            // than walked. Example: a Tuple at depth 1 whose left member has depth 3 and right
            // member depth 1 gives 1 + 3 = 4.
            result.depth = std::max(result.depth, depth + std::max(member_depth(tuple->left),
                                                                   member_depth(tuple->right)));
        }
    }
    return result;
}

bool is_compound(const EncryptedTavexValue& value) {
    return held<Array>(value) != nullptr || held<Tuple>(value) != nullptr;
}

// The leaf path in create moves the value inside a noexcept lambda, which is only sound if this
// move cannot throw.
static_assert(std::is_nothrow_move_constructible_v<EncryptedTavexValue>);

// Leaves have nothing to measure and their classes no collector bookkeeping: the object is
// one allocation.
kit::PyResult<kit::PyRef> create(PyTypeObject* type, EncryptedTavexValue value) {
    // A leaf always has depth 1 and holds no references, so measuring and untracking are skipped.
    if (!is_compound(value)) {
        return kit::make_instance_from<ValueObject>(
            type, [&]() noexcept { return ValueObject{std::move(value), 1}; });
    }
    // Measuring happens before the object exists, so a value that is too deep allocates nothing.
    const Measure measured = measure(value);
    if (measured.depth > max_depth) return kit::Err{too_deep()};
    ZARNEL_TRY(kit::PyRef object,
               kit::make_instance(type, ValueObject{std::move(value), measured.depth}));
    // Objects never change, so an Array without references can never be part of a cycle: the
    // collector need not visit it.
    if (!measured.refers_to_objects) PyObject_GC_UnTrack(object.get());
    return object;
}

// ---- Slots shared by the base and every variant class --------------------------------------

kit::PyResult<kit::PyRef> to_text(PyObject* self) {
    // Most alternatives print a fixed text, and the public leaves print only their kind (for
    // example "Integer"), never their contents.
    const auto& variant = object_of(self).value.variant;
    if (const auto* blob = std::get_if<ShamirSharesBlob>(&variant)) {
        // Example: a blob with original_size 32 prints as "ShamirSharesBlob(32)".
        return kit::to_python_str("ShamirSharesBlob(" + std::to_string(blob->original_size) + ")");
    }
    return kit::to_python_str(texts[variant.index()]);
}

// Instances of heap types must visit their type. Nested Arrays are walked with an explicit stack,
// in the same way as in measure.
int traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    std::vector<const EncryptedTavexValue*> stack{&object_of(self).value};
    while (!stack.empty()) {
        const EncryptedTavexValue* node = stack.back();
        stack.pop_back();
        if (const auto* array = held<Array>(*node)) {
            // A non-zero status from a visit stops the walk and is passed back to the collector
            // unchanged.
            if (const int status = traverse_type(array->inner_type, visit, arg)) return status;
            for (const auto& element : array->values) stack.push_back(&element);
        } else if (const auto* tuple = held<Tuple>(*node)) {
            Py_VISIT(tuple->left.object.get());
            Py_VISIT(tuple->right.object.get());
        }
    }
    return 0;
}

// Breaks cycles by dropping every Tuple member reference and every reference held in element
// types, at any nesting level. Afterwards the members are empty and the getters report them as
// None.
int clear(PyObject* self) {
    std::vector<EncryptedTavexValue*> stack{&object_of(self).value};
    while (!stack.empty()) {
        EncryptedTavexValue* node = stack.back();
        stack.pop_back();
        if (auto* array = held<Array>(*node)) {
            clear_type(array->inner_type);
            for (auto& element : array->values) stack.push_back(&element);
        } else if (auto* tuple = held<Tuple>(*node)) {
            tuple->left.object.reset();
            tuple->right.object.reset();
        }
    }
    return 0;
}

// Only the classes whose objects can hold references (Array through its element type, Tuple
// through its members) are known to the collector; the base and the leaf classes are not.
kit::ClassSpec object_spec(const char* name, bool holds_references) {
    kit::ClassSpec spec = kit::class_of<ValueObject>(name);
    if (holds_references) {
        spec.garbage_collected = true;
        spec.slot(Py_tp_traverse, &traverse);
        spec.slot(Py_tp_clear, &clear);
    }
    return spec;
}

// ---- Fields ----------------------------------------------------------------------------------

template <class Owner, class T>
struct Field {
    const char* name;
    T Owner::*member;
};
// Lets Field{"x", &V::x} deduce both the owner type and the member type.
template <class Owner, class T>
Field(const char*, T Owner::*) -> Field<Owner, T>;

// The fields of a payload type, in the order used for constructor parameters, properties,
// __match_args__ and the docstring signature. Any payload with a member named value gets only that
// field.
template <class V>
constexpr auto fields_of() {
    if constexpr (requires { &V::value; }) {
        return std::tuple{Field{"value", &V::value}};
    } else if constexpr (std::is_same_v<V, ShamirSharesBlob>) {
        return std::tuple{Field{"values", &V::values}, Field{"original_size", &V::original_size}};
    } else if constexpr (std::is_same_v<V, Array>) {
        return std::tuple{Field{"inner_type", &V::inner_type}, Field{"values", &V::values}};
    } else if constexpr (std::is_same_v<V, Tuple>) {
        return std::tuple{Field{"left", &V::left}, Field{"right", &V::right}};
    } else if constexpr (std::is_same_v<V, EcdsaSignature>) {
        return std::tuple{Field{"r", &V::r}, Field{"sigma", &V::sigma}};
    } else {
        // Every payload type that no earlier branch matches must be EcdsaPrivateKey; adding an
        // alternative without a branch fails to compile here.
        static_assert(std::is_same_v<V, EcdsaPrivateKey>);
        return std::tuple{Field{"i", &V::i}, Field{"x", &V::x},
                          Field{"shared_public_key", &V::shared_public_key},
                          Field{"public_shares", &V::public_shares}};
    }
}

// Python object → field, by the field's kind.
kit::PyResult<void> read_field(PyObject* object, Bytes& out) {
    ZARNEL_TRY(out, kit::to_byte_string(object));
    return {};
}
kit::PyResult<void> read_field(PyObject* object, ElementBytes& out) {
    ZARNEL_TRY(out, kit::to_byte_string(object));
    return {};
}
// Each item must convert as a byte string. When an item fails, the items already read stay in out,
// and construct then discards the whole payload.
template <class ByteString>
    requires std::is_same_v<ByteString, Bytes> || std::is_same_v<ByteString, ElementBytes>
kit::PyResult<void> read_field(PyObject* object, std::vector<ByteString>& out) {
    return kit::for_each_item(object, [&out](PyObject* item) -> kit::PyResult<void> {
        ZARNEL_TRY(Bytes bytes, kit::to_byte_string(item));
        out.emplace_back(std::move(bytes));
        return {};
    });
}
// Negative ints and ints above 2^64 - 1 raise OverflowError in to_u64.
kit::PyResult<void> read_field(PyObject* object, std::uint64_t& out) {
    ZARNEL_TRY(out, kit::to_u64(object));
    return {};
}
// Anything outside 0 to 65535 is refused with OverflowError by to_u16.
kit::PyResult<void> read_field(PyObject* object, std::uint16_t& out) {
    ZARNEL_TRY(out, kit::to_u16(object));
    return {};
}
kit::PyResult<void> read_field(PyObject* object, EncryptedTavexType& out) {
    ZARNEL_TRY(out, extract_type(object));
    return {};
}
// The elements a copy of `value` makes: its nodes and byte strings (a Tuple's members are
// shared, not copied).
std::uint64_t copy_size(const EncryptedTavexValue& value) {
    std::uint64_t elements = 0;
    std::vector<const EncryptedTavexValue*> pending{&value};
    while (!pending.empty()) {
        const EncryptedTavexValue& node = *pending.back();
        pending.pop_back();
        ++elements;
        if (const auto* blob = std::get_if<ShamirSharesBlob>(&node.variant)) {
            elements += blob->values.size();
        } else if (const auto* key = held<value_variants::EcdsaPrivateKey>(node)) {
            elements += key->public_shares.size();
        } else if (const auto* array = held<Array>(node)) {
            for (const EncryptedTavexValue& element : array->values) pending.push_back(&element);
        }
    }
    return elements;
}

// The items are held before any converts; every copy is charged to one budget before any is
// made, so a refused call copies nothing.
kit::PyResult<void> read_field(PyObject* object, std::vector<EncryptedTavexValue>& out) {
    // Every item is held for the whole call, so the borrowed payload pointers stay valid even if
    // converting a later item runs Python code.
    ZARNEL_TRY(std::vector<kit::PyRef> items, kit::to_item_list(object));
    std::vector<const EncryptedTavexValue*> borrowed;
    borrowed.reserve(items.size());
    kit::ExpansionBudget budget;
    for (const kit::PyRef& item : items) {
        // A null result means the item is not a value object, and the error names that item.
        const EncryptedTavexValue* value = borrow_value(item.get());
        if (value == nullptr) {
            return kit::Err{kit::cannot_convert(item.get(), "EncryptedTavexValue")};
        }
        // Charges this item's copy to the shared budget; if the budget refuses, the call returns
        // here before any copy has been made.
        ZARNEL_TRY_VOID(budget.copy(item.get(), [value] { return copy_size(*value); }));
        borrowed.push_back(value);
    }
    out.reserve(borrowed.size());
    // Copies are made only once every item has been accepted and charged.
    for (const EncryptedTavexValue* value : borrowed) out.push_back(*value);
    return {};
}
// A Tuple keeps the member object itself instead of a copy of its value, which is why copy_size
// counts a Tuple as one element.
kit::PyResult<void> read_field(PyObject* object, SharedValueObject& out) {
    if (!value_base_holder().holds(object)) {
        return kit::Err{kit::cannot_convert(object, "EncryptedTavexValue")};
    }
    out.object = kit::PyRef::borrow(object);
    return {};
}

// Field → new Python object, by the field's kind.
kit::PyResult<kit::PyRef> field_to_python(const Bytes& bytes) {
    return kit::to_int_list(bytes);
}
kit::PyResult<kit::PyRef> field_to_python(const ElementBytes& bytes) {
    return kit::to_int_list(bytes.view());
}
template <class ByteString>
    requires std::is_same_v<ByteString, Bytes> || std::is_same_v<ByteString, ElementBytes>
kit::PyResult<kit::PyRef> field_to_python(const std::vector<ByteString>& list) {
    ZARNEL_TRY(kit::PyRef result, kit::checked(PyList_New(static_cast<Py_ssize_t>(list.size()))));
    for (std::size_t i = 0; i < list.size(); ++i) {
        ZARNEL_TRY(kit::PyRef item, field_to_python(list[i]));
        PyList_SetItem(result.get(), static_cast<Py_ssize_t>(i), item.release());
    }
    return result;
}
kit::PyResult<kit::PyRef> field_to_python(std::uint64_t number) {
    return kit::to_python_int(number);
}
kit::PyResult<kit::PyRef> field_to_python(std::uint16_t number) {
    return kit::to_python_int(std::uint64_t{number});
}
kit::PyResult<kit::PyRef> field_to_python(const EncryptedTavexType& type) {
    return wrap_type(type);
}
// Each element becomes a new object of its variant's class through wrap_value, which receives a
// copy of the element.
kit::PyResult<kit::PyRef> field_to_python(const std::vector<EncryptedTavexValue>& values) {
    ZARNEL_TRY(kit::PyRef result, kit::checked(PyList_New(static_cast<Py_ssize_t>(values.size()))));
    for (std::size_t i = 0; i < values.size(); ++i) {
        ZARNEL_TRY(kit::PyRef item, wrap_value(values[i]));
        PyList_SetItem(result.get(), static_cast<Py_ssize_t>(i), item.release());
    }
    return result;
}
kit::PyResult<kit::PyRef> field_to_python(const SharedValueObject& member) {
    return member.object ? member.object
                         : kit::PyRef::borrow(Py_None);  // empty only after a GC clear
}

// ---- Variant classes -------------------------------------------------------------------------

template <class T>
struct Unboxed {
    using type = T;
};
// Boxed alternatives are unwrapped, so Variant<I> always names the payload struct that fields_of
// and the getters work with.
template <class T>
struct Unboxed<Boxed<T>> {
    using type = T;
};

// The payload of the variant at index I.
template <std::size_t I>
using Variant = typename Unboxed<std::variant_alternative_t<I, Variants>>::type;

// Example: class_name<4>() is "EncryptedTavexValue_PublicInteger". The string is static, so its
// c_str() stays valid for the ClassSpec and for error messages.
template <std::size_t I>
const std::string& class_name() {
    static const std::string name = std::string("EncryptedTavexValue_") + variant_names[I];
    return name;
}

// Runs as the class's __new__. Example: EncryptedTavexValue_Tuple(left, right) binds two
// arguments, reads each into the Tuple payload and passes the value to create.
template <std::size_t I>
kit::PyResult<kit::PyRef> construct(PyTypeObject* type, const kit::CallArgs& call) {
    static const std::string qualified = class_name<I>() + ".__new__()";
    static constexpr auto fields = fields_of<Variant<I>>();
    static constexpr auto names = std::apply(
        [](const auto&... field) {
            return std::array<const char*, sizeof...(field)>{field.name...};
        },
        fields);
    // args holds one object per field, in field order. Every field is required: bind reports any
    // that are missing.
    ZARNEL_TRY(auto args, kit::bind(call, qualified.c_str(), names));
    Variant<I> variant{};
    kit::PyResult<void> converted;
    std::size_t position = 0;
    // The fold reads the fields in order. position advances even after a failure so that every
    // field keeps its matching argument, and once one conversion fails the rest are skipped.
    std::apply(
        [&](const auto&... field) {
            const auto read = [&](const auto& f) {
                PyObject* object = args[position++];
                if (!converted) return;
                converted = kit::argument(object, f.name, [&](PyObject* o) {
                    return read_field(o, variant.*(f.member));
                });
            };
            (read(field), ...);
        },
        fields);
    if (!converted) return kit::Err{std::move(converted).error()};
    // The payload is placed at index I, so the value's alternative always matches the class it was
    // built through.
    return create(type, EncryptedTavexValue{Variants(std::in_place_index<I>, std::move(variant))});
}

template <std::size_t I, std::size_t F>
kit::PyResult<kit::PyRef> get_field(PyObject* self) {
    static constexpr auto field = std::get<F>(fields_of<Variant<I>>());
    const Variant<I>* payload = held<Variant<I>>(object_of(self).value);
    // Returns a TypeError instead of reading an alternative that the object does not hold.
    if (payload == nullptr) {
        return kit::Err{kit::type_error("object does not hold the variant of its class")};
    }
    return field_to_python(payload->*(field.member));
}

// One property per field, each backed by get_field<I, F> with the field's name.
template <std::size_t I, std::size_t... F>
std::vector<PyGetSetDef> properties(std::index_sequence<F...>) {
    static constexpr auto fields = fields_of<Variant<I>>();
    return {kit::property<&get_field<I, F>>(std::get<F>(fields).name)...};
}

// Allows positional class patterns, such as case EncryptedTavexValue_Tuple(left, right), in field
// order.
template <std::size_t I>
kit::PyResult<void> set_match_args(PyTypeObject* type) {
    static constexpr auto fields = fields_of<Variant<I>>();
    constexpr std::size_t count = std::tuple_size_v<decltype(fields)>;
    ZARNEL_TRY(kit::PyRef tuple, kit::checked(PyTuple_New(count)));
    kit::PyResult<void> filled;
    Py_ssize_t position = 0;
    std::apply(
        [&](const auto&... field) {
            const auto put = [&](const char* name) {
                if (!filled) return;
                PyObject* text = PyUnicode_FromString(name);
                if (text == nullptr) {
                    filled = kit::Err{kit::Error::fetch()};
                    return;
                }
                // PyTuple_SetItem steals text. On a failure the partly filled tuple is dropped and
                // is never set on the class.
                PyTuple_SetItem(tuple.get(), position++, text);
            };
            (put(field.name), ...);
        },
        fields);
    ZARNEL_TRY_VOID(std::move(filled));
    return kit::set_class_attribute(type, "__match_args__", tuple.get());
}

template <std::size_t I>
kit::ClassSpec variant_spec() {
    // Builds a docstring such as "EncryptedTavexValue_Tuple(left, right)\n--\n\n", the form from
    // which CPython derives __text_signature__.
    static const std::string doc = [] {
        std::string text = class_name<I>() + "(";
        std::apply(
            [&](const auto&... field) {
                const char* separator = "";
                ((text += separator, text += field.name, separator = ", "), ...);
            },
            fields_of<Variant<I>>());
        return text + ")\n--\n\n";
    }();
    // Only these two alternatives can hold Python references, so only their classes get traverse
    // and clear.
    constexpr bool holds_references =
        std::is_same_v<Variant<I>, Array> || std::is_same_v<Variant<I>, Tuple>;
    kit::ClassSpec spec = object_spec(class_name<I>().c_str(), holds_references);
    spec.doc = doc.c_str();
    spec.base = value_base_holder().type();
    spec.slot(Py_tp_new, &kit::new_entry<&construct<I>>);
    spec.properties = properties<I>(
        std::make_index_sequence<std::tuple_size_v<decltype(fields_of<Variant<I>>())>>{});
    spec.finish = &set_match_args<I>;
    return spec;
}

template <std::size_t I>
kit::TypeHolder& variant_holder() {
    static kit::TypeHolder holder(&variant_spec<I>);
    return holder;
}

template <std::size_t... I>
const VariantHolders& variant_holders(std::index_sequence<I...>) {
    // One holder per variant index; wrap_value uses this array to pick the class that matches a
    // value's alternative.
    static const VariantHolders holders = {&variant_holder<I>()...};
    return holders;
}

const VariantHolders& all_variant_holders() {
    return variant_holders(std::make_index_sequence<variant_count>{});
}

// The base class has no constructor slot of its own; its finish hook attaches each variant class
// to it as an attribute, so EncryptedTavexValue.Array names the Array class.
kit::ClassSpec base_spec() {
    kit::ClassSpec spec = object_spec("EncryptedTavexValue", false);
    spec.doc = "A tavex value that has been encrypted/secret shared.";
    spec.subclassable = true;
    spec.slot(Py_tp_str, &kit::unary_entry<&to_text>);
    spec.finish = [](PyTypeObject* type) {
        return add_variant_classes(type, all_variant_holders(), variant_names);
    };
    return spec;
}

}  // namespace

kit::TypeHolder& value_base_holder() {
    static kit::TypeHolder holder(&base_spec);
    return holder;
}

// The class is chosen by variant index, so the resulting object always belongs to the class of its
// alternative.
kit::PyResult<kit::PyRef> wrap_value(EncryptedTavexValue value) {
    PyTypeObject* type = all_variant_holders()[value.variant.index()]->type();
    return create(type, std::move(value));
}

// Points into the object's payload, so the pointer is valid only while the object lives; returns
// null for anything that is not a value object.
const EncryptedTavexValue* borrow_value(PyObject* object) {
    return value_base_holder().holds(object) ? &object_of(object).value : nullptr;
}

kit::PyResult<EncryptedTavexValue> extract_value(PyObject* object) {
    // A reference the collector has cleared reads as None, as the getters show it.
    if (!value_base_holder().holds(object)) {
        return kit::Err{kit::cannot_convert(object ? object : Py_None, "EncryptedTavexValue")};
    }
    // Returns a copy; the object keeps its own value.
    return object_of(object).value;
}

namespace {

// The variant index of each ElementLeaf, in its order.
constexpr std::array<std::size_t, 6> element_leaf_indices = {0, 1, 2, 4, 5, 6};

// These objects skip create: a leaf has depth 1 and needs no collector bookkeeping.
template <std::size_t I>
kit::PyResult<kit::PyRef> make_element_leaf(std::span<const std::uint8_t> bytes) {
    ElementBytes copy(bytes);  // before the object: long bytes allocate
    return kit::make_exact_instance_from<ValueObject>(variant_holder<I>().type(), [&]() noexcept {
        return ValueObject{
            EncryptedTavexValue{Variants(std::in_place_index<I>, Variant<I>{std::move(copy)})}, 1};
    });
}

// The classes of the field-element leaves, in ElementLeaf order: read once they exist, when
// the module is set up.
template <std::size_t... K>
const std::array<PyTypeObject*, sizeof...(K)>& element_leaf_types(std::index_sequence<K...>) {
    static const std::array<PyTypeObject*, sizeof...(K)> types = {
        variant_holder<element_leaf_indices[K]>().type()...};
    return types;
}

template <std::size_t... K>
std::optional<ElementLeafView> view_element_leaf(PyObject* object,
                                                 std::index_sequence<K...> leaves) {
    std::optional<ElementLeafView> view;
    PyTypeObject* type = Py_TYPE(object);
    const auto& types = element_leaf_types(leaves);
    // Compares exact types, so instances of subclasses of the leaf classes give no view. A type
    // that matches but holds a different alternative also gives none.
    const auto try_leaf = [&]<std::size_t L>(std::integral_constant<std::size_t, L>) {
        constexpr std::size_t index = element_leaf_indices[L];
        if (type != types[L]) return false;
        if (const auto* leaf = std::get_if<index>(&object_of(object).value.variant)) {
            view = ElementLeafView{static_cast<ElementLeaf>(L), leaf->value.view()};
        }
        return true;
    };
    (try_leaf(std::integral_constant<std::size_t, K>{}) || ...);
    return view;
}

}  // namespace

namespace {

// The kind of each ElementLeaf, in its order.
const std::array<tavex_type::TavexTypeKind, 6>& element_leaf_kinds() {
    using tavex_type::TavexTypeKind;
    // Must stay in the same order as ElementLeaf and element_leaf_indices, because each is indexed
    // by the same ElementLeaf value.
    static const std::array<TavexTypeKind, 6> kinds = {
        TavexTypeKind::ShamirShareInteger, TavexTypeKind::ShamirShareUnsignedInteger,
        TavexTypeKind::ShamirShareBoolean, TavexTypeKind::Integer,
        TavexTypeKind::UnsignedInteger,    TavexTypeKind::Boolean};
    return kinds;
}

}  // namespace

tavex_type::TavexTypeKind element_leaf_kind(ElementLeaf leaf) {
    return element_leaf_kinds()[static_cast<std::size_t>(leaf)];
}

// kind must be one of the six leaf kinds; only debug builds check this.
ElementLeaf element_leaf_of(tavex_type::TavexTypeKind kind) {
    const auto& kinds = element_leaf_kinds();
    const auto found = std::find(kinds.begin(), kinds.end(), kind);
    assert(found != kinds.end());
    return static_cast<ElementLeaf>(found - kinds.begin());
}

kit::PyResult<kit::PyRef> wrap_element_leaf(ElementLeaf kind, std::span<const std::uint8_t> bytes) {
    // Maps the runtime kind to a compile-time variant index; a value outside the enum falls
    // through to a ValueError.
    switch (kind) {
        case ElementLeaf::ShamirShareInteger:
            return make_element_leaf<element_leaf_indices[0]>(bytes);
        case ElementLeaf::ShamirShareUnsignedInteger:
            return make_element_leaf<element_leaf_indices[1]>(bytes);
        case ElementLeaf::ShamirShareBoolean:
            return make_element_leaf<element_leaf_indices[2]>(bytes);
        case ElementLeaf::PublicInteger:
            return make_element_leaf<element_leaf_indices[3]>(bytes);
        case ElementLeaf::PublicUnsignedInteger:
            return make_element_leaf<element_leaf_indices[4]>(bytes);
        case ElementLeaf::PublicBoolean:
            return make_element_leaf<element_leaf_indices[5]>(bytes);
    }
    return kit::Err{kit::value_error("unknown field element leaf")};
}

std::optional<ElementLeafView> borrow_element_leaf(PyObject* object) {
    if (object == nullptr) return std::nullopt;
    return view_element_leaf(object, std::make_index_sequence<element_leaf_indices.size()>{});
}

// The value base class is added first; a failure there stops before the type base class is added.
kit::PyResult<void> add_module(PyObject* module) {
    ZARNEL_TRY_VOID(kit::add_class(module, value_base_holder()));
    return kit::add_class(module, type_base_holder());
}

}  // namespace zarnel_client_core::encrypted_value
