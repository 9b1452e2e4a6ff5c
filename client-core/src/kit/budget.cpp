/*
 * Charges element counts against an ExpansionBudget's balance and fails with a ValueError once the
 * balance drops below zero.
 */
#include "zarnel_client_core/kit/budget.hpp"

namespace zarnel_client_core::kit {

PyResult<void> ExpansionBudget::debit(std::uint64_t elements) {
    balance_ -= static_cast<std::int64_t>(elements);
    if (balance_ < 0) return Err{value_error("shared objects expand to too many elements")};
    return {};
}

}  // namespace zarnel_client_core::kit
