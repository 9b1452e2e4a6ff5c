#pragma once

// `Program<P>`: what a compilation yields, the program's contract and its protocols model.

#include "jit_compiler/protocols_model.hpp"
#include "tavex_compiler_backend/program_contract.hpp"

namespace jit_compiler {

template <models::protocols::Protocol P>
struct Program {
    // The program's parties, inputs and outputs with their owners, as derived from it.
    tavex_compiler_backend::ProgramContract contract;
    // The protocols by address, the memory schemes, the literals and the read counts.
    models::protocols::ProtocolsModel<P> model;
};

}  // namespace jit_compiler
