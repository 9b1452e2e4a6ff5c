// The wire reader: protocol-buffer bytes into the messages of the three packages.
//
// Each message is read by `read_message` against its schema. Nested messages are read by a
// call one level down, so the depth of the calls is bounded by the nesting budget (100); groups
// passed over while skipping are tracked on a fixed stack. Nothing is allocated for a length
// before the bytes it announces are known to be there.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "message_schema.hpp"
#include "mir_proto/boxed.hpp"
#include "mir_proto/decode_error.hpp"
#include "mir_proto/program.hpp"

namespace mir_proto {
namespace {

namespace mir = zarnel::tavex::mir::v1;

constexpr int kTopLevelBudget = 100;

enum WireType : std::uint32_t {
    kVarint = 0,
    kFixed64 = 1,
    kLengthDelimited = 2,
    kStartGroup = 3,
    kEndGroup = 4,
    kFixed32 = 5,
};

struct Reader {
    const std::uint8_t* pos;
    const char* failure = nullptr;
    std::vector<std::string> path;  // innermost level first

    bool fail(const char* why) {
        failure = why;
        return false;
    }
};

[[gnu::noinline]] bool read_varint_slow(Reader& r, const std::uint8_t* end, std::uint64_t& out) {
    const std::uint8_t* p = r.pos;
    std::uint64_t value = 0;
    for (int i = 0;; ++i) {
        if (p == end) return r.fail("input ends inside a varint");
        const std::uint8_t byte = *p++;
        // The tenth byte holds bit 63 alone and must end the varint.
        if (i == 9 && byte > 1) return r.fail("varint longer than ten bytes or beyond 64 bits");
        value |= static_cast<std::uint64_t>(byte & 0x7f) << (7 * i);
        if (byte < 0x80) {
            out = value;
            r.pos = p;
            return true;
        }
    }
}

inline bool read_varint(Reader& r, const std::uint8_t* end, std::uint64_t& out) {
    const std::uint8_t* p = r.pos;
    if (p < end && *p < 0x80) {
        out = *p;
        r.pos = p + 1;
        return true;
    }
    if (end - p >= 2 && p[1] < 0x80) {
        out = (p[0] & 0x7fu) | (static_cast<std::uint64_t>(p[1]) << 7);
        r.pos = p + 2;
        return true;
    }
    return read_varint_slow(r, end, out);
}

// A length followed by that many bytes; `content_end` is where they end.
inline bool read_length(Reader& r, const std::uint8_t* end, const std::uint8_t*& content_end) {
    std::uint64_t length;
    if (!read_varint(r, end, length)) return false;
    if (length > static_cast<std::uint64_t>(end - r.pos)) {
        return r.fail("length beyond the end of the input");
    }
    content_end = r.pos + length;
    return true;
}

bool valid_utf8(const std::uint8_t* p, const std::uint8_t* end) {
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t block;
            std::memcpy(&block, p, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const std::uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        std::size_t length;
        std::uint8_t low = 0x80;   // bounds of the second byte, to refuse overlong forms,
        std::uint8_t high = 0xbf;  // surrogates and code points above U+10FFFF
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) < length) return false;
        if (p[1] < low || p[1] > high) return false;
        for (std::size_t i = 2; i < length; ++i) {
            if ((p[i] & 0xc0) != 0x80) return false;
        }
        p += length;
    }
    return true;
}

// A field that no table knows, on a level with `budget` left.
bool skip_field(Reader& r, const std::uint8_t* end, std::uint32_t number, std::uint32_t wire_type,
                int budget) {
    if (budget <= 0) return r.fail("unknown field where the nesting budget is spent");
    switch (wire_type) {
        case kVarint: {
            std::uint64_t ignored;
            return read_varint(r, end, ignored);
        }
        case kFixed64:
            if (end - r.pos < 8) return r.fail("input ends inside a fixed-width value");
            r.pos += 8;
            return true;
        case kFixed32:
            if (end - r.pos < 4) return r.fail("input ends inside a fixed-width value");
            r.pos += 4;
            return true;
        case kLengthDelimited: {
            const std::uint8_t* content_end;
            if (!read_length(r, end, content_end)) return false;
            r.pos = content_end;
            return true;
        }
        case kEndGroup:
            return r.fail("end group without start group");
        default:
            break;
    }
    // A group: its fields, groups within it included, are skipped one budget level lower each,
    // up to the end group of the same number.
    std::array<std::uint32_t, kTopLevelBudget> open;
    std::size_t depth = 0;
    open[depth++] = number;
    int level = budget - 1;
    while (true) {
        std::uint64_t key;
        if (r.pos == end) return r.fail("input ends inside a group");
        if (!read_varint(r, end, key)) return false;
        if (key > 0xffffffffULL) return r.fail("key beyond 32 bits");
        const auto inner_number = static_cast<std::uint32_t>(key >> 3);
        const auto inner_type = static_cast<std::uint32_t>(key & 7);
        if (inner_number == 0) return r.fail("field number 0");
        if (inner_type > kFixed32) return r.fail("wire type 6 or 7");
        if (inner_type == kEndGroup) {
            if (inner_number != open[depth - 1]) return r.fail("end group of another number");
            if (--depth == 0) return true;
            ++level;
            continue;
        }
        if (level <= 0) return r.fail("group nested beyond the nesting budget");
        if (inner_type == kStartGroup) {
            open[depth++] = inner_number;
            --level;
            continue;
        }
        if (!skip_field(r, end, inner_number, inner_type, level)) return false;
    }
}

