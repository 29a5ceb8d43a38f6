#pragma once
// What the settings page may store. The page is open to every local user (a
// loopback peer), so what decides who gets in or what runs is never changed
// there, and a value that reaches a command line, a playlist or a path is
// checked against a short allow-list before it is saved; the settings file
// itself may still say anything. Changed in Quillstream.xml only (the page
// shows them): every key of Security (AuthIP, RelayHost, ServerName: who
// gets in, what the relay may reach), VLC/Path (the program run) and
// Settings/ConfirmShutdown (whether the box may shut the PC down without
// asking). Checked:
//   VLC/Options    stream-output options only (VLC's command line)
//   VLC/VideoFlags, AudioFlags, ImageFlags
//                  option lines VLC gets, by the list of its options
//                  (playback/vlc_option_list.h)
//   VLC/VideoBitrate, AudioBitrate, ImageBitrate, ImageWidth, ImageHeight
//                  whole numbers, as the list of VLC's options bounds the
//                  bit rate and size options they become
//                  (playback/vlc_option_settings.h)
//   VLC/HttpPassword
//                  never from the page: the program makes it
//   Appearance/Skin
//                  a folder of skins/ (the templates and files pages read)
#include <string>

namespace qs {

// Why the value may not be saved from the page (said to the user, in French,
// with what is allowed), "" when it may. An empty value (the default) may,
// but for a key changed in the file only and VLC's password.
std::string why_setting_refused(const std::string& section, const std::string& key, const std::string& value);

// Whether the key is changed in Quillstream.xml only: the page shows it.
bool is_changed_in_file_only(const std::string& section, const std::string& key);

}  // namespace qs
