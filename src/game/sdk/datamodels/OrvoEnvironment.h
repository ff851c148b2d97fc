#pragma once
#include <string>

namespace OrvoSDK {

enum class OrvoEnvironment { Production = 0, Development = 1 };

/// The name written into every record: "production" or "development".
inline std::string ToLowerName(OrvoEnvironment e) {
    return e == OrvoEnvironment::Production ? "production" : "development";
}

} // namespace OrvoSDK