template <class Message>
bool read_message(Reader& r, const std::uint8_t* end, Message& message, int budget);

// A nested message, read with the budget one lower than that of the level it occurs on.
template <class Message>
bool read_nested(Reader& r, const std::uint8_t* end, int budget, Message& message) {
    if (budget <= 0) return r.fail("message nested beyond the nesting budget");
    const std::uint8_t* content_end;
    if (!read_length(r, end, content_end)) return false;
    return read_message(r, content_end, message, budget - 1);
}

bool expect_wire_type(Reader& r, std::uint32_t actual, std::uint32_t expected) {
    if (actual == expected) return true;
    return r.fail("known field with another wire type");
}

// One occurrence of a field, by the type of the member that holds it.

bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int,
                std::uint64_t& member) {
    return expect_wire_type(r, wire_type, kVarint) && read_varint(r, end, member);
}

bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int,
                std::uint32_t& member) {
    std::uint64_t value;
    if (!expect_wire_type(r, wire_type, kVarint) || !read_varint(r, end, value)) return false;
    member = static_cast<std::uint32_t>(value);
    return true;
}

// Enumerations: the low 32 bits, whatever number they make.
bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int,
                std::int32_t& member) {
    std::uint64_t value;
    if (!expect_wire_type(r, wire_type, kVarint) || !read_varint(r, end, value)) return false;
    member = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int,
                std::string& member) {
    const std::uint8_t* content_end;
    if (!expect_wire_type(r, wire_type, kLengthDelimited) || !read_length(r, end, content_end)) {
        return false;
    }
    if (!valid_utf8(r.pos, content_end)) return r.fail("text that is not valid UTF-8");
    member.assign(reinterpret_cast<const char*>(r.pos),
                  static_cast<std::size_t>(content_end - r.pos));
    r.pos = content_end;
    return true;
}

// Singular messages: a second occurrence merges into the first.
template <class Message>
bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int budget,
                std::optional<Message>& member) {
    if (!expect_wire_type(r, wire_type, kLengthDelimited)) return false;
    if (!member) member.emplace();
    return read_nested(r, end, budget, *member);
}

template <class Message>
bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int budget,
                Boxed<Message>& member) {
    if (!expect_wire_type(r, wire_type, kLengthDelimited)) return false;
    if (!member) member.emplace();
    return read_nested(r, end, budget, *member);
}

// Passes over the fields of one level from `pos` (at a key) to `end` by keys and lengths
// alone, handing each length-delimited one to `visit(number, content_begin, content_end)`;
// stops early where the bytes fail. Used to count elements before reading them, so that room
// for them is made once instead of by growing copies.
template <class Visit>
void skim_level(const std::uint8_t* pos, const std::uint8_t* end, int budget, Visit&& visit) {
    Reader r{pos, nullptr, {}};
    while (r.pos < end) {
        std::uint64_t key;
        if (!read_varint(r, end, key) || key > 0xffffffffULL) return;
        const auto number = static_cast<std::uint32_t>(key >> 3);
        const auto wire_type = static_cast<std::uint32_t>(key & 7);
        if (number == 0 || wire_type > kFixed32) return;
        if (wire_type != kLengthDelimited) {
            if (!skip_field(r, end, number, wire_type, budget)) return;
            continue;
        }
        const std::uint8_t* content_end;
        if (!read_length(r, end, content_end)) return;
        visit(number, r.pos, content_end);
        r.pos = content_end;
    }
}

