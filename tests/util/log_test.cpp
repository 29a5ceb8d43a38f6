#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "support/temp_folder.h"
#include "util/log.h"

namespace qs {
namespace {

int fixed_offset = 60;
log_time fixed_clock() {
    return {make_date(2026, 12, 11) + make_time(14, 5, 9), fixed_offset};
}

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        fixed_offset = 60;
        set_log_clock(fixed_clock);
        path = dir.path("Quillstream.log");
    }
    void TearDown() override {
        close_log();
        set_log_clock(nullptr);
    }
    std::string content() const { return test::temp_folder::read(path); }

    test::temp_folder dir;
    std::string path;
};

ipaddress address(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    ipaddress ip;
    ip.bytes[0] = a;
    ip.bytes[1] = b;
    ip.bytes[2] = c;
    ip.bytes[3] = d;
    return ip;
}

TEST_F(LogFile, ErrorLinesCarryTimeLevelPrefixAndCrLf) {
    open_log(path, false);
    write_log(log_fatal, "stop %d", 3);
    write_log(log_error, "%s", "boom");
    write_log(log_warning, "Serveur %s", "démarré");
    write_log(log_info, "GET %s", "/");
    EXPECT_EQ(content(),
              "11/12 14:05:09: FATAL: stop 3\r\n"
              "11/12 14:05:09: Erreur: boom\r\n"
              "11/12 14:05:09: Serveur démarré\r\n"
              "11/12 14:05:09: GET /\r\n");
}

TEST_F(LogFile, OutsideTextPassedAsArgumentIsNeverInterpreted) {
    open_log(path, false);
    const std::string request = "GET /%s%n%x%%41 HTTP/1.1";
    write_log(log_info, "%s", request.c_str());
    write_access_log(address(10, 0, 0, 7), request, 404, 0, "http://x/%s%n");
    EXPECT_EQ(content(),
              "11/12 14:05:09: GET /%s%n%x%%41 HTTP/1.1\r\n"
              "10.0.0.7 - - [11/Dec/2026:14:05:09 +0100] \"GET /%s%n%x%%41 HTTP/1.1\" 404 0 "
              "\"http://x/%s%n\"\n");
}

// A decoded name or query holding CR/LF could end its line and forge the
// next one; it stays inside its own line, the breaks written as \r and \n.
TEST_F(LogFile, LineBreaksOfOutsideTextNeverEndOrForgeALine) {
    open_log(path, false);
    const std::string forged = "/srv/x\r\n11/12 14:05:09: FATAL: forged\rA\nB";
    write_log(log_info, "Ajout de [%s]", forged.c_str());
    write_access_log(address(10, 0, 0, 7), "GET /a\nb HTTP/1.1", 200, 1, "http://x/\r\n1.2.3.4 - - [");
    EXPECT_EQ(content(),
              "11/12 14:05:09: Ajout de [/srv/x\\r\\n11/12 14:05:09: FATAL: forged\\rA\\nB]\r\n"
              "10.0.0.7 - - [11/Dec/2026:14:05:09 +0100] \"GET /a\\nb HTTP/1.1\" 200 1 "
              "\"http://x/\\r\\n1.2.3.4 - - [\"\n");
}

