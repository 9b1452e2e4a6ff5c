// Peak memory of measuring a program, for a flood of every repeated field of every message.
//
// The fields come from the wire reader's own schema table (mir-proto/src/message_schema.hpp),
// so a repeated field added to the format is flooded here without a new test. Each flood is
// many of the field's smallest entries (an empty message, a zero) appended inside one instance
// of its message in a program that measures well: the top-level fields at the program's end, a
// function's lists in its one function, and so on. Each is measured in a child process under an
// address-space limit, and the peak of the live bytes that the call allocates (every allocation
// of this executable is counted, fuzz_support/allocation_counter.hpp) must stay within the rule
// of the README's "Limits on outside input":
//
//     peak <= 40 x bytes + allowance
//
// The allowance is the rule's 64 MiB with 2^21 entries per flood; under the sanitizers the
// floods are smaller and so is the allowance, and the counted bytes show the same class.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "../../../mir-proto/src/message_schema.hpp"
#include "../../../mir-proto/tests/wire_writer.hpp"
#include "fuzz_support/allocation_counter.hpp"
#include "program_auditor/request.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS 1
#endif
#endif

namespace {

namespace schema = mir_proto::schema;
using mir_proto::testing::Wire;

constexpr std::size_t kTimesBytes = 40;
#ifdef ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS
constexpr std::size_t kEntries = std::size_t{1} << 14;
constexpr std::size_t kAllowance = std::size_t{1} << 20;
#else
constexpr std::size_t kEntries = std::size_t{1} << 21;
constexpr std::size_t kAllowance = std::size_t{64} << 20;
#endif

// ---- the fields, from the schema table ------------------------------------------------------

// How one entry of a repeated field is written at its smallest.
enum class Entry : std::uint8_t {
    EmptyMessage,  // a key and length 0
    Zero,          // a key and the varint 0
    PackedZero,    // one byte 0 in a single packed run
};

struct RepeatedField {
    std::string message;
    std::string field;
    std::uint32_t number;
    Entry entry;
};

struct MessageFields {
    std::vector<RepeatedField> repeated;
    std::map<std::uint32_t, std::string> nested;  // field number -> message name
};
using Schemas = std::map<std::string, MessageFields, std::less<>>;

template <class T>
concept Message = requires { schema::Schema<T>::name; };

template <class T>
struct Element {};
template <class T>
struct Element<std::vector<T>> {
    using type = T;
};
template <class T>
struct Singular {};
template <class T>
struct Singular<std::optional<T>> {
    using type = T;
};
template <class T>
struct Singular<mir_proto::Boxed<T>> {
    using type = T;
};

template <class M>
void describe(Schemas& schemas);

template <class Nested>
void nest(Schemas& schemas, MessageFields& fields, std::uint32_t number) {
    fields.nested[number] = std::string(schema::Schema<Nested>::name);
    describe<Nested>(schemas);
}

template <class Descriptor>
void describe_field(Schemas& schemas, std::string_view message, MessageFields& fields,
                    const Descriptor& descriptor) {
    using T = typename Descriptor::type;
    if constexpr (requires { descriptor.first_number; }) {
        [&]<std::size_t... K>(std::index_sequence<K...>) {
            (([&] {
                 using Member = std::variant_alternative_t<K + 1, T>;
                 if constexpr (Message<Member>) {
                     nest<Member>(schemas, fields, descriptor.first_number + K);
                 }
             }()),
             ...);
        }(std::make_index_sequence<Descriptor::member_count>());
    } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
        fields.repeated.push_back({std::string(message), std::string(descriptor.name),
                                   descriptor.number, Entry::EmptyMessage});
        nest<schema::SourceFilesEntry>(schemas, fields, descriptor.number);
    } else if constexpr (requires { typename Element<T>::type; }) {
        using E = typename Element<T>::type;
        if constexpr (Message<E>) {
            fields.repeated.push_back({std::string(message), std::string(descriptor.name),
                                       descriptor.number, Entry::EmptyMessage});
            nest<E>(schemas, fields, descriptor.number);
        } else {
            static_assert(std::is_same_v<E, std::uint64_t>, "a repeated field of a new kind");
            for (const Entry entry : {Entry::Zero, Entry::PackedZero}) {
                fields.repeated.push_back(
                    {std::string(message), std::string(descriptor.name), descriptor.number, entry});
            }
        }
    } else if constexpr (requires { typename Singular<T>::type; }) {
        nest<typename Singular<T>::type>(schemas, fields, descriptor.number);
    } else {
        static_assert(std::is_integral_v<T> || std::is_same_v<T, std::string>,
                      "a field of a new kind");
    }
}

template <class M>
void describe(Schemas& schemas) {
    const std::string_view name = schema::Schema<M>::name;
    if (schemas.contains(name)) return;
    MessageFields& fields = schemas[std::string(name)];
    std::apply([&](const auto&... descriptor) {
        (describe_field(schemas, name, fields, descriptor), ...);
    }, schema::Schema<M>::fields);
}

