#pragma once

#include <string_view>

namespace vorlinde {

// The static files of an exported web tour, built into the program from
// src/tour/web: "index.html" (the page template), "vorlinde.js" (the viewer
// script, its parts joined in order) and "vorlinde.css". Empty for any other
// name.
std::string_view WebAsset(std::string_view name);

} // namespace vorlinde
