// The SDK's request file as a start reads it: a file that reads whole gives its list (fields of
// the wrong kind keep their defaults), one that does not gives every request that still reads.
// Whatever comes back writes again and reads back the same.
#include <string>

#include "FuzzSupport.h"
#include "engine/io/JsonRecord.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/datamodels/RecordRead.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpOnce();
    const std::string_view text = fuzz::Text(data, size);
    using OrvoSDK::RequestQueueSystem;
    std::vector<OrvoSDK::DataModels::OrvoRequest> list;
    if (std::optional<nlohmann::json> j = engine::json::ParseObject(text)) {
        OrvoSDK::QueueData read;
        OrvoSDK::DataModels::RefusedFields refused([](const engine::json::ReadError&) {});
        read.ReadJson(*j);
        list = std::move(read.queue);
    } else {
        list = RequestQueueSystem::SalvageRequests(text);
        for (const auto& r : list)
            if (r.data.empty()) __builtin_trap(); // a salvaged request always has a body
    }
    OrvoSDK::QueueData written;
    written.queue = list;
    const std::string again = OrvoSDK::ToJsonText(written);
    std::optional<nlohmann::json> back = engine::json::ParseObject(again);
    if (!back) __builtin_trap();
    OrvoSDK::QueueData reread;
    reread.ReadJson(*back);
    if (reread.queue.size() != list.size()) __builtin_trap();
    for (size_t i = 0; i < list.size(); ++i)
        if (reread.queue[i].data != list[i].data || reread.queue[i].lastTryTS != list[i].lastTryTS)
            __builtin_trap();
    return 0;
}
