#pragma once
// What the host asks of the page (browser_page.js, which hands each call to page.js).

#include <cstdint>

extern "C" {
// Lets the browser run for wait_ms (a short wait yields once, without a timer's clamp); the game
// is at virtual time virtual_ms. Returns how long the page held the game still beyond the wait
// (it was hidden), in ms.
double zoomling_page_sleep(double wait_ms, double virtual_ms);
// A changed run of the picture, width * height RGBA pixels, to show now: its rows first_row to
// first_row + rows - 1 changed.
void zoomling_page_show_picture(const std::uint8_t* rgba, int width, int height, int first_row, int rows);
// The time between animation frames as the page measures it.
double zoomling_page_frame_period_ms();
// Nonzero once the browser has told of a game pad: until then the Gamepad API is left alone.
int zoomling_page_pad_seen();
// The speaker changes at virtual time time_ms; requested_hz 0 stops it.
void zoomling_page_speaker_change(double time_ms, int requested_hz);
// Virtual time 0 happens at the page's clock time wall_ms (performance.now()).
void zoomling_page_tie_clocks(double wall_ms);
void zoomling_page_toggle_fullscreen();
// The text screen's characters, UTF-8, for screen readers; empty on a graphics screen.
void zoomling_page_show_text(const char* utf8);
// Writes the game's folder through to the browser's storage.
void zoomling_page_persist_files();
void zoomling_page_program_ended(int exit_status);
// The session so far, shared: its replay link ("#r=..."; the page puts its own address before
// it) and its recording as a script's text.
void zoomling_page_shared(const char* link, const char* recording_text);
// The session cannot be shared, for this reason.
void zoomling_page_share_refused(const char* reason);
// A shared recording plays (1) or the player has the keys (0: taken over, or none was played).
void zoomling_page_replaying(int replaying);

// The settings menu's picture, width * height RGBA pixels, over the game's (which stays as it
// was); shown until zoomling_page_close_menu.
void zoomling_page_show_menu(const std::uint8_t* rgba, int width, int height);
void zoomling_page_close_menu();
// The player's settings as the page keeps them, one a line ("volume 40", "fullscreen 0",
// "sound_cues 0", "adapter vga": for the next start), then the key map's lines; the caller frees it.
char* zoomling_page_player_settings();
// The player changed a setting (a name of zoomling_page_player_settings, "machine" or "key_map"):
// the page keeps it and does its part (the volume, fullscreen, the sound cue).
void zoomling_page_setting_changed(const char* name, const char* value);
// Ends the game's present wait at once (the player asked for the menu).
void zoomling_page_wake();
// The program ends to start afresh at once, with the settings kept.
void zoomling_page_restart();
// The sound cue's bar at virtual time time_ms: its height, 0 (silent) to 1.
void zoomling_page_sound_cue(double time_ms, double level);
}