const Schemas& program_schemas() {
    static const Schemas schemas = [] {
        Schemas described;
        describe<mir_proto::zarnel::tavex::mir::v1::ProgramMir>(described);
        return described;
    }();
    return schemas;
}

// ---- a program that measures well, as a tree of fields ---------------------------------------

// One field of a message: a nested message (its fields) or the bytes of a field that is not.
struct Node {
    std::uint32_t number = 0;
    std::vector<Node> fields;
    std::string bytes;  // the whole field, key included, when it is not a message

    void write(Wire& out, const Node* flooded, std::string_view flood) const {
        Wire content;
        for (const Node& field : fields) field.write_into(content, flooded, flood);
        if (this == flooded) content.raw(flood);
        out.message(number, content);
    }
    void write_into(Wire& out, const Node* flooded, std::string_view flood) const {
        if (bytes.empty()) {
            write(out, flooded, flood);
        } else {
            out.raw(bytes);
        }
    }
};

Node message(std::uint32_t number, std::vector<Node> fields = {}) {
    return Node{.number = number, .fields = std::move(fields), .bytes = {}};
}
Node uint(std::uint32_t number, std::uint64_t value) {
    return Node{.number = number, .fields = {}, .bytes = Wire().uint(number, value).str()};
}
Node text(std::uint32_t number, std::string_view value) {
    return Node{.number = number, .fields = {}, .bytes = Wire().text(number, value).str()};
}

// Type members: 1 Integer, 4 SecretInteger, 11 Tuple, 12 Ntuple, 13 Object.
Node type(std::uint32_t number, std::uint32_t member = 4) {
    return message(number, {message(member)});
}
Node pair_type(std::uint32_t number) {
    return message(number, {message(11, {type(1), type(2)})});
}
Node operation(std::uint64_t id, Node ty, Node member) {
    return message(6, {uint(1, id), message(2, {uint(1, id), std::move(ty), std::move(member)})});
}

// out = a + b, pair = (a, b) built by a New, an unused function of one argument, an unused
// literal, and unused random values of an n-tuple and of an object type.
Node program() {
    return message(0, {
        message(1, {uint(1, 100), message(2, {text(1, "x"), type(2)}), text(3, "f"),
                    message(4, {uint(1, 101),
                                message(2, {uint(1, 101), type(2),
                                            message(10, {uint(1, 100), text(2, "x")})})}),
                    uint(5, 101), type(6)}),
        message(2, {text(1, "p")}),
        message(3, {type(1), text(2, "p"), text(3, "a")}),
        message(3, {type(1), text(2, "p"), text(3, "b")}),
        message(4, {text(2, "one"), text(3, "1"), type(4, 1)}),
        operation(1, type(2), message(8, {text(1, "a")})),
        operation(2, type(2), message(8, {text(1, "b")})),
        operation(3, type(2), message(4, {uint(1, 0), uint(2, 1), uint(3, 2)})),
        operation(4, pair_type(2), message(13, {text(1, std::string("\x01\x02", 2))})),
        operation(5, message(2, {message(12, {type(1)})}), message(7)),
        operation(6, message(2, {message(13, {message(1, {text(1, "k"), type(2)})})}), message(7)),
        message(5, {text(1, "out"), uint(2, 3), text(3, "p"), type(4)}),
        message(5, {text(1, "pair"), uint(2, 4), text(3, "p"), pair_type(4)}),
        message(7, {text(1, "main.py"), text(2, "out = a + b\n")}),
        message(8, {text(1, "main.py"), uint(2, 1), uint(4, 11)}),
    });
}

// The first instance of each message in the tree, walked with the schema.
std::map<std::string, const Node*, std::less<>> instances(const Node& root) {
    const Schemas& schemas = program_schemas();
    std::map<std::string, const Node*, std::less<>> found;
    std::vector<std::pair<const Node*, std::string>> pending{{&root, "ProgramMir"}};
    while (!pending.empty()) {
        auto [node, name] = pending.front();
        pending.erase(pending.begin());
        found.try_emplace(name, node);
        const MessageFields& fields = schemas.find(name)->second;
        for (const Node& field : node->fields) {
            const auto nested = fields.nested.find(field.number);
            if (field.bytes.empty() && nested != fields.nested.end()) {
                pending.emplace_back(&field, nested->second);
            }
        }
    }
    return found;
}

std::string program_bytes(const Node& root, const Node* flooded, std::string_view flood) {
    Wire content;
    for (const Node& field : root.fields) field.write_into(content, flooded, flood);
    if (&root == flooded) content.raw(flood);
    return content.str();
}

