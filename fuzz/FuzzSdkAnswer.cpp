// The SDK's readers of what a backend answers: the user and init calls' answer (status 200 with
// the input as body, read as each call reads it, its texts bounded) and the request a failed post
// reports back, read as the failure callback reads it.
#include <string>

#include "FuzzSupport.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/datamodels/OrvoRequest.h"
#include "game/sdk/datamodels/Responses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpOnce();
    engine::HttpResponse answer;
    answer.result = engine::HttpResult::Success;
    answer.status = 200;
    answer.body = std::string(fuzz::Text(data, size));
    using OrvoSDK::OrvoNetwork;
    if (auto user = OrvoNetwork::ReadCallAnswer<OrvoSDK::DataModels::UserResponse>(answer, "user", "ok")) {
        // an accepted answer brings no text longer than a record takes
        if (!OrvoNetwork::OversizedText(*user).empty()) __builtin_trap();
        (void)OrvoSDK::ToJsonText(*user);
    }
    if (auto init = OrvoNetwork::ReadCallAnswer<OrvoSDK::DataModels::InitResponse>(answer, "init", "ok")) {
        if (!OrvoNetwork::OversizedText(*init).empty()) __builtin_trap();
        (void)OrvoSDK::ToJsonText(*init);
    }
    if (std::optional<nlohmann::json> j = engine::json::ParseObject(answer.body)) {
        const auto failed = OrvoSDK::Utilities::ReadReported<OrvoSDK::DataModels::OrvoRequest>(*j, "a failed request");
        (void)OrvoSDK::ToJsonText(failed);
    }
    return 0;
}
