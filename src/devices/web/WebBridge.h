#pragma once
// The page's side of the web device (library_ringboard.js): what C++ asks of the browser.
#include <cstdint>

extern "C" {
/// The browser's storage (localStorage): the text under a name (malloc'd, the caller frees it), or
/// null; a write replaces the whole text at once, 0 when the browser refuses it (full, blocked).
char* rb_storage_get(const char* name);
int rb_storage_set(const char* name, const char* text);
/// Writes the data directory's files to IndexedDB (one transaction per sync).
void rb_fs_sync();
/// A POST through fetch; the answer comes back through rb_http_done. `headers` is a JSON list of
/// {"name", "value"} or {"name", "hmacKeyHex", "hmacDataHex"} (a signature Web Crypto computes).
void rb_http_send(int id, const char* url, const char* body, int bodyLength, const char* headers, double connectMs,
                  double totalMs, int maxAnswerBytes);
/// Web Audio: plays a clip (its samples are read only the first time its key is seen).
void rb_audio_play(double sourceId, const char* clipKey, const float* samples, int count, int rate, float volume,
                   float pitch, int loop);
void rb_audio_stop(double sourceId);
/// Starts (or resumes) Web Audio; browsers allow it only inside a touch, click or key handler.
void rb_audio_start();
void rb_audio_volume(double sourceId, float volume);
/// navigator.vibrate with a pattern of up to three numbers (milliseconds on, off, on).
void rb_vibrate(int on1, int off1, int on2);
void rb_open_url(const char* url);
/// navigator.language, navigator.onLine, the user agent and the zone offset east of UTC in minutes.
char* rb_language();
int rb_online();
char* rb_user_agent();
int rb_utc_offset_minutes();
/// The text of the site's config.json (malloc'd), empty when it has none.
char* rb_page_config();
/// The page address's query ("?bench=busy"), malloc'd.
char* rb_page_query();
/// Tells the page that the first frame is drawn, or why the game cannot start.
void rb_page_first_frame();
void rb_page_failed(const char* why);
}