TEST(LogExcerpt, OutsideTextIsCutToAFewHundredBytesBetweenCharacters) {
    const std::string limit(log_excerpt_size, 'a');
    const std::string accents = "a" + [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "é";
        return s;
    }();
    struct {
        std::string text, expected;
    } cases[] = {
        {"GET / HTTP/1.1", "GET / HTTP/1.1"},
        {limit, limit},
        {limit + "b", limit + "..."},
        // Byte 256 is the second byte of an "é": the cut comes before it.
        {accents, accents.substr(0, log_excerpt_size - 1) + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(log_excerpt(c.text), c.expected) << c.text.size();
}

// A client sending 4 KB request lines and referers made the log grow by
// 130 MB/s; its lines are now short.
TEST_F(LogFile, AccessLineCutsTheClientsRequestLineAndReferer) {
    open_log(path, false);
    const std::string request = "GET /" + std::string(4000, 'a') + " HTTP/1.1";
    const std::string referer = "http://x/" + std::string(4000, 'r');
    write_access_log(address(10, 0, 0, 7), request, 200, 5, referer);
    EXPECT_EQ(content(), "10.0.0.7 - - [11/Dec/2026:14:05:09 +0100] \"" + request.substr(0, log_excerpt_size) +
                             "...\" 200 5 \"" + referer.substr(0, log_excerpt_size) + "...\"\n");
}

// The request lines and referers of the log never hold a token of our pages.
TEST_F(LogFile, AccessLineHidesTokens) {
    open_log(path, false);
    write_access_log(address(10, 0, 0, 7), "GET /control?pause&token=0123abcd HTTP/1.1", 200, 5,
                     "http://x/config?token=4567&QS_VLC_Loop=0");
    EXPECT_EQ(content(), "10.0.0.7 - - [11/Dec/2026:14:05:09 +0100] \"GET /control?pause&token=... HTTP/1.1\" 200 5 "
                         "\"http://x/config?token=...&QS_VLC_Loop=0\"\n");
}

// A log names every path played and page asked for: it is the server user's
// own, a file an older run left readable included, and so is what it moves
// aside.
TEST_F(LogFile, IsTheServerUsersOwnWhateverAnOlderRunLeft) {
    auto mode_of = [](const std::string& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    const std::string moved = dir.write("Quillstream.log.1", "an older run\n");
    dir.write("Quillstream.log", "an older run\n");
    ::chmod(path.c_str(), 0644);
    ::chmod(moved.c_str(), 0644);
    open_log(path, true, 1000);
    EXPECT_EQ(mode_of(path), 0600);
    EXPECT_EQ(mode_of(moved), 0600);
    for (int i = 0; i < 40; ++i) write_log(log_info, "line %02d %s", i, std::string(40, 'x').c_str());
    close_log();
    EXPECT_EQ(mode_of(path), 0600) << "started again";
    EXPECT_EQ(mode_of(moved), 0600);
    std::remove(path.c_str());
    open_log(path, false);
    EXPECT_EQ(mode_of(path), 0600) << "made anew";
}

// Only the log's own files become private: what a link in their place names
// and a device the log is sent to keep their modes, which others rely on.
TEST_F(LogFile, KeepsTheModeOfWhatIsNotItsOwnFile) {
    auto mode_of = [](const std::string& file) {
        struct stat status {};
        return ::stat(file.c_str(), &status) == 0 ? int(status.st_mode & 07777) : -1;
    };
    const std::string other = dir.write("notes.txt", "someone's\n");
    ::chmod(other.c_str(), 0644);
    ASSERT_EQ(::symlink(other.c_str(), (path + ".1").c_str()), 0);
    open_log(path, true);
    close_log();
    EXPECT_EQ(mode_of(other), 0644);
    const int null_mode = mode_of("/dev/null");
    open_log("/dev/null", true);
    close_log();
    EXPECT_EQ(mode_of("/dev/null"), null_mode);
}

// Past its size limit the log moves to <name>.1 and starts again; every line
// is in one of the two, in order.
TEST_F(LogFile, LogPastItsLimitIsMovedAsideAndStartsAgain) {
    const std::string kept = dir.write("Quillstream.log.1", "an older run\n");
    open_log(path, false, 1000);
    std::string all;
    for (int i = 0; i < 20; ++i) {
        write_log(log_info, "line %02d %s", i, std::string(40, 'x').c_str());
        all += "11/12 14:05:09: line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " " +
               std::string(40, 'x') + "\r\n";
    }
    close_log();
    const std::string moved = test::temp_folder::read(kept);
    EXPECT_GE(moved.size(), 1000u);
    EXPECT_LT(content().size(), 1000u);
    EXPECT_FALSE(content().empty());
    EXPECT_EQ(moved + content(), all);
}

// Threads write while one of them moves the full file aside: each line lands
// whole in the old file or in the new one, and none is lost.
TEST_F(LogFile, LinesOfConcurrentThreadsSurviveTheMoveAsideWhole) {
    const int threads = 8, lines = 100;
    const int64_t limit = 60000;  // one move for the 8 * 100 lines of ~100 bytes
    open_log(path, false, limit);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            const std::string body(70, char('p' + t));
            for (int i = 0; i < lines; ++i) write_log(log_info, "%s", body.c_str());
        });
    for (std::thread& w : writers) w.join();
    close_log();

    const std::string moved = test::temp_folder::read(path + ".1");
    EXPECT_GE(moved.size(), size_t(limit));
    const std::string text = moved + content();
    int count = 0;
    for (size_t start = 0, end; start < text.size(); start = end + 2, ++count) {
        end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        const size_t run = line.find_first_of("pqrstuvw");
        ASSERT_NE(run, std::string::npos) << line;
        EXPECT_EQ(line.substr(run), std::string(70, line[run])) << line;
    }
    EXPECT_EQ(count, threads * lines);
}

TEST_F(LogFile, LongMessageIsCutToTheBuffer) {
    open_log(path, false);
    write_log(log_warning, "%s", std::string(3000, 'x').c_str());
    std::string expected = "11/12 14:05:09: " + std::string(log_message_size - 1, 'x') + "\r\n";
    EXPECT_EQ(content(), expected);
}

TEST_F(LogFile, AccessLineFormatWithOffsetByteCountAndReferer) {
    open_log(path, false);
    write_access_log(address(192, 168, 1, 20), "GET /a.mp3 HTTP/1.1", 200, 123456789012LL, "");
    write_access_log(address(127, 0, 0, 1), "GET / HTTP/1.0", 500, -1, "http://box/list");
    fixed_offset = -210;
    write_access_log(address(127, 0, 0, 1), "GET / HTTP/1.0", 200, 0, "");
    EXPECT_EQ(content(),
              "192.168.1.20 - - [11/Dec/2026:14:05:09 +0100] \"GET /a.mp3 HTTP/1.1\" 200 "
              "123456789012 \"-\"\n"
              "127.0.0.1 - - [11/Dec/2026:14:05:09 +0100] \"GET / HTTP/1.0\" 500 - "
              "\"http://box/list\"\n"
              "127.0.0.1 - - [11/Dec/2026:14:05:09 -0330] \"GET / HTTP/1.0\" 200 0 \"-\"\n");
}

TEST_F(LogFile, NothingIsWrittenWhileClosedAndAppendKeepsTheFile) {
    write_log(log_error, "before");
    write_access_log(address(1, 2, 3, 4), "GET /", 200, 1, "");
    EXPECT_FALSE(log_is_open());
    EXPECT_EQ(content(), "");

    open_log(path, false);
    EXPECT_TRUE(log_is_open());
    write_log(log_info, "one");
    close_log();
    write_log(log_info, "after close");
    write_access_log(address(1, 2, 3, 4), "GET /", 200, 1, "");
    EXPECT_EQ(content(), "11/12 14:05:09: one\r\n");

    open_log(path, true);
    write_log(log_info, "two");
    close_log();
    EXPECT_EQ(content(), "11/12 14:05:09: one\r\n11/12 14:05:09: two\r\n");

    open_log(path, false);  // a new run starts empty
    close_log();
    EXPECT_EQ(content(), "");
}

TEST_F(LogFile, LinesOfConcurrentThreadsNeverMix) {
    open_log(path, false);
    const int threads = 8, lines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            std::string body(200, char('p' + t));  // letters absent from the line format
            for (int i = 0; i < lines; ++i) {
                if (i % 2) write_log(log_info, "%s", body.c_str());
                else write_access_log(ipaddress(), body, 200, i, "");
            }
        });
    for (std::thread& w : writers) w.join();
    close_log();

    std::string text = content();
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        size_t run = line.find_first_of("pqrstuvw");
        ASSERT_NE(run, std::string::npos) << line;
        EXPECT_EQ(line.substr(run, 200), std::string(200, line[run])) << line;
        ++count;
        start = end + 1;
    }
    EXPECT_EQ(count, threads * lines);
}

