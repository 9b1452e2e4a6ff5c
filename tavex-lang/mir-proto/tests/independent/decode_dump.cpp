// Decodes each file named on the command line as a program message and prints its diagnostic
// text on one line, or "decode failed: " and the reason. Used by encode_programs.py.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "mir_proto/debug_text.hpp"
#include "mir_proto/program.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        auto decoded = mir_proto::zarnel::tavex::mir::v1::ProgramMir::decode(bytes);
        const std::string line = decoded ? mir_proto::debug_string(*decoded)
                                         : "decode failed: " + decoded.error().to_string();
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
