/*
 * Checks LiteralValueExt::from_str, which turns a literal's text into a value of the given
 * primitive type or into a LiteralValueError. Parameterised suites cover the integer spellings
 * that are taken and the texts that are refused for each type. Single tests pin the width bound
 * set by max_literal_bits, the plus sign and underscores for unsigned integers, booleans in any
 * letter case, the Unimplemented error for other types, and the exact error texts.
 */
#include "tavex_compiler_backend/literal_value.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavex_compiler_backend::literal_value {
namespace {

using tavex_type::TavexType;
using tavex_type::TavexTypeKind;

// A text the parser must take as an integer, and the decimal form of the value it must give.
struct NumberCase {
    std::string text;
    std::string expected;  // decimal
};

class IntegerLiteralAccepted : public testing::TestWithParam<NumberCase> {};

TEST_P(IntegerLiteralAccepted, GivesTheNumber) {
    const auto& param = GetParam();
    // as_integer is null unless the value holds an integer, so the next check also pins the
    // value's kind.
    auto value = LiteralValueExt::from_str(param.text, TavexType::new_integer());
    ASSERT_TRUE(value) << param.text;
    ASSERT_NE(value->as_integer(), nullptr);
    EXPECT_EQ(value->as_integer()->to_string(), param.expected);
}

// One optional sign, then digits with underscores anywhere after the first digit, including
// trailing or doubled ones. Leading zeros and the sign of zero drop out, and values far past 64
// bits keep every digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerLiteralAccepted,
    testing::Values(NumberCase{"42", "42"}, NumberCase{"-42", "-42"}, NumberCase{"+42", "42"},
                    NumberCase{"007", "7"}, NumberCase{"1_000_000", "1000000"},
                    NumberCase{"1_", "1"}, NumberCase{"1__2", "12"}, NumberCase{"-0", "0"},
                    NumberCase{"-1_0", "-10"},
                    NumberCase{"1234567890123456789012345678901234567890",
                               "1234567890123456789012345678901234567890"},
                    NumberCase{"-98765432109876543210987654321098765432109876543210",
                               "-98765432109876543210987654321098765432109876543210"}));

// A text refused for the type of the given kind, and the type's name as the error text spells it.
struct RefusedCase {
    std::string text;
    TavexTypeKind::Value kind;
    std::string type_name;
};

class LiteralRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(LiteralRefused, FailsWithTheGivenText) {
    const auto& param = GetParam();
    // A refusal must be the parsing_failed error carrying the text exactly as given, not a trimmed
    // or normalised copy.
    auto value = LiteralValueExt::from_str(param.text, TavexType::new_primitive(param.kind));
    ASSERT_FALSE(value) << param.text;
    EXPECT_EQ(value.error(), LiteralValueError::parsing_failed(param.text, param.type_name));
}

// A sign alone, two signs, a leading underscore, surrounding whitespace, other bases, exponents,
// fractions and a trailing sign are all refused. The last case has an embedded NUL, so the parser
// must read the text's whole length rather than stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Integer, LiteralRefused,
    testing::ValuesIn(std::vector<RefusedCase>{
        {"", TavexTypeKind::Integer, "integer"},      {"-", TavexTypeKind::Integer, "integer"},
        {"+", TavexTypeKind::Integer, "integer"},     {"_1", TavexTypeKind::Integer, "integer"},
        {"-_1", TavexTypeKind::Integer, "integer"},   {"+_1", TavexTypeKind::Integer, "integer"},
        {"--1", TavexTypeKind::Integer, "integer"},   {"++1", TavexTypeKind::Integer, "integer"},
        {"-+1", TavexTypeKind::Integer, "integer"},   {"+-1", TavexTypeKind::Integer, "integer"},
        {" 1", TavexTypeKind::Integer, "integer"},    {"1 ", TavexTypeKind::Integer, "integer"},
        {"\t1", TavexTypeKind::Integer, "integer"},   {"0x1F", TavexTypeKind::Integer, "integer"},
        {"1e3", TavexTypeKind::Integer, "integer"},   {"1.0", TavexTypeKind::Integer, "integer"},
        {"1-", TavexTypeKind::Integer, "integer"},    {"\xd9\xa1", TavexTypeKind::Integer, "integer"},
        {std::string("1\0", 2), TavexTypeKind::Integer, "integer"},
    }));

