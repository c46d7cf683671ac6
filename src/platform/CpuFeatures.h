#pragma once

namespace vorlinde::platform {

// True when the processor has the packed 16-bit multiply (MMX). Every x86-64
// processor has it; other architectures answer false and use portable loops.
bool HasMmx();

} // namespace vorlinde::platform