// How often length-delimited field `number` occurs on this level from the occurrence whose key
// ends at `after_key`.
std::size_t count_occurrences(const std::uint8_t* after_key, const std::uint8_t* end,
                              std::uint32_t number, int budget) {
    Reader r{after_key, nullptr, {}};
    const std::uint8_t* content_end;
    if (!read_length(r, end, content_end)) return 0;
    std::size_t count = 1;
    skim_level(content_end, end, budget,
               [&](std::uint32_t found, const std::uint8_t*, const std::uint8_t*) {
                   if (found == number) ++count;
               });
    return count;
}

template <class Message>
bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int budget,
                std::vector<Message>& member) {
    if (!expect_wire_type(r, wire_type, kLengthDelimited)) return false;
    return read_nested(r, end, budget, member.emplace_back());
}

// Repeated uint64: single varints and packed runs, in any mix.
bool read_field(Reader& r, const std::uint8_t* end, std::uint32_t wire_type, int,
                std::vector<std::uint64_t>& member) {
    std::uint64_t value;
    if (wire_type == kVarint) {
        if (!read_varint(r, end, value)) return false;
        member.push_back(value);
        return true;
    }
    const std::uint8_t* content_end;
    if (!expect_wire_type(r, wire_type, kLengthDelimited) || !read_length(r, end, content_end)) {
        return false;
    }
    // Every varint of the run ends in a byte below 0x80; the bytes are all there. The list
    // grows at least twofold, so that many short runs in one list stay linear.
    const auto count = static_cast<std::size_t>(
        std::count_if(r.pos, content_end, [](std::uint8_t byte) { return byte < 0x80; }));
    if (member.capacity() - member.size() < count) {
        member.reserve(std::max(member.size() + count, 2 * member.capacity()));
    }
    while (r.pos < content_end) {
        if (!read_varint(r, content_end, value)) return false;
        member.push_back(value);
    }
    return true;
}

// A oneof member: merged into the member already set, otherwise read from the member's
// default value in place of whatever was set.
template <std::size_t Alternative, class Variant>
bool read_alternative(Reader& r, const std::uint8_t* end, int budget, Variant& variant) {
    if (variant.index() != Alternative) variant.template emplace<Alternative>();
    return read_nested(r, end, budget, *std::get_if<Alternative>(&variant));
}

template <class Variant, std::size_t... Index>
constexpr auto alternative_readers(std::index_sequence<Index...>) {
    using AlternativeReader = bool (*)(Reader&, const std::uint8_t*, int, Variant&);
    return std::array<AlternativeReader, sizeof...(Index)>{
        &read_alternative<Index + 1, Variant>...};
}

template <class Member>
constexpr bool kIsMessageList = false;
template <class Message>
constexpr bool kIsMessageList<std::vector<Message>> = !std::is_same_v<Message, std::uint64_t>;

// Names the level and field where reading failed, innermost first.
template <class Message>
void name_failed_field(Reader& r, std::string_view field_name) {
    std::string level(schema::Schema<Message>::name);
    level += '.';
    level += field_name;
    r.path.push_back(std::move(level));
}

template <class Message, class Descriptor>
bool read_described(Reader& r, const std::uint8_t* end, Message& message, const Descriptor& field,
                    std::uint32_t number, std::uint32_t wire_type, int budget) {
    auto& member = message.*Descriptor::member;
    bool ok;
    std::string_view field_name;
    if constexpr (requires { Descriptor::member_count; }) {
        using Variant = typename Descriptor::type;
        static constexpr auto readers =
            alternative_readers<Variant>(std::make_index_sequence<Descriptor::member_count>{});
        const std::uint32_t index = number - field.first_number;
        ok = expect_wire_type(r, wire_type, kLengthDelimited) &&
             readers[index](r, end, budget, member);
        field_name = field.member_names[index];
    } else {
        if constexpr (kIsMessageList<typename Descriptor::type>) {
            if (member.empty() && wire_type == kLengthDelimited) {
                member.reserve(count_occurrences(r.pos, end, number, budget));
            }
        }
        ok = read_field(r, end, wire_type, budget, member);
        field_name = field.name;
    }
    if (!ok) name_failed_field<Message>(r, field_name);
    return ok;
}

enum class Outcome { Unknown, Read, Failed };

