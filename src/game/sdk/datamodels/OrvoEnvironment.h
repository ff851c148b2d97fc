#pragma once
#include <string>

namespace OrvoSDK {

enum class OrvoEnvironment { Production = 0, Development = 1 };

/// The name written into every record: "production" or "development".
inline std::string ToLowerName(OrvoEnvironment e) {
    return e == OrvoEnvironment::Production ? "production" : "development";
}

namespace DataModels {
/// The environment a new record is stamped with; the SDK sets it from its component
/// (OrvoBase::Environment names the same variable). Readers of bodies, such as the local
/// backend, leave it alone: the body's own "environment" replaces it.
inline OrvoEnvironment recordEnvironment = OrvoEnvironment::Development;
} // namespace DataModels

} // namespace OrvoSDK
