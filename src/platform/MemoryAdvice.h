#pragma once

#include <cstddef>

namespace vorlinde::platform {

// Hints that a large buffer about to be filled front to back should be backed
// by huge pages where the system offers them: one fault per 2 MiB instead of
// one per 4 KiB. Harmless everywhere else; small buffers are left alone.
void AdviseLargeBuffer(void* data, size_t size);

// A large buffer of which only scattered parts will ever be written: small
// pages, so that the parts never touched take no memory.
void AdviseSparseBuffer(void* data, size_t size);

// Faults the pages of a buffer in, writable, without changing its bytes: run
// ahead on a thread of its own, it takes the cost of first touching them off
// the thread that fills them. Does nothing where the system cannot.
void PrefaultForWriting(void* data, size_t size);

} // namespace vorlinde::platform