// The fields of one level of a `Message`: each known field handed to
// `read_known(field, number, wire_type)`, every other one skipped.
template <class Message, class ReadKnown>
bool read_level(Reader& r, const std::uint8_t* end, int budget, ReadKnown&& read_known) {
    while (r.pos < end) {
        std::uint64_t key;
        if (!read_varint(r, end, key)) return false;
        if (key > 0xffffffffULL) return r.fail("key beyond 32 bits");
        const auto number = static_cast<std::uint32_t>(key >> 3);
        const auto wire_type = static_cast<std::uint32_t>(key & 7);
        if (number == 0) return r.fail("field number 0");
        if (wire_type > kFixed32) return r.fail("wire type 6 or 7");
        const Outcome outcome = std::apply(
            [&](const auto&... field) {
                Outcome result = Outcome::Unknown;
                (void)((field.matches(number) &&
                        (result = read_known(field, number, wire_type) ? Outcome::Read
                                                                       : Outcome::Failed,
                         true)) ||
                       ...);
                return result;
            },
            schema::Schema<Message>::fields);
        if (outcome == Outcome::Failed) return false;
        if (outcome == Outcome::Unknown && !skip_field(r, end, number, wire_type, budget)) {
            r.path.push_back(std::string(schema::Schema<Message>::name) + " field " +
                             std::to_string(number));
            return false;
        }
    }
    return true;
}

template <class Message>
bool read_message(Reader& r, const std::uint8_t* end, Message& message, int budget) {
    return read_level<Message>(
        r, end, budget, [&](const auto& field, std::uint32_t number, std::uint32_t wire_type) {
            return read_described(r, end, message, field, number, wire_type, budget);
        });
}

// The elements of each repeated field on one level, from `pos` (at a key) to `end`.
mir::ProgramMirSink::ElementCounts count_elements(const std::uint8_t* pos, const std::uint8_t* end,
                                                  int budget) {
    mir::ProgramMirSink::ElementCounts counts{};
    skim_level(pos, end, budget,
               [&](std::uint32_t number, const std::uint8_t* begin, const std::uint8_t* finish) {
                   if (number >= counts.size()) return;
                   ++counts[number].all;
                   if (static_cast<std::size_t>(finish - begin) >=
                       mir::ProgramMirSink::kSmallestTypeField) {
                       ++counts[number].room_for_a_type;
                   }
               });
    return counts;
}

// One element of a repeated message field of `Message`, read whole and handed to `hand_over`
// instead of kept in the message.
template <class Message, class Descriptor, class HandOver>
bool read_handed_over(Reader& r, const std::uint8_t* end, const Descriptor& field,
                      std::uint32_t wire_type, int budget, HandOver&& hand_over) {
    typename Descriptor::type::value_type element;
    if (expect_wire_type(r, wire_type, kLengthDelimited) && read_nested(r, end, budget, element)) {
        hand_over(std::move(element));
        return true;
    }
    name_failed_field<Message>(r, field.name);
    return false;
}

// A function of the program, read with the budget one lower than `budget`: its arguments and
// body entries handed to `sink` one by one, then the function with its other fields.
bool read_function(Reader& r, const std::uint8_t* end, int budget, mir::ProgramMirSink& sink) {
    if (budget <= 0) return r.fail("message nested beyond the nesting budget");
    const std::uint8_t* content_end;
    if (!read_length(r, end, content_end)) return false;
    const int inner = budget - 1;
    sink.begin_function(count_elements(r.pos, content_end, inner));
    mir::TavexFunction function;
    const bool ok = read_level<mir::TavexFunction>(
        r, content_end, inner,
        [&](const auto& field, std::uint32_t number, std::uint32_t wire_type) {
            using Member = typename std::remove_cvref_t<decltype(field)>::type;
            if constexpr (std::is_same_v<Member, std::vector<mir::TavexFunctionArg>>) {
                return read_handed_over<mir::TavexFunction>(
                    r, content_end, field, wire_type, inner,
                    [&](mir::TavexFunctionArg arg) { sink.take_argument(std::move(arg)); });
            } else if constexpr (std::is_same_v<Member, std::vector<mir::OperationMapEntry>>) {
                return read_handed_over<mir::TavexFunction>(
                    r, content_end, field, wire_type, inner, [&](mir::OperationMapEntry entry) {
                        sink.take_body_operation(std::move(entry));
                    });
            } else {
                return read_described(r, content_end, function, field, number, wire_type, inner);
            }
        });
    if (ok) sink.take(std::move(function));
    return ok;
}

