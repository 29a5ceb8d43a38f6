// What a person sets through the pages is there again when the program starts
// again on the same folder, whether it was stopped or killed in the middle of
// saving: the real staged program and plug-ins, VLC and the weather site faked.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "support/eventually.h"
#include "support/fake_http_server.h"
#include "support/short_film.h"
#include "support/staged_program.h"
#include "support/weather_form.h"
#include "util/atomic_file.h"
#include "util/favorites.h"
#include "util/settings.h"
#include "util/text.h"
#include "util/url.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

const std::string forecast_marker =
    "<table width=\"770\" border=\"0\" cellpadding=\"0\"><tr bgcolor=\"#0E4A9D\"><td width=\"13%\" align=\"center\">";

// The token a settings page carries, "" when none.
std::string config_token(const std::string& page) {
    const std::string marker = "name=\"token\" value=\"";
    size_t at = page.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    return page.substr(at, page.find('"', at) - at);
}

// Whether the whole file reads as XML under the settings files' root.
::testing::AssertionResult parses(const std::string& path) {
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        return ::testing::AssertionFailure() << path << " does not parse: " << document.ErrorDesc() << "\n"
                                             << temp_folder::read(path);
    if (!document.RootElement() || std::string(document.RootElement()->Value()) != "Quillstream")
        return ::testing::AssertionFailure() << path << " has another root";
    return ::testing::AssertionSuccess();
}

// The program on its folder, started and started again, with VLC and the
// weather site faked; VLC plays what it is given and keeps each playlist.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        media = program.folder.make_dir("media") + "/";
        program.write_settings("<VLC><Path>/nonexistent/vlc</Path><HttpPassword>secret</HttpPassword></VLC>"
                               "<Services><WeatherUrl>" + provider.url("/") + "</WeatherUrl></Services>" +
                               relay_host_setting(provider));
        environment = {{"QS_VLC_HTTP_PORT", std::to_string(vlc.port())},
                       {"TMPDIR", program.folder.make_dir("tmp")}};
        vlc_plays("", "");
        vlc.set_handler([this](const recorded_request& r) {
            if (r.path() == "/status.html") {
                std::lock_guard guard(lock);
                return fake_response(200, status);
            }
            if (r.path() == "/position.html") return fake_response(200, "<first>3</first><current>3</current>");
            if (r.query().rfind("control=add&mrl=", 0) == 0) {
                std::string mrl = r.query().substr(16);
                percent_decode(mrl);
                std::lock_guard guard(lock);
                playlists.push_back(temp_folder::read(mrl));
            }
            return fake_response(200, "");
        });
        ASSERT_TRUE(program.start(environment));
    }

    // What VLC's status page says it plays.
    void vlc_plays(const std::string& uri, const std::string& second) {
        std::lock_guard guard(lock);
        status = "<status>\n<media>film</media>\n<uri>" + uri +
                 "</uri>\n<Lecture en cours>Lecture</Lecture en cours>\n<length>7200</length>\n<time>" + second +
                 "</time>\n</status>\n";
    }
    std::string last_playlist() {
        std::lock_guard guard(lock);
        return playlists.empty() ? "" : playlists.back();
    }
    void restart() {
        ASSERT_TRUE(program.stop());
        ASSERT_TRUE(program.start(environment));
    }

    fake_http_server vlc, provider;
    staged_program program;
    std::map<std::string, std::string> environment;
    std::string media;
    std::mutex lock;
    std::string status;                  // under lock
    std::vector<std::string> playlists;  // under lock
};

using ProgramRestart = ProgramFolder;

TEST_F(ProgramRestart, SettingSavedOnTheConfigPageIsShownAgain) {
    const std::string token = config_token(program.get("/config").body);
    ASSERT_FALSE(token.empty());
    http_answer saved = program.get("/config?token=" + token + "&QS_Images_SlideshowDelay=7" +
                                    "&QS_VLC_WindowName=" + url_encode("Lecteur \"salon\" <1> & 100%"));
    ASSERT_NE(saved.body.find("Configuration enregistrée."), std::string::npos) << saved.body;

    restart();
    const std::string page = program.get("/config").body;
    EXPECT_NE(page.find("name=\"QS_Images_SlideshowDelay\" value=\"7\""), std::string::npos) << page;
    EXPECT_NE(page.find("name=\"QS_VLC_WindowName\" value=\"" + html_escape("Lecteur \"salon\" <1> & 100%") + "\""),
              std::string::npos)
        << page;
}

