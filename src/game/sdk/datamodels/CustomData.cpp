/*
 * Each AddObject overload appends a key and value to one of four lists, chosen by the value's C++
 * type, and returns the same object. Keys are not compared, so adding one twice leaves two
 * entries.
 */
#include "game/sdk/datamodels/CustomData.h"

namespace OrvoSDK::DataModels {

CustomData& CustomData::AddObject(const std::string& key, int32_t value) {
    fields.emplace_back(key, std::to_string(value));
    return *this;
}
// Gives "True" or "False" with a capital, the spelling ReadRemoteConfigList also uses for
// booleans.
CustomData& CustomData::AddObject(const std::string& key, bool value) {
    fields.emplace_back(key, value ? "True" : "False");
    return *this;
}
CustomData& CustomData::AddObject(const std::string& key, char value) {
    // Builds a one-character text: 'A' is stored as "A", where std::to_string would give "65".
    fields.emplace_back(key, std::string(1, value));
    return *this;
}
CustomData& CustomData::AddObject(const std::string& key, std::string value) {
    fields.emplace_back(key, std::move(value));
    return *this;
}
CustomData& CustomData::AddObject(const std::string& key, int64_t value) {
    fieldsLong.emplace_back(key, value);
    return *this;
}
CustomData& CustomData::AddObject(const std::string& key, double value) {
    fieldsDouble.emplace_back(key, value);
    return *this;
}
CustomData& CustomData::AddObject(const std::string& key, float value) {
    fieldsFloat.emplace_back(key, value);
    return *this;
}

} // namespace OrvoSDK::DataModels
