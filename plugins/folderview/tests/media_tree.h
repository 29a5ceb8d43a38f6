#pragma once
// A media tree for the folder browser tests, made in a temporary folder:
//   media/Films/                 film.avi (MPEG-4 + MP3, 2 s, ffmpeg), Séries/Saison 1/épisode.avi
//   media/Musique/               chanson.mp3 (ffmpeg), Été.mp3, notes.txt, liste.m3u
//   media/Photos/                a.jpg, b.jpg (ffmpeg), c.jpg
//   media/Casse/                 abc.avi, ABC.avi (names differing by case)
//   media/Beaucoup/              dossier 00/ .. dossier 04/ and fichier 05.avi .. fichier 23.avi
//   media/100%25/                dedans.avi
// The ffmpeg-made files are made once for the suite and copied in.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/shared_test_folder.h"
#include "support/temp_folder.h"

namespace qs::test {

inline bool run_ffmpeg(const std::string& args, const std::string& out) {
    std::string command = "ffmpeg -nostdin -v error " + args + " -y '" + out + "' </dev/null >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Real media, made once for the whole suite: "video.avi", "audio.mp3",
// "picture.jpg". (Made per process in a folder kept to the end, it left one
// folder behind for every test.)
inline const std::string& ffmpeg_media() {
    static const std::string dir = shared_test_folder("folderview-media-v1", [](const std::string& work) {
        bool ok = run_ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:duration=20 -f lavfi -i "
                             "sine=frequency=440:sample_rate=44100:duration=20 -ac 2 -c:v mpeg4 -c:a libmp3lame",
                             work + "/video.avi") &&
                  run_ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -ac 2 -c:a libmp3lame",
                             work + "/audio.mp3") &&
                  run_ffmpeg("-f lavfi -i testsrc2=size=320x240:duration=1 -frames:v 1", work + "/picture.jpg");
        if (!ok) throw std::runtime_error("ffmpeg could not make the test media");
    });
    return dir;
}

inline void copy_media(const std::string& name, const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(ffmpeg_media() + "/" + name, to,
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod(to.c_str(), 0644);
}

// Makes the tree under dir/media and returns that folder, ending with '/'.
inline std::string make_media_tree(temp_folder& dir) {
    copy_media("video.avi", dir.path("media/Films/film.avi"));
    copy_media("video.avi", dir.path("media/Films/Séries/Saison 1/épisode.avi"));
    copy_media("audio.mp3", dir.path("media/Musique/chanson.mp3"));
    copy_media("audio.mp3", dir.path("media/Musique/Été.mp3"));
    dir.write("media/Musique/notes.txt", "pas un média\n");
    dir.write("media/Musique/liste.m3u", "chanson.mp3\n");
    copy_media("picture.jpg", dir.path("media/Photos/a.jpg"));
    copy_media("picture.jpg", dir.path("media/Photos/b.jpg"));
    copy_media("picture.jpg", dir.path("media/Photos/c.jpg"));
    dir.write("media/Casse/abc.avi", "x");
    dir.write("media/Casse/ABC.avi", "x");
    for (int i = 0; i < 5; ++i) dir.make_dir("media/Beaucoup/dossier 0" + std::to_string(i));
    for (int i = 5; i < 24; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "fichier %02d.avi", i);
        dir.write(std::string("media/Beaucoup/") + name, "x");
    }
    dir.write("media/100%25/dedans.avi", "x");
    return dir.path("media") + "/";
}

}  // namespace qs::test