// A minus is refused even on zero, so the sign itself is checked, not only the resulting value.
INSTANTIATE_TEST_SUITE_P(UnsignedInteger, LiteralRefused,
                         testing::ValuesIn(std::vector<RefusedCase>{
                             {"-1", TavexTypeKind::UnsignedInteger, "unsigned integer"},
                             {"-0", TavexTypeKind::UnsignedInteger, "unsigned integer"},
                             {"", TavexTypeKind::UnsignedInteger, "unsigned integer"},
                             {"++1", TavexTypeKind::UnsignedInteger, "unsigned integer"},
                             {"_1", TavexTypeKind::UnsignedInteger, "unsigned integer"},
                         }));

// Only the two words are taken, with nothing before or after them, and digits are not booleans.
INSTANTIATE_TEST_SUITE_P(Boolean, LiteralRefused,
                         testing::ValuesIn(std::vector<RefusedCase>{
                             {"1", TavexTypeKind::Boolean, "boolean"},
                             {"0", TavexTypeKind::Boolean, "boolean"},
                             {"yes", TavexTypeKind::Boolean, "boolean"},
                             {"", TavexTypeKind::Boolean, "boolean"},
                             {" true", TavexTypeKind::Boolean, "boolean"},
                             {"true ", TavexTypeKind::Boolean, "boolean"},
                             {"truee", TavexTypeKind::Boolean, "boolean"},
                             {"\xc3\x9eRUE", TavexTypeKind::Boolean, "boolean"},
                         }));

// Numbers up to the value classes' width are taken, whatever their sign and leading zeros; one
// bit wider is refused with the text as given.
TEST(LiteralValue, NumbersAreBoundedByTheValueClassesWidth) {
    // With b as max_literal_bits, 2^b - 1 is the largest magnitude taken and 2^b the smallest
    // refused; if b were 8, these would be 255 and 256.
    const mpz_class widest = (mpz_class(1) << max_literal_bits) - 1;
    const mpz_class too_wide = mpz_class(1) << max_literal_bits;
    struct WidthCase {
        std::string text;
        TavexTypeKind::Value kind;
        bool taken;
    };
    // This holds twice as many zeros as bits, yet the texts using it are taken, so leading zeros
    // don't count toward the width, which is measured on the value.
    const std::string zeros(2 * max_literal_bits, '0');
    const std::vector<WidthCase> cases{
        {widest.get_str(), TavexTypeKind::Integer, true},
        {"-" + widest.get_str(), TavexTypeKind::Integer, true},
        {"+" + widest.get_str(), TavexTypeKind::UnsignedInteger, true},
        {zeros + widest.get_str(), TavexTypeKind::UnsignedInteger, true},
        {zeros, TavexTypeKind::Integer, true},
        {too_wide.get_str(), TavexTypeKind::Integer, false},
        {"-" + too_wide.get_str(), TavexTypeKind::Integer, false},
        {too_wide.get_str(), TavexTypeKind::UnsignedInteger, false},
        {std::string(10 * max_literal_bits, '9'), TavexTypeKind::Integer, false},
        {std::string(10 * max_literal_bits, '9') + "x", TavexTypeKind::Integer, false},
    };
    for (const WidthCase& width_case : cases) {
        const auto value =
            LiteralValueExt::from_str(width_case.text, TavexType::new_primitive(width_case.kind));
        // The texts run to thousands of characters, so failure messages show only their first 20.
        const std::string head = width_case.text.substr(0, 20);
        if (!width_case.taken) {
            ASSERT_FALSE(value) << head;
            EXPECT_EQ(value.error().kind(), LiteralValueError::Kind::ParsingFailed) << head;
            EXPECT_EQ(value.error().value(), width_case.text) << head;
            continue;
        }
        ASSERT_TRUE(value) << head;
        // Either accessor may match, since the cases mix both kinds; the pointer stays null if the
        // value holds neither.
        const mpz_class* number = nullptr;
        if (const auto* integer = value->as_integer()) number = &**integer;
        if (const auto* natural = value->as_unsigned_integer()) number = &**natural;
        ASSERT_NE(number, nullptr) << head;
        const bool all_zeros = width_case.text == zeros;
        // abs lets the negative case match the positive bound, and only the all-zero text gives
        // zero.
        EXPECT_EQ(abs(*number), all_zeros ? mpz_class(0) : widest) << head;
    }
}

