/*
 * Turns a status name into an IDFAStatus by exact, case-sensitive comparison; any other text, such
 * as "denied" or an empty one, gives NotDetermined.
 */
#pragma once
#include <string_view>

namespace OrvoSDK {

enum class IDFAStatus { Authorized = 0, Denied = 1, Restricted = 2, NotDetermined = 3 };

class IDFAUtilities {
public:
    static IDFAStatus GetType(std::string_view status) {
        if (status == "Authorized") return IDFAStatus::Authorized;
        if (status == "Denied") return IDFAStatus::Denied;
        if (status == "Restricted") return IDFAStatus::Restricted;
        return IDFAStatus::NotDetermined;
    }
};

} // namespace OrvoSDK
