#pragma once
// The out-of-room second chance, switched from the backend: when the last free cell fills, the
// level offers what can still save it (a hammer held, bought or paid by a rewarded video) before
// it fails. Off, a full board fails the level at once. Default text:
// content/remote/SecondChanceRemote.json.
#include <memory>

#include "game/analytics/RemoteInfoSO.h"

namespace Main::Remotes::SecondChanceRemotes {

struct SecondChanceRemote : CV::Velk::RemoteInfo {
    /// The offer is made when a full board would end the level.
    bool OfferWhenOutOfRoom = true;

    /// A value that is not a boolean is reported and takes the fallback's.
    void ReadChecked(const engine::json::Reader& r, const SecondChanceRemote& fallback,
                     const CV::Velk::FieldReport& report);
    void ReadJson(const nlohmann::json& j);
    void WriteJson(engine::json::RecordWriter& w) const;
    bool operator==(const SecondChanceRemote&) const = default;
};

class SecondChanceRemoteSo : public CV::Velk::RemoteInfoSO<SecondChanceRemote> {
public:
    static constexpr const char* kRemoteKey = "second_chance_remote";
    static constexpr const char* kJsonFile = "remote/SecondChanceRemote";

    SecondChanceRemoteSo(std::string remoteKey_ = kRemoteKey, std::string jsonFile_ = kJsonFile)
        : RemoteInfoSO(std::move(remoteKey_), std::move(jsonFile_)) {}

    /// The game's asset (one per process).
    static const std::shared_ptr<SecondChanceRemoteSo>& Asset();
    /// The offer is on in the record in effect.
    static bool OfferWhenOutOfRoom() { return Asset()->RemoteInfo().OfferWhenOutOfRoom; }
};

} // namespace Main::Remotes::SecondChanceRemotes