TEST(LiteralValue, UnsignedIntegerTakesAPlusSign) {
    // '0_42' gives 42 too: the leading zero and the underscore drop out, as they do for signed
    // integers.
    for (const std::string text : {"42", "+42", "0_42"}) {
        auto value = LiteralValueExt::from_str(text, TavexType::new_unsigned_integer());
        ASSERT_TRUE(value) << text;
        ASSERT_NE(value->as_unsigned_integer(), nullptr);
        EXPECT_EQ(**value->as_unsigned_integer(), 42) << text;
    }
}

// Letter case is ignored across the whole word, not only in the first letter.
TEST(LiteralValue, BooleanInAnyLetterCase) {
    for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
             {"true", true}, {"True", true}, {"TRUE", true}, {"false", false}, {"FaLsE", false}}) {
        auto value = LiteralValueExt::from_str(text, TavexType::new_boolean());
        ASSERT_TRUE(value) << text;
        ASSERT_NE(value->as_boolean(), nullptr);
        EXPECT_EQ(*value->as_boolean(), expected) << text;
    }
}

// Secret integers and arrays fail as Unimplemented whatever the text, so even 'not a number' for
// an array does not yield ParsingFailed. The error wraps a source whose text names the type, and
// to_string and debug_string both show that nesting.
TEST(LiteralValue, OtherTypesAreUnimplementedWhateverTheText) {
    auto secret = LiteralValueExt::from_str("5", TavexType::new_secret_integer());
    ASSERT_FALSE(secret);
    EXPECT_EQ(secret.error().kind(), LiteralValueError::Kind::Unimplemented);
    EXPECT_EQ(secret.error().to_string(),
              "not implemented: literal of type SecretInteger is unimplemented");
    ASSERT_NE(secret.error().source(), nullptr);
    EXPECT_EQ(secret.error().source()->text(), "literal of type SecretInteger");
    EXPECT_EQ(secret.error().debug_string(),
              "Unimplemented(UnimplementedError(\"literal of type SecretInteger\"))");

    auto array = LiteralValueExt::from_str(
        "not a number", TavexType::make_array(TavexType::new_integer(), 3));
    ASSERT_FALSE(array);
    EXPECT_EQ(array.error().to_string(),
              "not implemented: literal of type Array { inner_type: Integer, size: 3 } is "
              "unimplemented");
}

// parsing_failed is built directly here; its message keeps the article 'a' even before 'integer',
// and it carries no source error.
TEST(LiteralValue, ParsingFailedTexts) {
    const auto error = LiteralValueError::parsing_failed("12a", "integer");
    EXPECT_EQ(error.to_string(), "failed to parse 12a as a integer literal value");
    EXPECT_EQ(error.debug_string(), "ParsingFailed(\"12a\", \"integer\")");
    EXPECT_EQ(error.source(), nullptr);
    EXPECT_EQ(LiteralValueError::parsing_failed("x", "unsigned integer").to_string(),
              "failed to parse x as a unsigned integer literal value");
}

}  // namespace
}  // namespace tavex_compiler_backend::literal_value
