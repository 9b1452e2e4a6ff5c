#pragma once

#include <secp256k1.h>

namespace ecdsa_keypair {

// The one libsecp256k1 context of the process: created and randomised on first use, then
// only read, so every thread may use it without locking.
const secp256k1_context* curve_context();

}  // namespace ecdsa_keypair