std::string flood_of(const RepeatedField& field, std::size_t entries) {
    switch (field.entry) {
        case Entry::EmptyMessage:
        case Entry::Zero: {
            const std::string entry = field.entry == Entry::Zero
                                          ? Wire().uint(field.number, 0).str()
                                          : Wire().text(field.number, "").str();
            std::string out;
            out.reserve(entry.size() * entries);
            for (std::size_t i = 0; i < entries; ++i) out += entry;
            return out;
        }
        case Entry::PackedZero:
            return Wire().text(field.number, std::string(entries, '\0')).str();
    }
    return {};
}

// ---- measuring in a child --------------------------------------------------------------------

struct Measured {
    bool answered = false;  // the child reported before it ended
    bool ok = false;        // the program measured
    std::uint64_t peak_live_bytes = 0;
};

// Room for what the process holds already and twice the bound: a flood past it fails in the
// child instead of taking the machine. The sanitizers reserve terabytes of address space for
// themselves, so under them the child has no limit and the counted bytes alone tell.
void limit_address_space([[maybe_unused]] std::uint64_t bound) {
#ifndef ZARNEL_ADDRESS_SPACE_IS_THE_SANITIZERS
    std::ifstream status("/proc/self/status");
    std::string line;
    std::uint64_t in_use = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) in_use = std::stoull(line.substr(7)) << 10;
    }
    const rlimit address_space{in_use + 2 * bound, in_use + 2 * bound};
    setrlimit(RLIMIT_AS, &address_space);
#endif
}

Measured measure_in_child(const std::string& bytes, std::uint64_t bound) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        limit_address_space(bound);
        Measured measured{.answered = true};
        try {
            const fuzz_support::AllocationCounter counter;
            measured.ok = program_auditor::ProgramAuditorRequest::from_raw_mir(
                              std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size()))
                              .has_value();
            measured.peak_live_bytes = counter.count().peak_live_bytes;
        } catch (const std::bad_alloc&) {
            measured.peak_live_bytes = bound + 1;
        }
        const ssize_t written = write(channel[1], &measured, sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(channel[1]);
    Measured measured;
    if (child > 0) {
        if (read(channel[0], &measured, sizeof measured) != static_cast<ssize_t>(sizeof measured)) {
            measured = {};
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(channel[0]);
    return measured;
}

std::vector<RepeatedField> every_repeated_field() {
    std::vector<RepeatedField> all;
    for (const auto& [name, fields] : program_schemas()) {
        all.insert(all.end(), fields.repeated.begin(), fields.repeated.end());
    }
    return all;
}

std::string field_name(const RepeatedField& field) {
    std::string name = field.message + "_" + field.field;
    if (field.entry == Entry::PackedZero) name += "_packed";
    return name;
}

void PrintTo(const RepeatedField& field, std::ostream* out) {
    *out << field_name(field);
}

class RepeatedFieldMemory : public testing::TestWithParam<RepeatedField> {};

TEST(RepeatedFieldMemoryProgram, TheProgramMeasuresAndHoldsEveryMessageThatHasAList) {
    const Node root = program();
    const auto found = instances(root);
    for (const auto& [name, fields] : program_schemas()) {
        if (!fields.repeated.empty()) {
            EXPECT_TRUE(found.contains(name)) << name;
        }
    }
    const Measured measured = measure_in_child(program_bytes(root, nullptr, {}), kAllowance);
    EXPECT_TRUE(measured.answered && measured.ok);
}

TEST_P(RepeatedFieldMemory, PeakStaysWithinTheRule) {
    const RepeatedField& field = GetParam();
    const Node root = program();
    const auto found = instances(root);
    const auto instance = found.find(field.message);
    ASSERT_NE(instance, found.end()) << "no " << field.message << " in the program";
    const std::string bytes =
        program_bytes(root, instance->second, flood_of(field, kEntries));
    const std::uint64_t bound = kTimesBytes * bytes.size() + kAllowance;
    const Measured measured = measure_in_child(bytes, bound);
    ASSERT_TRUE(measured.answered) << "the child ended without an answer";
    const double times =
        static_cast<double>(measured.peak_live_bytes) / static_cast<double>(bytes.size());
    EXPECT_LE(measured.peak_live_bytes, bound) << times << " times the bytes";
    std::printf("%s: %zu bytes, peak %llu bytes (%.1f times), %s\n", field_name(field).c_str(),
                bytes.size(), static_cast<unsigned long long>(measured.peak_live_bytes), times,
                measured.ok ? "measured" : "refused");
    RecordProperty("bytes", std::to_string(bytes.size()));
    RecordProperty("peak_live_bytes", std::to_string(measured.peak_live_bytes));
    RecordProperty("measured", measured.ok ? "yes" : "refused");
}

INSTANTIATE_TEST_SUITE_P(EveryRepeatedField, RepeatedFieldMemory,
                         testing::ValuesIn(every_repeated_field()),
                         [](const testing::TestParamInfo<RepeatedField>& info) {
                             return field_name(info.param);
                         });

}  // namespace
