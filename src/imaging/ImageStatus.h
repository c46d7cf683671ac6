#pragma once

namespace vorlinde {

// Status numbers of every imaging operation.
enum ImageStatus : int {
    kImageOk = 0,
    kImageFailed = 1,
    kImageUnsupported = 2,
    kImageBadArgument = 3,
    kImageOutOfMemory = 4,
    kImageBadDepth = 5,
};

} // namespace vorlinde
