/*
 * Formats the SDK's diagnostic lines and passes them to the engine's log; the Print helpers
 * flatten an answer or a record into one line and go through Log, so they fall silent under the
 * same condition.
 */
#include "game/sdk/OrvoLogger.h"

#include <fmt/format.h>

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "game/sdk/SdkState.h"

namespace OrvoSDK {

void OrvoLogger::Log(std::string_view text) {
    const OrvoState& sdk = Sdk().orvo;
    // A line logged before the host component exists is dropped, not kept for later.
    if (sdk.host && sdk.logMode) engine::Log::Info(text);
}

void OrvoLogger::LogWarning(std::string_view text) { engine::Log::Error(text); }

void OrvoLogger::PrintInitResponse(const DataModels::InitResponse& res) {
    // The text is built before Log checks its condition, so formatting costs the same with log
    // mode off.
    Log(fmt::format("Printed Response Data :{} {} {}", res.ab_test_id, engine::FormatBool(res.update_ab), res.user_tag));
}

void OrvoLogger::PrintUserResponse(const DataModels::UserResponse& res) {
    Log(fmt::format("Printed Response Data :{} {} {} {}", ToJsonText(res.compliance_content), res.country_code,
                    res.user_id, engine::FormatBool(res.is_first_open)));
}

void OrvoLogger::PrintProgressionData(const DataModels::ProgressionData& p) {
    Log(fmt::format("Printed Progression Data :{} : {}", p.type, p.level));
}

void OrvoLogger::PrintInitRequest(const DataModels::InitData& init) {
    Log(fmt::format("Printed Init Data : {} {} {} {} {} {}", init.ab_test_id, init.api, init.app_version,
                    init.country_code, init.session_id, init.session_num));
}

} // namespace OrvoSDK
