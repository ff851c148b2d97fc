#pragma once
// Free-form parameters of an event: four insertion-ordered maps by value type. AddObject calls chain.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OrvoSDK::DataModels {

class CustomData {
public:
    /// 32-bit integers, booleans, characters and texts, as their text form.
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::pair<std::string, int64_t>> fieldsLong;
    std::vector<std::pair<std::string, double>> fieldsDouble;
    std::vector<std::pair<std::string, float>> fieldsFloat;

    CustomData& AddObject(const std::string& key, int32_t value);
    CustomData& AddObject(const std::string& key, bool value);
    CustomData& AddObject(const std::string& key, char value);
    CustomData& AddObject(const std::string& key, std::string value);
    CustomData& AddObject(const std::string& key, const char* value) { return AddObject(key, std::string(value)); }
    CustomData& AddObject(const std::string& key, int64_t value);
    CustomData& AddObject(const std::string& key, double value);
    CustomData& AddObject(const std::string& key, float value);
};

} // namespace OrvoSDK::DataModels
