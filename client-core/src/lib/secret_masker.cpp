// SecretMasker: masks dicts of clear value objects into one dict of encrypted values per
// party, unmasks party jars back into value objects, and classifies values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "values_classification.hpp"
#include "zarnel_client_core/encrypted_value.hpp"
#include "zarnel_client_core/kit.hpp"
#include "zarnel_client_core/masking.hpp"
#include "zarnel_client_core/parties.hpp"
#include "zarnel_client_core/secret_masker.hpp"
#include "zarnel_client_core/values.hpp"

namespace zarnel_client_core::masking {

namespace {

struct Masker {
    SecretMasker masker;
    std::uint64_t party_count;  // entries of the party list given, repeats counted
    math_lib::EncodedModulo modulo;
};

Masker& masker_of(PyObject* self) {
    return kit::payload<Masker>(self);
}

kit::TypeHolder& masker_holder();

kit::PyResult<std::vector<basic_types::PartyId>> to_parties(PyObject* sequence) {
    std::vector<basic_types::PartyId> parties;
    ZARNEL_TRY_VOID(kit::for_each_item(sequence, [&](PyObject* item) -> kit::PyResult<void> {
        ZARNEL_TRY(basic_types::PartyId party, parties::extract_party_id(item));
        parties.push_back(std::move(party));
        return {};
    }));
    return parties;
}

using Constructor =
    basic_types::Result<SecretMasker, shamir_sharing::protocol::errors::ShamirError> (*)(
        std::uint64_t, std::vector<basic_types::PartyId>);

template <Constructor Build, math_lib::EncodedModulo Modulo>
kit::PyResult<kit::PyRef> new_masker(const kit::CallArgs& call, const char* qualified_name) {
    ZARNEL_TRY(auto args,
               kit::bind(call, qualified_name, std::array{"polynomial_degree", "parties"}));
    ZARNEL_TRY(std::uint64_t degree, kit::argument(args[0], "polynomial_degree", kit::to_u64));
    ZARNEL_TRY(auto parties, kit::argument(args[1], "parties", to_parties));
    const std::uint64_t party_count = parties.size();
    auto masker = Build(degree, std::move(parties));
    if (!masker) {
        return kit::Err{
            kit::value_error("creating new secret masker failed: " + masker.error().to_string())};
    }
    ZARNEL_TRY(PyTypeObject * type, masker_holder().get());
    return kit::make_instance(type, Masker{std::move(masker).value(), party_count, Modulo});
}

kit::PyResult<kit::PyRef> new_64_bit_safe_prime(PyObject*, const kit::CallArgs& call) {
    return new_masker<&SecretMasker::new_64_bit_safe_prime, math_lib::EncodedModulo::U64SafePrime>(
        call, "SecretMasker.new_64_bit_safe_prime()");
}
kit::PyResult<kit::PyRef> new_128_bit_safe_prime(PyObject*, const kit::CallArgs& call) {
    return new_masker<&SecretMasker::new_128_bit_safe_prime,
                      math_lib::EncodedModulo::U128SafePrime>(
        call, "SecretMasker.new_128_bit_safe_prime()");
}
kit::PyResult<kit::PyRef> new_256_bit_safe_prime(PyObject*, const kit::CallArgs& call) {
    return new_masker<&SecretMasker::new_256_bit_safe_prime,
                      math_lib::EncodedModulo::U256SafePrime>(
        call, "SecretMasker.new_256_bit_safe_prime()");
}

kit::PyResult<values::ClearValues> clear_values_argument(const kit::CallArgs& call,
                                                         const char* qualified_name) {
    ZARNEL_TRY(auto args, kit::bind(call, qualified_name, std::array{"values"}));
    ZARNEL_TRY(PyObject * dict, kit::argument(args[0], "values", kit::expect_dict));
    return values::pydict_to_tavex_values_clear(dict);
}

// The input of one mask call, borrowed from a private copy of the caller's dict (which keeps
// them alive and which no other code can reach): its keys and the values its objects hold, in
// the dict's order.
struct MaskInput {
    std::vector<PyObject*> names;
    std::vector<const values::ClearValue*> values;
    // Whether every key is an exact str: then each party's dict starts as a copy of the
    // private one, whose keys cannot run Python code when hashed or compared, and every value
    // is replaced.
    bool exact_names = true;
};

kit::PyResult<MaskInput> read_mask_input(PyObject* dict) {
    MaskInput input;
    const auto size = static_cast<std::size_t>(PyDict_Size(dict));
    input.names.reserve(size);
    input.values.reserve(size);
    kit::ExpansionBudget budget;
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* item = nullptr;
    while (PyDict_Next(dict, &position, &key, &item)) {
        ZARNEL_TRY_VOID(kit::utf8_view(key));
        ZARNEL_TRY(const values::ClearValue* value,
                   values::pyany_to_tavex_value_clear(item, budget));
        input.exact_names &= PyUnicode_CheckExact(key) != 0;
        input.names.push_back(key);
        input.values.push_back(value);
    }
    return input;
}

// Party j's object of one masked value.
kit::PyResult<kit::PyRef> masked_object(tavex_value::MaskedSequence& masked,
                                        const tavex_value::MaskedSequence::Entry& entry,
                                        std::size_t j) {
    if (entry.leaf_kind) {
        return encrypted_value::wrap_element_leaf(
            encrypted_value::element_leaf_of(*entry.leaf_kind), masked.element(entry, j));
    }
    ZARNEL_TRY(auto native, encrypted_value::EncryptedTavexValue::create(
                                std::move(masked.trees[entry.first + j])));
    return encrypted_value::wrap_value(std::move(native));
}

kit::PyResult<kit::PyRef> mask(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "SecretMasker.mask()", std::array{"values"}));
    ZARNEL_TRY(PyObject * argument, kit::argument(args[0], "values", kit::expect_dict));
    // Copied first: the allocations below may run finalizers, which could change the caller's
    // dict.
    ZARNEL_TRY(kit::PyRef copy, kit::checked(PyDict_Copy(argument)));
    PyObject* dict = copy.get();
    ZARNEL_TRY(MaskInput input, read_mask_input(dict));
    const SecretMasker& masker = masker_of(self).masker;
    tavex_value::MaskedSequence masked;
    auto status = masker.mask_sequence(input.values, masked);
    if (!status) return kit::Err{kit::value_error("masking failed: " + status.error().to_string())};

