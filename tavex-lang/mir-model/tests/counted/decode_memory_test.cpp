// Peak memory of reading a program, for floods of the smallest element of every repeated field
// of the format. Every allocation of this executable is counted
// (fuzz_support/allocation_counter.hpp), so the figure is what `try_decode` holds at its peak,
// the program it returns included.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "../../../mir-proto/tests/wire_writer.hpp"
#include "fuzz_support/allocation_counter.hpp"
#include "mir_model/proto.hpp"

namespace mir_model::proto {
namespace {

using mir_proto::testing::array_type;
using mir_proto::testing::integer_type;
using mir_proto::testing::nested_array_type;
using mir_proto::testing::Wire;

// The bound every flood is held to: decoding may hold this many times the input, plus a
// little for what any program needs.
constexpr std::size_t kTimesInput = 24;
// One MiB, so a 3 MiB flood may peak at 24 × 3,145,728 + 1,048,576 = 76,546,048 bytes.
constexpr std::size_t kAllowance = std::size_t{1} << 20;

// About this many bytes per flood: far beyond the allowance, small enough to run quickly.
constexpr std::size_t kFloodBytes = std::size_t{3} << 20;

// Reserves the exact total size up front, so the flood string is built with one allocation.
std::string repeated(const Wire& element, std::size_t times) {
    std::string out;
    out.reserve(element.str().size() * times);
    for (std::size_t i = 0; i < times; ++i) out += element.str();
    return out;
}

// `element(i)` again and again until the flood is about `kFloodBytes` long.
std::string flood(const std::function<Wire(std::size_t)>& element) {
    // Stops at the first length of at least kFloodBytes, so the result overshoots by less than one
    // element.
    std::string out;
    for (std::size_t i = 0; out.size() < kFloodBytes; ++i) out += element(i).str();
    return out;
}
std::string flood(const Wire& element) {
    // Floors the count so the result never exceeds kFloodBytes; a three-byte element gives
    // 1,048,576 copies, exactly 3 MiB.
    return repeated(element, kFloodBytes / element.str().size());
}

Wire raw(std::string bytes) {
    // Bytes passed here are written as they stand, with no tag or length of their own.
    return Wire().raw(bytes);
}

// Three UTF-8 bytes that differ for every i below 2^21 - 2^11 (skipping the surrogates).
std::string three_byte_name(std::size_t i) {
    // Codes run from 0x800 up to 0xf7ff; from 0xd800 on they are shifted up by 0x800 to
    // 0xe000..0xffff, so the 0xf000 code points used are all three-byte ones.
    const std::uint32_t code = 0x800 + static_cast<std::uint32_t>(i % 0xf000);
    const std::uint32_t point = code >= 0xd800 ? code + 0x800 : code;
    std::string name;
    name += static_cast<char>(0xe0 | (point >> 12));
    name += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
    name += static_cast<char>(0x80 | (point & 0x3f));
    // The decimal suffix i / 0xf000 keeps names distinct once the code points wrap; i = 0 gives
    // U+0800 followed by "0", and i = 0xf000 gives U+0800 followed by "1".
    return name + std::to_string(i / 0xf000);
}

Wire entry(std::uint64_t id, const Wire& operation) {
    // The id goes in field 1 and the operation message in field 2.
    return Wire().uint(1, id).message(2, operation);
}
// An operation of member `member` (4 to 18) with empty content, typed `type`.
Wire operation(std::uint64_t member, const Wire& type = integer_type(),
               const Wire& content = Wire()) {
    // The type is written before the member, as field 2 of the operation.
    return Wire().message(2, type).message(member, content);
}
Wire function(const Wire& fields) {
    // Field 6 holds an integer type, and the caller's fields follow it unwrapped.
    return Wire().message(6, integer_type()).raw(fields.str());
}
Wire ntuple(const std::string& fields) {
    // The fields string is already encoded and becomes the body of a field-12 message.
    return Wire().message(12, raw(fields));
}
Wire object(const std::string& entries) {
    // Like ntuple, but as field 13.
    return Wire().message(13, raw(entries));
}
Wire tuple(const Wire& left, const Wire& right) {
    // Left in field 1 and right in field 2, inside a field-11 message.
    return Wire().message(11, Wire().message(1, left).message(2, right));
}
Wire nested_tuple_type(int depth) {
    Wire type = integer_type();
    // Nests on the left: depth 2 gives tuple(tuple(integer, integer), integer), and depth 0 a bare
    // integer.
    for (int i = 0; i < depth; ++i) type = tuple(type, integer_type());
    return type;
}
Wire nested_ntuple_type(int depth) {
    Wire type = integer_type();
    // Each level is an n-tuple with a single field holding the previous type.
    for (int i = 0; i < depth; ++i) type = ntuple(Wire().message(1, type).str());
    return type;
}
// The program of one input typed `type`.
std::string input_typed(const Wire& type) {
    // The input sits in program field 3, with its type in the input's field 1.
    return Wire().message(3, Wire().message(1, type)).str();
}

// A flood is written only when its test runs.
struct Flood {
    // Becomes the test's name suffix, so it must be unique and use only letters and digits.
    std::string name;
    // Called in the test body, so only the flood under test is ever held in memory.
    std::function<std::string()> bytes;
};
// GoogleTest finds this through argument-dependent lookup and prints the name instead of the
// struct's bytes.
void PrintTo(const Flood& flood, std::ostream* out) {
    *out << flood.name;
}

// The deepest types that fit where they stand: an input's type, a type inside an n-tuple field
// of an input's type, a body operation's type.
constexpr int kDeepestInputArrays = 48;
// One level fewer than kDeepestInputArrays, since a field of an input's n-tuple sits one message
// deeper than the input's own type.
constexpr int kDeepestFieldArrays = 47;
// Also one level fewer than an input's type, matching the field case.
constexpr int kDeepestBodyArrays = 47;

// Each case pairs a name with a lambda that captures by value whatever it needs, because the
// lambda runs only after this function has returned.
std::vector<Flood> floods() {
    std::vector<Flood> all;
    auto add = [&all](std::string name, std::function<std::string()> bytes) {
        all.push_back({std::move(name), std::move(bytes)});
    };

    // The program's own lists.
    add("EmptyFunctions", [] { return flood(Wire().message(1, Wire())); });
    // Each function carries only its integer type.
    add("Functions", [] { return flood(Wire().message(1, function(Wire()))); });
    add("Parties", [] { return flood(Wire().message(2, Wire())); });
    add("EmptyInputs", [] { return flood(Wire().message(3, Wire())); });
    add("Inputs", [] { return flood(Wire().message(3, Wire().message(1, integer_type()))); });
    add("EmptyLiterals", [] { return flood(Wire().message(4, Wire())); });
    add("Literals", [] { return flood(Wire().message(4, Wire().message(4, integer_type()))); });
    add("EmptyOutputs", [] { return flood(Wire().message(5, Wire())); });
    add("Outputs", [] { return flood(Wire().message(5, Wire().message(4, integer_type()))); });
    add("EmptyOperationEntries", [] { return flood(Wire().message(6, Wire())); });
    // Each entry holds an operation message with no member set.
    add("OperationsWithoutMember",
        [] { return flood(Wire().message(6, Wire().message(2, Wire()))); });
    // The entries are empty, so every source file has the same name.
    add("SourceFilesOfOneName", [] { return flood(Wire().message(7, Wire())); });
    // Each file name comes from three_byte_name, so no two of them match.
    add("SourceFiles", [] {
        return flood(
            [](std::size_t i) { return Wire().message(7, Wire().text(1, three_byte_name(i))); });
    });
    // Each source ref is an empty message.
    add("SourceRefs", [] { return flood(Wire().message(8, Wire())); });

    // Every record with a type, typed by each of the smallest compound types; and a typed
    // record followed by records without one, short ones and ones with room for a type.
    const std::vector<std::pair<std::string, Wire>> small_types{
        {"EmptyNtuple", ntuple("")},
        {"EmptyObject", object("")},
        {"NtupleOfOne", ntuple(Wire().message(1, integer_type()).str())},
        {"ObjectOfOne", object(Wire().message(1, Wire().message(2, integer_type())).str())},
        {"Array", array_type(integer_type(), 0)},
        {"Tuple", tuple(integer_type(), integer_type())},
    };
    // Field of the program, field of the type in the record and of a text in it.
    const std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t, std::uint64_t>>
        typed_records{{"Functions", 1, 6, 3},
                      {"Inputs", 3, 1, 2},
                      {"Literals", 4, 4, 2},
                      {"Outputs", 5, 4, 1}};
    // The bound values are copied into init-captures, because every lambda runs after this loop
    // has ended.
    for (const auto& [records, field, type_field, text_field] : typed_records) {
        for (const auto& [type_name, type] : small_types) {
            // The name joins the record and the type, such as InputsOfEmptyNtuple.
            add(records + "Of" + type_name, [field = field, type_field = type_field, type] {
                return flood(Wire().message(field, Wire().message(type_field, type)));
            });
        }
        // One typed record comes first, then a flood of records whose only field is an empty text.
        add(records + "WithoutTypeAfterATypedOne",
            [field = field, type_field = type_field, text_field = text_field] {
                return Wire().message(field, Wire().message(type_field, integer_type())).str() +
                       flood(Wire().message(field, Wire().text(text_field, "")));
            });
        // The same as above, but each text is "ab", so every record is two bytes longer.
        add(records + "WithRoomButNoTypeAfterATypedOne",
            [field = field, type_field = type_field, text_field = text_field] {
                return Wire().message(field, Wire().message(type_field, integer_type())).str() +
                       flood(Wire().message(field, Wire().text(text_field, "ab")));
            });
    }
    for (const auto& [type_name, type] : small_types) {
        // Each operation is of member 7, typed by the small type, under its own id i.
        add("OperationsOf" + type_name, [type] {
            return flood(
                [&type](std::size_t i) { return Wire().message(6, entry(i, operation(7, type))); });
        });
        // A single function whose argument list is the flood, and each argument carries the small
        // type in its field 2.
        add("ArgumentsOf" + type_name, [type] {
            return Wire()
                .message(1, function(raw(flood(Wire().message(2, Wire().message(2, type))))))
                .str();
        });
    }
    // One typed argument, then a flood of arguments that hold only the text "ab".
    add("ArgumentsWithoutTypeAfterATypedOne", [] {
        return Wire()
            .message(1, function(Wire()
                                     .message(2, Wire().message(2, integer_type()))
                                     .raw(flood(Wire().message(2, Wire().text(1, "ab"))))))
            .str();
    });

    // Operations of every member, each under an id of its own.
    for (std::uint64_t member = 4; member <= 18; ++member) {
        // member is copied into both lambdas; each operation has an integer type, empty content
        // and its own id.
        add("OperationsOfMember" + std::to_string(member), [member] {
            return flood(
                [member](std::size_t i) { return Wire().message(6, entry(i, operation(member))); });
        });
    }

    // Lists inside one function.
    add("EmptyBodyEntries",
        [] { return Wire().message(1, raw(flood(Wire().message(4, Wire())))).str(); });
    // Body entries sit in the function's field 4 and carry distinct ids, so none replaces another.
    add("BodyOperations", [] {
        return Wire()
            .message(1, function(raw(flood([](std::size_t i) {
                         return Wire().message(4, entry(i, operation(7)));
                     }))))
            .str();
    });
    // Each argument is an empty message.
    add("EmptyArguments",
        [] { return Wire().message(1, function(raw(flood(Wire().message(2, Wire()))))).str(); });
    // Each argument carries only an integer type.
    add("Arguments", [] {
        return Wire()
            .message(1, function(raw(flood(Wire().message(2, Wire().message(2, integer_type()))))))
            .str();
    });
    // Each body operation is of member 13, with a packed field 1 that holds a single zero.
    add("BodyNews", [] {
        return Wire()
            .message(1, function(raw(flood([](std::size_t i) {
                         return Wire().message(
                             4, entry(i, operation(13, integer_type(), Wire().packed(1, {0}))));
                     }))))
            .str();
    });

    // Operand lists.
    add("PackedNewElements", [] {
        // Zero bytes written as one length-delimited field 1 form a packed run of about 3 MiB, one
        // varint 0 per byte: 3,145,728 elements.
        return Wire()
            .message(6, entry(0, operation(13, integer_type(),
                                           Wire().text(1, std::string(kFloodBytes, '\0')))))
            .str();
    });
    // Each element has its own tag, two bytes in all, which gives 1,572,864 elements.
    add("NewElementsOneByOne", [] {
        return Wire()
            .message(6, entry(0, operation(13, integer_type(), raw(flood(Wire().uint(1, 0))))))
            .str();
    });
    // Each run takes three bytes (tag, length 1, value), which gives 1,048,576 runs of one element
    // each.
    add("NewElementsInOneElementRuns", [] {
        return Wire()
            .message(6, entry(0, operation(13, integer_type(), raw(flood(Wire().packed(1, {0}))))))
            .str();
    });
    // One operation whose member-13 message recurs; in the protobuf format, later occurrences of a
    // message field merge into the earlier ones.
    add("NewMemberOccurrences", [] {
        return Wire()
            .message(6, entry(0, raw(Wire().message(2, integer_type()).str() +
                                     flood(Wire().message(13, Wire().uint(1, 0))))))
            .str();
    });

    // Types.
    add("EmptyNtupleFields", [] { return input_typed(ntuple(flood(Wire().message(1, Wire())))); });
    // A single input whose n-tuple type has a flood of integer fields.
    add("NtupleFields",
        [] { return input_typed(ntuple(flood(Wire().message(1, integer_type())))); });
    // The type message repeats its field-12 member, each time an n-tuple of one integer field.
    add("NtupleMemberOccurrences",
        [] { return input_typed(raw(flood(ntuple(Wire().message(1, integer_type()).str())))); });
    // Each object entry is an empty message.
    add("EmptyObjectEntries", [] { return input_typed(object(flood(Wire().message(1, Wire())))); });
    // No entry writes a name, so every entry has the same name.
    add("ObjectEntriesOfOneName", [] {
        return input_typed(object(flood(Wire().message(1, Wire().message(2, integer_type())))));
    });
    // Each entry's name comes from three_byte_name, so all the names differ.
    add("ObjectEntries", [] {
        return input_typed(object(flood([](std::size_t i) {
            return Wire().message(1, Wire().text(1, three_byte_name(i)).message(2, integer_type()));
        })));
    });
    // Each field of the single n-tuple is an empty compound, as in the four cases that follow.
    add("NtuplesInAnNtuple",
        [] { return input_typed(ntuple(flood(Wire().message(1, ntuple(""))))); });
    add("ObjectsInAnNtuple",
        [] { return input_typed(ntuple(flood(Wire().message(1, object(""))))); });
    add("ArraysInAnNtuple", [] {
        return input_typed(ntuple(flood(Wire().message(1, array_type(integer_type(), 0)))));
    });
    add("TuplesInAnNtuple", [] {
        return input_typed(ntuple(flood(Wire().message(1, tuple(integer_type(), integer_type())))));
    });
    // Each field is as deep as a field can be.
    add("DeepestArraysInAnNtuple", [] {
        return input_typed(
            ntuple(flood(Wire().message(1, nested_array_type(kDeepestFieldArrays)))));
    });
    // Each input holds the deepest array type.
    add("InputsOfTheDeepestArrays", [] {
        return flood(Wire().message(3, Wire().message(1, nested_array_type(kDeepestInputArrays))));
    });
    // Tuples and n-tuples reuse the input depth kDeepestInputArrays.
    add("InputsOfTheDeepestTuples", [] {
        return flood(Wire().message(3, Wire().message(1, nested_tuple_type(kDeepestInputArrays))));
    });
    add("InputsOfTheDeepestNtuples", [] {
        return flood(Wire().message(3, Wire().message(1, nested_ntuple_type(kDeepestInputArrays))));
    });
    // Types that differ from one another, so that no two of their nodes are alike: arrays of
    // every size, and the deepest arrays around them (of size 0, four bytes a level), every
    // node of which differs.
    add("ArraysOfEverySizeInAnNtuple", [] {
        // Field i is an array of size i, so no two fields are alike.
        return input_typed(ntuple(
            flood([](std::size_t i) { return Wire().message(1, array_type(integer_type(), i)); })));
    });
    // Input i is typed as an array of size i.
    add("InputsOfArraysOfEverySize", [] {
        return flood([](std::size_t i) {
            return Wire().message(3, Wire().message(1, array_type(integer_type(), i)));
        });
    });
    add("InputsOfTheDeepestArraysAroundEverySize", [] {
        return flood([](std::size_t i) {
            Wire type = array_type(integer_type(), i);
            // The loop starts at 1 because the sized innermost array already counts as one level,
            // so each type has kDeepestInputArrays levels.
            for (int level = 1; level < kDeepestInputArrays; ++level) {
                type = Wire().message(10, Wire().message(1, type));
            }
            return Wire().message(3, Wire().message(1, type));
        });
    });
    // Body operations of member 7 carry the deepest body type, each under its own id.
    add("BodyOperationsOfTheDeepestArrays", [] {
        return Wire()
            .message(1, function(raw(flood([](std::size_t i) {
                         return Wire().message(
                             4, entry(i, operation(7, nested_array_type(kDeepestBodyArrays))));
                     }))))
            .str();
    });
    // One member-18 operation whose content field 2 is an n-tuple with a flood of integer fields.
    add("CastTargetTypes", [] {
        return Wire()
            .message(6,
                     entry(0, operation(18, integer_type(),
                                        Wire().message(
                                            2, ntuple(flood(Wire().message(1, integer_type())))))))
            .str();
    });
    return all;
}

// Runs the test once for each entry that floods() returns.
class DecodeMemory : public ::testing::TestWithParam<Flood> {};

TEST_P(DecodeMemory, WithinTheBound) {
    // The input is built before the counter exists, so its own allocation is not counted in the
    // peak.
    const std::string bytes = GetParam().bytes();
    std::uint64_t grown = 0;
    {
        // Counting covers only what happens while this object is alive.
        const fuzz_support::AllocationCounter counter;
        {
            // The program is freed inside the counted span; the peak still includes it.
            auto program = ConvertProto<ProgramMIR>::try_decode(bytes);
            // A rejected flood passes only if its error is something other than
            // errors::decoding_failed.
            if (!program) {
                EXPECT_NE(program.error().message(), errors::decoding_failed);
            }
        }
        // Read while the counter is still alive, after the program has been freed.
        grown = counter.count().peak_live_bytes;
    }
    // Recorded for reporting; 76 MiB against a 3 MiB flood would give about 24.3.
    const double ratio = static_cast<double>(grown) / static_cast<double>(bytes.size());
    // These properties go into GoogleTest's XML report for each case.
    RecordProperty("bytes", std::to_string(bytes.size()));
    RecordProperty("peak", std::to_string(grown));
    RecordProperty("ratio", std::to_string(ratio));
    // Both terms scale with the actual input size, so floods that fall short of kFloodBytes get a
    // proportionally smaller bound.
    EXPECT_LE(grown, kTimesInput * bytes.size() + kAllowance)
        << "peak " << grown << " bytes for " << bytes.size() << " (" << ratio << " times)";
}

// Calls floods() once, when the suite is registered; the lambdas inside it run later, one per
// test.
INSTANTIATE_TEST_SUITE_P(Floods, DecodeMemory, ::testing::ValuesIn(floods()),
                         [](const ::testing::TestParamInfo<Flood>& info) {
                             // Using the flood's name gives readable test names such as
                             // Floods/DecodeMemory.WithinTheBound/Inputs.
                             return info.param.name;
                         });

}  // namespace
}  // namespace mir_model::proto