TEST_F(ProgramRestart, FavouriteAddedInTheEditorIsOnTheHomePageAgain) {
    const std::string films = program.folder.make_dir("media/Films \"<1>\" & 100%") + "/";
    http_answer added = program.get("/favedit/add_folder?add_path=" + url_encode(films));
    ASSERT_NE(added.body.find("<td>" + html_escape("Films \"<1>\" & 100%") + "</td>"), std::string::npos)
        << added.body;

    restart();
    const std::string home = program.get("/skin/home.tpl").body;
    EXPECT_NE(home.find("href=\"/list?path=" + url_encode(films.substr(0, films.size() - 1)) + "\""),
              std::string::npos)
        << home;
    EXPECT_NE(program.get("/favedit").body.find("<td>" + html_escape("Films \"<1>\" & 100%") + "</td>"),
              std::string::npos);
}

TEST_F(ProgramRestart, BookmarkSetFromTheStatusPageResumesTheFilmAtItsSecond) {
    const std::string film = copy_short_film(program.folder.path("media/Mon \"film\" <1> & 100%.avi"));
    vlc_plays(film, "754");
    const std::string status_page = program.get("/status?NoMediaUrl=/skin/home.tpl&StatusUrl=/skin/status.tpl").body;
    const std::string set = unquoted_link_starting(status_page, "/bookmark?action=set");
    ASSERT_FALSE(set.empty()) << status_page;
    ASSERT_NE(program.get(set).body.find("<td>Signet sauvegardé</td>"), std::string::npos);

    vlc_plays("", "");
    restart();
    const std::string list = program.get("/bookmark?action=list").body;
    const std::string replay = unquoted_link_starting(list, "/tools/play_media_file?");
    ASSERT_EQ(replay, "/tools/play_media_file?file=" + url_encode(film) + "&time=754") << list;
    EXPECT_EQ(program.get(replay).status, 200);
    const std::string playlist = last_playlist();
    EXPECT_NE(playlist.find("#EXTVLCOPT:start-time=754\r\n"), std::string::npos) << playlist;
    EXPECT_NE(playlist.find(film + "\r\n"), std::string::npos) << playlist;
}

TEST_F(ProgramRestart, WeatherDepartmentIsShownAgain) {
    provider.on("/meteo/region.pl?dept=38",
                fake_response(200, "<!-- #BeginEditable \"INSIDE\" --><b>Grenoble</b>" + forecast_marker));
    ASSERT_NE(program.get(weather_form_request(program, "38")).body.find("<b>Grenoble</b>"), std::string::npos);

    restart();
    provider.clear_requests();
    EXPECT_NE(program.get("/meteo").body.find("<b>Grenoble</b>"), std::string::npos);
    ASSERT_EQ(provider.request_count(), 1u);
    EXPECT_EQ(provider.requests()[0].target, "/meteo/region.pl?dept=38");
}

// Whether every thread of the process has stopped (SIGSTOP reaches each at
// its own pace: one in a system call finishes it first) or ended.
bool all_threads_stopped(pid_t pid) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const std::string stat = temp_folder::read(task.path().string() + "/stat");
        const size_t name_end = stat.rfind(')');  // the name may hold anything
        if (name_end == std::string::npos || name_end + 2 >= stat.size()) continue;  // gone
        if (std::string_view("TtZX").find(stat[name_end + 2]) == std::string_view::npos) return false;
    }
    return !error;
}

// Whether the process has the file open for writing, or a file named after
// it (its temporary file; its lock file aside).
bool writes_file(pid_t pid, const std::string& path) {
    const std::string process = "/proc/" + std::to_string(pid);
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(process + "/fd", error)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        if (target != path && (!target.starts_with(path + ".") || target == lock_file_path(path))) continue;
        const std::string info = temp_folder::read(process + "/fdinfo/" + fd.path().filename().string());
        const size_t flags = info.find("flags:");
        if (flags != std::string::npos && (std::strtol(info.c_str() + flags + 6, nullptr, 8) & O_ACCMODE) != O_RDONLY)
            return true;
    }
    return false;
}

// Saves one after the other while the program is killed (SIGKILL) in the
// middle of writing one, and started again on its folder. After each start
// the check sees the file and every save whose answer said it was saved.
class KilledWhileSaving : public ProgramFolder {
protected:
    // Stops the program (SIGSTOP) again and again until it is stopped in the
    // middle of writing the file. It stays stopped; false when no stop fell
    // there.
    bool stop_while_writing(const std::string& saved_file) {
        const std::string path = std::filesystem::weakly_canonical(saved_file).string();
        const pid_t pid = program.pid();
        return eventually([&] {
            ::kill(pid, SIGSTOP);
            if (eventually([&] { return all_threads_stopped(pid); }) && writes_file(pid, path)) return true;
            ::kill(pid, SIGCONT);
            return false;
        });
    }

    // What the answer to a save said.
    enum outcome { saved, not_saved, no_answer };
    static outcome said(const http_answer& answer, const std::string& saved_text) {
        if (answer.status == 0) return no_answer;
        return answer.body.find(saved_text) != std::string::npos ? saved : not_saved;
    }