    // Keys that are not exact str objects are replaced by new ones of the same text.
    std::vector<kit::PyRef> names;
    if (!input.exact_names) {
        names.reserve(input.names.size());
        for (PyObject* key : input.names) {
            ZARNEL_TRY(const std::string_view text, kit::utf8_view(key));
            ZARNEL_TRY(kit::PyRef name, kit::to_python_str(text));
            names.push_back(std::move(name));
        }
    }
    ZARNEL_TRY(kit::PyRef result, kit::checked(PyDict_New()));
    const auto parties = masker.parties();
    for (std::size_t j = 0; j < parties.size(); ++j) {
        ZARNEL_TRY(kit::PyRef party_values,
                   kit::checked(input.exact_names ? PyDict_Copy(dict) : PyDict_New()));
        for (std::size_t i = 0; i < masked.entries.size(); ++i) {
            ZARNEL_TRY(kit::PyRef object, masked_object(masked, masked.entries[i], j));
            PyObject* name = input.exact_names ? input.names[i] : names[i].get();
            ZARNEL_TRY_VOID(
                kit::checked_status(PyDict_SetItem(party_values.get(), name, object.get())));
        }
        ZARNEL_TRY(kit::PyRef party_object, parties::wrap_party_id(parties[j]));
        ZARNEL_TRY_VOID(kit::checked_status(
            PyDict_SetItem(result.get(), party_object.get(), party_values.get())));
    }
    return result;
}

// Hands each recovered value on under the name object of the jar where its name was first
// met, so no name is made again. The jar holds exact str objects, whose hashing and comparison
// run no Python code, so the jar stays as it was throughout.
template <class Put>
class JarNames final : public tavex_value::UnmaskedReceiver {
  public:
    JarNames(Put& put, const parties::PartyElements& jar) : put_(put), elements_(jar.elements()) {}

