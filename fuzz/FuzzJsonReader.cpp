// The engine's JSON reading: parsing any text, then every getter on every value of the document.
// Nothing but json::ReadError may leave a getter.
#include <string>

#include "FuzzSupport.h"
#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"

namespace {
namespace json = engine::json;

template <class T> void Try(const json::Reader& r) {
    json::TryRead([&] { (void)r.As<T>(); }, [](const json::ReadError& e) { (void)e.what(); });
}

void Walk(const json::Reader& r, int depth) {
    Try<bool>(r);
    Try<int32_t>(r);
    Try<uint32_t>(r);
    Try<int64_t>(r);
    Try<uint64_t>(r);
    Try<float>(r);
    Try<double>(r);
    Try<std::string>(r);
    Try<glm::ivec2>(r);
    json::TryRead([&] { (void)r.As<int32_t>(-3, 12); }, [](const json::ReadError&) {});
    json::TryRead([&] { (void)r.As<double>(0.0001, 1.0); }, [](const json::ReadError&) {});
    (void)json::Describe(r.json());
    if (depth > json::kMaxDepth) __builtin_trap(); // Parse lets nothing this deep through
    if (r.IsObject()) {
        for (const auto& [name, member] : r.Members()) {
            (void)json::MemberPath(r.path(), name);
            Walk(member, depth + 1);
        }
        json::TryRead([&] { (void)r.Get<int32_t>("width", 0, 1, 12); }, [](const json::ReadError&) {});
        json::TryRead([&] { (void)r["missing"]; }, [](const json::ReadError&) {});
    } else if (r.IsArray()) {
        for (const json::Reader& e : r.Elements())
            Walk(e, depth + 1);
        json::TryRead([&] { (void)r.At(r.Size()); }, [](const json::ReadError&) {});
    } else {
        json::TryRead([&] { (void)r.Find("x"); }, [](const json::ReadError&) {});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpOnce();
    const std::string_view text = fuzz::Text(data, size);
    std::string error;
    if (std::optional<nlohmann::json> j = json::TryParse(text, &error)) {
        Walk(json::Reader(*j), 1);
        (void)j->dump(); // nothing parsed is too deep to write out again
    }
    (void)json::ParseObject(text);
    return 0;
}
