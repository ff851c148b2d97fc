/*
 * Keeps the list of page origins a browser may call from, and reads the files of a web page from
 * one folder. An origin's form is checked when it is added; later questions compare whole strings.
 * The folder is resolved to its canonical path once, and each read builds a path below it segment
 * by segment, resolves that too, and gives content and type only if the result still lies under
 * the folder. Until a folder is set, reads give nothing.
 */
#include "ServerWeb.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ringboard::backend {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- CORS

std::string CorsPolicy::Add(std::string_view origin) {
    std::string_view rest = origin;
    if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else
        return "an origin starts with http:// or https:// (for example http://127.0.0.1:8080), not '" +
               std::string(origin) + "'";
    if (rest.empty()) return "the origin '" + std::string(origin) + "' has no host";
    // A browser's Origin header is scheme, host and port only: anything more never matches.
    for (char c : rest)
        if (c == '/' || c == '?' || c == '#' || c == '*' || c == ' ' || std::isupper(static_cast<unsigned char>(c)))
            return "an origin is scheme://host[:port] in lower case without a path, as a browser sends it, "
                   "not '" +
                   std::string(origin) + "'";
    // An origin already held is not added twice, yet the answer is the same empty string as for a
    // new one.
    if (!Allows(origin)) origins_.emplace_back(origin);
    return {};
}

bool CorsPolicy::Allows(std::string_view origin) const {
    // The match is exact, port included: an origin added with :8080 does not admit the same host
    // on another port.
    return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

// ---------------------------------------------------------------- static files

bool WebFiles::Open(const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = "--web: " + dir.string() + " is not a folder";
        return false;
    }
    // Set only after both checks, so a failed call leaves an earlier folder in use.
    root_ = std::move(root);
    return true;
}

std::string_view WebFiles::TypeOf(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".css", "text/css; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
    };
    for (const auto& [e, type] : kTypes)
        if (ext == e) return type;
    return "application/octet-stream";
}

std::optional<WebFiles::File> WebFiles::Read(std::string_view relative) const {
    if (root_.empty()) return std::nullopt;
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos)
        return std::nullopt;
    std::string path(relative);
    if (path.empty() || path.back() == '/') path += "index.html";
    fs::path inside;
    std::istringstream segments(path);
    for (std::string segment; std::getline(segments, segment, '/');) {
        // Skipping empty segments makes "a//b" read a/b, and keeps a leading slash from making the
        // path absolute, which would replace root_ in the join below.
        if (segment.empty()) continue;
        if (segment == "." || segment == "..") return std::nullopt;
        inside /= segment;
    }
    std::error_code ec;
    fs::path file = fs::canonical(root_ / inside, ec);
    if (ec) return std::nullopt;
    // The index file may itself be a link, so it is resolved again before the check below.
    if (fs::is_directory(file, ec)) file = fs::canonical(file / "index.html", ec);
    if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
    // the resolved file, links followed, must still lie below the folder
    auto [r, f] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    // The comparison goes by path components: with root /srv/web, /srv/web/a.js uses up the root
    // and passes, while /srv/web2/a.js differs at web2 and is refused, although its characters
    // begin alike.
    if (r != root_.end()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    File out;
    out.content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    out.type = TypeOf(file);
    return out;
}

} // namespace ringboard::backend
