// Literal texts of any bytes: parsing never crashes, and every number taken is exactly the one
// its digits spell. The first byte picks the type (Integer, UnsignedInteger, Boolean or
// SecretInteger), the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavex_compiler_backend/literal_value.hpp"

namespace {

using tavex_compiler_backend::literal_value::LiteralValueExt;
using tavex_type::TavexType;

// The decimal text a taken number must show: its digits without underscores or leading
// zeros, negative only when the text starts with '-' and is not zero.
std::string expected_decimal(std::string_view text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (!digits.empty() || c != '0') digits.push_back(c);
        } else if (c != '_' && !((c == '-' || c == '+') && i == 0)) {
            std::abort();  // a text with any other character was taken
        }
    }
    if (digits.empty()) return "0";
    return text.starts_with('-') ? "-" + digits : digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const TavexType types[] = {TavexType::new_integer(), TavexType::new_unsigned_integer(),
                               TavexType::new_boolean(), TavexType::new_secret_integer()};
    const TavexType& type = types[data[0] % 4];
    auto value = LiteralValueExt::from_str(text, type);
    if (!value) {
        if (value.error().to_string().empty()) std::abort();
        return 0;
    }
    if (const auto* number = value->as_integer()) {
        if (number->to_string() != expected_decimal(text)) std::abort();
    } else if (const auto* number = value->as_unsigned_integer()) {
        if (text.starts_with('-') || number->to_string() != expected_decimal(text)) std::abort();
    }
    return 0;
}