    // save(i) makes the i-th save of the file; check(answered) looks at it
    // after the start. The saves answered.
    std::vector<int> kill_while_saving(const std::string& saved_file, const std::function<outcome(int)>& save,
                                       const std::function<void(const std::vector<int>&)>& check) {
        constexpr int rounds = 6;
        std::vector<int> answered;
        int next = 0;
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::mutex answered_lock;
            std::atomic<bool> stopping{false};
            std::atomic<int> answered_now{0};
            std::thread saver([&] {
                while (!stopping) {
                    const int i = next++;
                    const outcome result = save(i);
                    if (result == no_answer) break;  // killed
                    if (result == not_saved) continue;
                    std::lock_guard guard(answered_lock);
                    answered.push_back(i);
                    ++answered_now;
                }
            });
            // After a few saves, while the next one is written.
            EXPECT_TRUE(eventually([&] { return answered_now >= 1 + round; }));
            EXPECT_TRUE(stop_while_writing(saved_file)) << "no stop fell inside a write";
            program.stop(SIGKILL);
            stopping = true;
            saver.join();
            EXPECT_TRUE(WIFSIGNALED(program.exit_status())) << "the program ended before it was killed";

            EXPECT_TRUE(program.start(environment)) << "the program does not start after the kill";
            EXPECT_FALSE(answered.empty());
            check(answered);
            if (HasFailure()) break;
        }
        return answered;
    }
};

TEST_F(KilledWhileSaving, SettingsKeepEverySaveTheConfigPageAnswered) {
    std::string token;
    auto save = [&](int i) {
        if (token.empty()) token = config_token(program.get("/config").body);
        const http_answer answer =
            program.get("/config?token=" + token + "&QS_Crash_K" + std::to_string(i) + "=" + std::to_string(i));
        // Each answer is a new page, with a token of its own.
        if (!config_token(answer.body).empty()) token = config_token(answer.body);
        return said(answer, "Configuration enregistrée.");
    };
    kill_while_saving(
        program.folder.path(settings_file), save,
        [&](const std::vector<int>& answered) {
            token.clear();  // the pages of the killed program are forgotten
            const std::string file = program.folder.path(settings_file);
            ASSERT_TRUE(parses(file));
            for (int i : answered)
                EXPECT_EQ(read_setting(file, "Crash", "K" + std::to_string(i), "(lost)"), std::to_string(i));
            EXPECT_EQ(read_setting(file, "VLC", "HttpPassword", ""), "secret") << "the settings around them";
        });
}

TEST_F(KilledWhileSaving, FavouritesKeepEveryFolderTheEditorAnswered) {
    auto folder_of = [&](int i) { return media + "d" + std::to_string(i) + "/"; };
    kill_while_saving(
        program.folder.path(favorites_file),
        [&](int i) {
            std::filesystem::create_directories(folder_of(i));
            return said(program.get("/favedit/add_folder?add_path=" + url_encode(folder_of(i))),
                        "<td>d" + std::to_string(i) + "</td>");
        },
        [&](const std::vector<int>& answered) {
            const std::string file = program.folder.path(favorites_file);
            ASSERT_TRUE(parses(file));
            favorite_list stored;
            load_favorites(stored, file);
            for (int i : answered)
                EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                                        [&](const favorite_entry& f) { return f.path == folder_of(i); }))
                    << folder_of(i) << " lost";
        });
}

TEST_F(KilledWhileSaving, BookmarksKeepEveryOneTheSetAnswered) {
    auto film_of = [](int i) { return "/films/f" + std::to_string(i) + ".avi"; };
    const std::vector<int> answered = kill_while_saving(
        program.folder.path("bookmarks.xml"),
        [&](int i) {
            vlc_plays(film_of(i), std::to_string(i + 1));
            return said(program.get("/bookmark?action=set"), "<td>Signet sauvegardé</td>");
        },
        [&](const std::vector<int>& answered) {
            const std::string file = program.folder.path("bookmarks.xml");
            ASSERT_TRUE(parses(file));
            TiXmlDocument document;
            document.LoadFile(file.c_str());
            std::map<std::string, std::string> stored;  // film -> second
            for (TiXmlElement* mark = document.RootElement()->FirstChildElement(); mark;
                 mark = mark->NextSiblingElement()) {
                TiXmlElement* film = mark->FirstChildElement("File");
                TiXmlElement* second = mark->FirstChildElement("Time");
                if (film && second && film->GetText() && second->GetText())
                    stored[film->GetText()] = second->GetText();
            }
            for (int i : answered) EXPECT_EQ(stored[film_of(i)], std::to_string(i + 1)) << film_of(i) << " lost";
        });
    // And the page lists them.
    ASSERT_FALSE(answered.empty());
    const std::string list = program.get("/bookmark?action=list").body;
    for (int i : answered) EXPECT_NE(list.find("<td>f" + std::to_string(i) + ".avi</td>"), std::string::npos) << i;
}

}  // namespace
}  // namespace qs::test