// One occurrence of a top-level field of `ProgramMir`: its element read whole and handed over.
template <class Descriptor>
bool read_top_level(Reader& r, const std::uint8_t* end, const Descriptor& field,
                    std::uint32_t wire_type, mir::ProgramMirSink& sink) {
    using Member = typename Descriptor::type;
    if constexpr (std::is_same_v<Member, std::map<std::string, std::string>>) {
        schema::SourceFilesEntry entry;
        if (expect_wire_type(r, wire_type, kLengthDelimited) &&
            read_nested(r, end, kTopLevelBudget, entry)) {
            sink.take_source_file(std::move(entry.key), std::move(entry.value));
            return true;
        }
    } else if constexpr (std::is_same_v<Member, std::vector<mir::TavexFunction>>) {
        if (expect_wire_type(r, wire_type, kLengthDelimited) &&
            read_function(r, end, kTopLevelBudget, sink)) {
            return true;
        }
    } else {
        return read_handed_over<mir::ProgramMir>(
            r, end, field, wire_type, kTopLevelBudget,
            [&](typename Member::value_type element) { sink.take(std::move(element)); });
    }
    name_failed_field<mir::ProgramMir>(r, field.name);
    return false;
}

// The top level, every element handed to `sink` instead of kept in a message.
bool read_program(Reader& r, const std::uint8_t* end, mir::ProgramMirSink& sink) {
    return read_level<mir::ProgramMir>(
        r, end, kTopLevelBudget, [&](const auto& field, std::uint32_t, std::uint32_t wire_type) {
            return read_top_level(r, end, field, wire_type, sink);
        });
}

// Appends every element to one message.
class MessageSink final : public mir::ProgramMirSink {
  public:
    explicit MessageSink(mir::ProgramMir& message) : message_(message) {}

    void expect(const ElementCounts& counts) override {
        message_.functions.reserve(counts[1].all);
        message_.parties.reserve(counts[2].all);
        message_.inputs.reserve(counts[3].all);
        message_.literals.reserve(counts[4].all);
        message_.outputs.reserve(counts[5].all);
        message_.operations.reserve(counts[6].all);
        message_.source_refs.reserve(counts[8].all);
    }

    void begin_function(const ElementCounts& counts) override {
        function_ = {};
        function_.args.reserve(counts[2].all);
        function_.operations.reserve(counts[4].all);
    }
    void take_argument(mir::TavexFunctionArg argument) override {
        function_.args.push_back(std::move(argument));
    }
    void take_body_operation(mir::OperationMapEntry operation) override {
        function_.operations.push_back(std::move(operation));
    }
    void take(mir::TavexFunction function) override {
        function.args = std::move(function_.args);
        function.operations = std::move(function_.operations);
        message_.functions.push_back(std::move(function));
    }
    void take(mir::Party party) override { message_.parties.push_back(std::move(party)); }
    void take(mir::Input input) override { message_.inputs.push_back(std::move(input)); }
    void take(mir::Literal literal) override { message_.literals.push_back(std::move(literal)); }
    void take(mir::Output output) override { message_.outputs.push_back(std::move(output)); }
    void take(mir::OperationMapEntry operation) override {
        message_.operations.push_back(std::move(operation));
    }
    // A later entry replaces an earlier one with the same key.
    void take_source_file(std::string name, std::string text) override {
        message_.source_files.insert_or_assign(std::move(name), std::move(text));
    }
    void take(mir::SourceRef source_ref) override {
        message_.source_refs.push_back(std::move(source_ref));
    }

  private:
    mir::ProgramMir& message_;
    mir::TavexFunction function_;  // the lists of the function being read
};

}  // namespace

std::string DecodeError::to_string() const {
    std::string text = description;
    for (std::size_t i = 0; i < path.size(); ++i) {
        text += i == 0 ? " at " : " / ";
        text += path[i];
    }
    return text;
}

namespace zarnel::tavex::mir::v1 {

basic_types::Result<ProgramMir, DecodeError> ProgramMir::decode(
    std::span<const std::uint8_t> bytes) {
    ProgramMir message;
    MessageSink sink(message);
    ZARNEL_TRY_VOID(decode_into(bytes, sink));
    return message;
}

basic_types::Result<void, DecodeError> ProgramMir::decode_into(std::span<const std::uint8_t> bytes,
                                                               ProgramMirSink& sink) {
    sink.expect(count_elements(bytes.data(), bytes.data() + bytes.size(), kTopLevelBudget));
    Reader reader{bytes.data(), nullptr, {}};
    if (!read_program(reader, bytes.data() + bytes.size(), sink)) {
        std::reverse(reader.path.begin(), reader.path.end());
        return basic_types::Err{DecodeError{reader.failure, std::move(reader.path)}};
    }
    return {};
}

}  // namespace zarnel::tavex::mir::v1
}  // namespace mir_proto
