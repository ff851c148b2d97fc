#pragma once
// What the backend serves to a browser: the CORS answers for the page origins it is told to allow,
// and the files of a built web page (mounted under /web/).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ringboard::backend {

/// The origins whose pages may call the backend. None by default: a browser then lets no page of
/// another origin read an answer.
class CorsPolicy {
public:
    /// The headers a page's request may carry: the SDK's own.
    static constexpr std::string_view kAllowedHeaders = "Content-Type, x-authorization, x-app-id";
    static constexpr std::string_view kAllowedMethods = "GET, POST, OPTIONS";
    /// How long a browser may keep a preflight's answer, in seconds.
    static constexpr int kMaxAgeSeconds = 600;

    /// Adds an origin as a browser writes it, "scheme://host[:port]" (http or https, no path);
    /// why not, empty when added.
    std::string Add(std::string_view origin);
    bool Allows(std::string_view origin) const;
    bool empty() const { return origins_.empty(); }
    const std::vector<std::string>& origins() const { return origins_; }

private:
    std::vector<std::string> origins_;
};

/// The files of a built web page, read from one folder; nothing outside it is ever served.
class WebFiles {
public:
    /// Takes the folder; false and why when it is not one.
    bool Open(const std::filesystem::path& dir, std::string& error);
    bool IsOpen() const { return !root_.empty(); }
    const std::filesystem::path& root() const { return root_; }

    struct File {
        std::string content;
        std::string_view type;
    };
    /// The file at `relative` (the decoded URL path below the mount point; a folder gives its
    /// index.html). Nothing when it is not a regular file inside the folder: a missing file, a
    /// "." or ".." segment, a backslash or NUL, or a link that leads outside.
    std::optional<File> Read(std::string_view relative) const;

    /// The MIME type of a file by its extension; application/octet-stream when unknown.
    static std::string_view TypeOf(const std::filesystem::path& file);

private:
    std::filesystem::path root_; // canonical
};

} // namespace ringboard::backend
