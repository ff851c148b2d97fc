// The stored init answer: the fallback configuration of a run that cannot reach the backend.
#include <memory>
#include <optional>

#include "engine/base/Log.h"
#include "game/sdk/OrvoBase.h"
#include "game/sdk/OrvoLogger.h"
#include "game/sdk/OrvoNetwork.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/Utilities.h"
#include "game/sdk/datamodels/Responses.h"

namespace OrvoSDK {

namespace {
std::optional<DataModels::InitResponse>& Container() { return Sdk().remote.container; }
} // namespace

void RemoteConfigs::TryGetLocalRemoteContainer() {
    try {
        // Without a file the container keeps what it held; nothing is reset.
        if (!Utilities::IsFileExists(OrvoBase::ORVO_REMOTE_DATA_STR)) return;
        std::optional<DataModels::InitResponse> read;
        Utilities::TryJsonConvertByFileName(OrvoBase::ORVO_REMOTE_DATA_STR, read);
        // its texts go into the init call's record: one longer than an answer may bring is not used
        if (read && !OrvoNetwork::OversizedText(*read).empty()) {
            engine::Log::Warning("(Orvo) the stored file " + std::string(OrvoBase::ORVO_REMOTE_DATA_STR) +
                                 " is not used: its " + OrvoNetwork::OversizedText(*read) + " is longer than the " +
                                 std::to_string(OrvoNetwork::kMaxCopiedTextBytes) + " bytes a record takes");
            // Emptying read here means the assignment below also clears the container, so an
            // oversized answer is treated like one that could not be read.
            read.reset();
        }
        Container() = std::move(read);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("(Orvo) stored remote data: ") + e.what());
    }
}

// Only the file is written. RemoteContainer keeps giving the answer read earlier until the file is
// read again or the container is cleared.
void RemoteConfigs::TrySetLocalRemoteContainer(const DataModels::InitResponse& resp) {
    Utilities::SaveToFile(OrvoBase::ORVO_REMOTE_DATA_STR, ToJsonText(resp));
}

void RemoteConfigs::SetRemoteConfigs(const DataModels::InitResponse& resp) {
    OrvoLogger::Log("(Orvo RCDATA str) " + ToJsonText(resp));
    RemoteState& remote = Sdk().remote;
    // The list is replaced before the callback runs, so a listener that looks up settings already
    // gets the new values.
    remote.remoteConfigData = resp.configs;
    if (remote.onRemoteConfigLoaded) remote.onRemoteConfigLoaded();
}

void RemoteConfigs::SetRemoteConfigsFromLocal() {
    RemoteState& remote = Sdk().remote;
    // With no stored answer the list in effect stays, and listeners are still called, so they can
    // go on with that list or their defaults.
    if (remote.container) remote.remoteConfigData = remote.container->configs;
    if (remote.onRemoteConfigLoaded) remote.onRemoteConfigLoaded();
}

// The pointer leads into the container and must not be used after ClearRemoteContainer or another
// read of the file.
const DataModels::InitResponse* RemoteConfigs::RemoteContainer() { return Container() ? &*Container() : nullptr; }
void RemoteConfigs::ClearRemoteContainer() { Container().reset(); }

} // namespace OrvoSDK
