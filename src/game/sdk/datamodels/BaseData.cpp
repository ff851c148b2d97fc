#include "game/sdk/datamodels/BaseData.h"

#include "game/sdk/datamodels/RecordRead.h"

#include <cmath>

namespace OrvoSDK::DataModels {
using engine::json::RecordWriter;

// Takes a fraction from 0 to 1 and cuts off the decimals: 0.5 gives 50, and 0.999 gives 99, not
// 100.
int32_t BatteryPercent(float level) { return static_cast<int32_t>(level * 100.f); }

// The environment is fixed when the record is made; a later change of recordEnvironment doesn't
// reach existing records.
BaseData::BaseData() : environment(ToLowerName(recordEnvironment)) {}

// The identity comes from two answers: test group, tag and debug flag from the init answer,
// country and user id from the user answer. The other fields are left as they were.
void BaseData::SetResponseData(const InitResponse& responseData, const UserResponse& userResponse) {
    ab_test_id = responseData.ab_test_id;
    user_tag = responseData.user_tag;
    is_debug = responseData.is_debug;
    country_code = userResponse.country_code;
    user_id = userResponse.user_id;
}

// Replaces only the user id, for when there is no init answer to go with it; the country code in
// the same answer is not taken over.
void BaseData::SetUserData(const UserResponse& userResponse) { user_id = userResponse.user_id; }


// ---------------------------------------------------------------- sessions

double SessionData::DurationOf(int64_t milliseconds) {
    // single precision as the platform computes it, then one decimal with ties to even
    float seconds = static_cast<float>(milliseconds) * 0.001f;
    // Widening to double before the multiplication keeps the product exact, so a value that lies
    // halfway between two tenths is still seen as a tie.
    double tenths = static_cast<double>(seconds) * 10.0;
    // For 1250 ms, seconds is 1.25 and tenths is 12.5; the tie goes to the even 12 and the result
    // is 1.2. Plain rounding away from zero would give 1.3. Code that changes the rounding mode of
    // the thread would change this too.
    double rounded = std::nearbyint(tenths); // the default rounding mode: to nearest, ties to even
    return rounded / 10.0;
}

// start_time must be set before this call, because the duration is worked out here once. Changing
// either time later doesn't update it.
void SessionData::AssignEndTimeAndDuration(int64_t endTime) {
    end_time = endTime;
    duration = DurationOf(end_time - start_time);
}


// ---------------------------------------------------------------- init and open


// ---------------------------------------------------------------- play records
// A record made here reads nothing stored: the level of a fresh record is the first one, and the
// SDK's Create… factories fill in the stored player level (RecordFilling.cpp).

ProgressionData::ProgressionData() : level(kFirstPlayerLevel) {}

EventData::EventData() : level(kFirstPlayerLevel) {}

RevenueData::RevenueData() : level(kFirstPlayerLevel) {}

TransactionData::TransactionData() : level(kFirstPlayerLevel) {}

template <class T> MonitoringData<T>::MonitoringData() : level(kFirstPlayerLevel) {}
template class MonitoringData<std::string>;


} // namespace OrvoSDK::DataModels
