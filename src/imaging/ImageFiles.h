#pragma once

#include <string_view>

namespace vorlinde {

enum class ImageFileKind { Unknown, Bitmap, Jpeg };

// The decoder a picture file needs, judged by the text after the path's last
// "." (wherever that dot stands), ignoring case: .bmp, .jpg or .jpeg.
ImageFileKind ImageFileKindOf(std::string_view path);

} // namespace vorlinde
