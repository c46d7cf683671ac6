#pragma once

#include <string>

namespace vorlinde {

// Base of scenes, hotspots and the tour: an object with a name.
class CNamedObject {
public:
    CNamedObject() = default;
    virtual ~CNamedObject() = default;

    std::string name = "noname";
};

} // namespace vorlinde