// The system clock's lines: local time and its offset, as the C library
// gives them for the time zone in force (one with minutes and east of UTC).
TEST_F(LogFile, SystemClockLinesShowLocalTimeAndItsOffset) {
    const char* saved = std::getenv("TZ");
    const std::string saved_zone = saved ? saved : "";
    ::setenv("TZ", "QST-5:30", 1);
    ::tzset();
    set_log_clock(nullptr);
    // A new second, so no offset worked out before the change is used.
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    open_log(path, false);
    const std::time_t before = std::time(nullptr);
    write_access_log(address(127, 0, 0, 1), "GET / HTTP/1.0", 200, 1, "");
    close_log();
    if (saved) ::setenv("TZ", saved_zone.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();

    const std::string line = content();
    const size_t open = line.find('[');
    ASSERT_NE(open, std::string::npos) << line;
    EXPECT_EQ(line.substr(open + 21, 7), " +0530]") << line;
    // The stamp is the UTC time moved by 5 h 30 (the line may fall in the next
    // second), with the months' English names.
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    bool matches = false;
    for (std::time_t t = before; t <= before + 1; ++t) {
        const std::time_t shifted = t + 5 * 3600 + 30 * 60;
        std::tm utc{};
        gmtime_r(&shifted, &utc);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%02d/%s/%04d:%02d:%02d:%02d", utc.tm_mday, months[utc.tm_mon],
                      utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
        matches = matches || line.substr(open + 1, 20) == stamp;
    }
    EXPECT_TRUE(matches) << line;
}

TEST_F(LogFile, FailedWritesAreSwallowedAndAnUnopenableLogThrows) {
    EXPECT_THROW(open_log(dir.path("missing/folder/x.log"), false), estream);
    EXPECT_FALSE(log_is_open());
    open_log("/dev/full", true);
    EXPECT_NO_THROW(write_access_log(ipaddress(), "GET /", 200, 1, ""));
    EXPECT_NO_THROW(write_log(log_error, "still fine"));
    EXPECT_TRUE(log_is_open());
}

}  // namespace
}  // namespace qs
