#pragma once
// The SDK's logger: ordinary lines only while an SDK component exists with its log mode on;
// warnings always, at error level.
#include <string_view>

#include "game/sdk/datamodels/BaseData.h"
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

class OrvoLogger {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void PrintInitResponse(const DataModels::InitResponse& res);
    static void PrintUserResponse(const DataModels::UserResponse& res);
    static void PrintProgressionData(const DataModels::ProgressionData& progressionData);
    static void PrintInitRequest(const DataModels::InitData& init);
};

} // namespace OrvoSDK
