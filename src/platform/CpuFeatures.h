#pragma once

namespace vorlinde::platform {

// True when the processor has the packed 16-bit multiply (MMX). Every x86-64
// processor has it; other architectures answer false and use portable loops.
bool HasMmx();

// True when the processor and the system run 256-bit integer vectors (AVX2).
bool HasAvx2();

// True when AVX2 gathers are about as quick as loading their elements one at
// a time: AMD processors from family 19h on. Older ones, and processors whose
// microcode guards the gathers, are quicker with plain loads.
bool HasFastGathers();

} // namespace vorlinde::platform
