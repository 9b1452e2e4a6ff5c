/*
 * Turns a random() operation into a record chosen by its declared type alone. Secret integers and
 * secret unsigned integers give RandomInteger, a secret boolean gives RandomBoolean, and every
 * other kind, public ones included, is refused. Neither record has operands: each holds only the
 * share form of the declared type.
 */
#include "mpc_vm/protocols_random.hpp"

#include "support.hpp"

namespace mpc_vm::protocols::random {

namespace {

using tavex_type::TavexTypeKind;

template <class Record>
ProtocolResult random_protocol(const bytecode::Random& operation) {
    // No context is needed. The record holds just the converted type, a default own address and
    // the source reference.
    ZARNEL_TRY(TavexType shares, support::share_form(operation.ty));
    return Record{{std::move(shares), ProtocolAddress{}, operation.source_ref_index}};
}

}  // namespace

template <class Context>
ProtocolResult RandomInteger::transform(Context&, const bytecode::Random& operation) {
    return random_protocol<RandomInteger>(operation);
}

template <class Context>
ProtocolResult RandomBoolean::transform(Context&, const bytecode::Random& operation) {
    return random_protocol<RandomBoolean>(operation);
}

template <class Context>
ProtocolResult Random::transform(Context& context, const bytecode::Random& operation) {
    // Only the declared type is read, because random() has no operand to inspect.
    switch (operation.ty.to_type_kind()) {
        case TavexTypeKind::SecretInteger:
        case TavexTypeKind::SecretUnsignedInteger:
            return RandomInteger::transform(context, operation);
        case TavexTypeKind::SecretBoolean:
            return RandomBoolean::transform(context, operation);
        // For example, a public Integer declared type is refused with "type … not supported for
        // random()".
        default:
            return support::not_supported("type " + support::type_text(operation.ty) +
                                          " not supported for random()");
    }
}

// The one context this catalogue is used with.
template ProtocolResult RandomInteger::transform(Context&, const bytecode::Random&);
template ProtocolResult RandomBoolean::transform(Context&, const bytecode::Random&);
template ProtocolResult Random::transform(Context&, const bytecode::Random&);

}  // namespace mpc_vm::protocols::random
