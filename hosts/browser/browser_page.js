// The host's calls into the page: each goes to Module.page, which page.js sets up.
mergeInto(LibraryManager.library, {
  zoomling_page_sleep__deps: ["$Asyncify"],
  zoomling_page_sleep: function (wait_ms, virtual_ms) {
    return Asyncify.handleSleep(function (wake_up) {
      Module["page"].sleep(wait_ms, virtual_ms, wake_up);
    });
  },
  zoomling_page_show_picture: function (rgba, width, height, first_row, rows) {
    const begin = rgba + first_row * width * 4;
    Module["page"].showPicture(HEAPU8.subarray(begin, begin + rows * width * 4), width, height, first_row, rows);
  },
  zoomling_page_frame_period_ms: function () {
    return Module["page"].framePeriodMs();
  },
  zoomling_page_pad_seen: function () {
    return Module["page"].padSeen() ? 1 : 0;
  },
  zoomling_page_speaker_change: function (time_ms, requested_hz) {
    Module["page"].audio.change(time_ms, requested_hz);
  },
  zoomling_page_tie_clocks: function (wall_ms) {
    Module["page"].audio.tie(wall_ms);
  },
  zoomling_page_toggle_fullscreen: function () {
    Module["page"].toggleFullscreen();
  },
  zoomling_page_show_text: function (utf8) {
    Module["page"].showText(UTF8ToString(utf8));
  },
  zoomling_page_persist_files: function () {
    Module["page"].files.persist();
  },
  zoomling_page_program_ended: function (exit_status) {
    Module["page"].ended(exit_status);
  },
  zoomling_page_shared: function (link, recording_text) {
    Module["page"].shared(UTF8ToString(link), UTF8ToString(recording_text));
  },
  zoomling_page_share_refused: function (reason) {
    Module["page"].tell(`Nothing is shared: ${UTF8ToString(reason)}`);
  },
  zoomling_page_replaying: function (replaying) {
    Module["page"].replaying(replaying !== 0);
  },
  zoomling_page_show_menu: function (rgba, width, height) {
    Module["page"].menu.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  zoomling_page_close_menu: function () {
    Module["page"].menu.close();
  },
  zoomling_page_player_settings__deps: ["$stringToNewUTF8"],
  zoomling_page_player_settings: function () {
    return stringToNewUTF8(Module["page"].player.text());
  },
  zoomling_page_setting_changed: function (name, value) {
    Module["page"].player.changed(UTF8ToString(name), UTF8ToString(value));
  },
  zoomling_page_wake: function () {
    Module["page"].wake();
  },
  zoomling_page_restart: function () {
    Module["page"].restart();
  },
  zoomling_page_sound_cue: function (time_ms, level) {
    Module["page"].cue.show(time_ms, level);
  },
});