    void take(std::size_t party, std::size_t position, values::ClearValue&& value) override {
        put_(elements_[party].second.name_object(position), std::move(value));
    }

  private:
    Put& put_;
    std::span<const parties::PartyElements::Entry> elements_;
};

// The jar is read once the result dict is made, inside `produce`: making the dict may run a
// collection, and with it Python code. The values go into the dict as they are recovered.
kit::PyResult<kit::PyRef> unmask(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY(auto args, kit::bind(call, "SecretMasker.unmask()", std::array{"jar"}));
    const SecretMasker& masker = masker_of(self).masker;
    return values::tavex_values_clear_to_pydict([&](auto& put) -> kit::PyResult<void> {
        // Unmasking only reads the jar: the caller's jar stays as it was and can be unmasked
        // again.
        ZARNEL_TRY(const parties::PartyElements* jar,
                   kit::argument(args[0], "jar", parties::party_jar_elements));
        std::vector<tavex_value::PartyShares> shares;
        shares.reserve(jar->size());
        for (const auto& [party, element] : jar->elements()) {
            shares.push_back({&party, element.shares()});
        }
        JarNames receiver(put, *jar);
        auto unmasked = masker.unmask(shares, receiver);
        if (!unmasked) {
            return kit::Err{kit::value_error("unmasking failed: " + unmasked.error().to_string())};
        }
        return {};
    });
}

kit::PyResult<kit::PyRef> classify_values(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY(values::ClearValues clear,
               clear_values_argument(call, "SecretMasker.classify_values()"));
    return wrap_classification(masker_of(self).masker.classify_values(clear));
}

kit::PyResult<kit::PyRef> build_jar(PyObject* self, const kit::CallArgs& call) {
    ZARNEL_TRY_VOID(kit::bind(call, "SecretMasker.build_jar()", std::array<const char*, 0>{}));
    const Masker& masker = masker_of(self);
    return parties::new_party_jar(masker.party_count, masker.modulo);
}

kit::ClassSpec masker_spec() {
    kit::ClassSpec spec = kit::class_of<Masker>("SecretMasker");
    spec.doc = "A secret masker.\n\nThis allows masking and unmasking secrets.";
    spec.methods = {
        kit::static_method<&new_64_bit_safe_prime>(
            "new_64_bit_safe_prime",
            "new_64_bit_safe_prime(polynomial_degree, parties)\n--\n\n"
            "Construct a new masker that uses a 64 bit safe prime under the hood."),
        kit::static_method<&new_128_bit_safe_prime>(
            "new_128_bit_safe_prime",
            "new_128_bit_safe_prime(polynomial_degree, parties)\n--\n\n"
            "Construct a new masker that uses a 128 bit safe prime under the hood."),
        kit::static_method<&new_256_bit_safe_prime>(
            "new_256_bit_safe_prime",
            "new_256_bit_safe_prime(polynomial_degree, parties)\n--\n\n"
            "Construct a new masker that uses a 256 bit safe prime under the hood."),
        kit::method<&mask>("mask", "mask($self, values)\n--\n\nMask a set of values."),
        kit::method<&unmask>("unmask", "unmask($self, jar)\n--\n\nUnmask a set of values."),
        kit::method<&classify_values>(
            "classify_values",
            "classify_values($self, values)\n--\n\n"
            "Classify the given cleartext values.\n\nThis allows getting the totals per value "
            "type which is a required parameter when storing values."),
        kit::method<&build_jar>("build_jar",
                                "build_jar($self)\n--\n\nBuild a party jar for this masker."),
    };
    return spec;
}

kit::TypeHolder& masker_holder() {
    static kit::TypeHolder holder(&masker_spec);
    return holder;
}

}  // namespace

kit::PyResult<void> add_secret_masker(PyObject* module) {
    return kit::add_class(module, masker_holder());
}

}  // namespace zarnel_client_core::masking
