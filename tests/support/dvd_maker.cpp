/*
 * Builds the test DVDs with external tools: ffmpeg makes MPEG-2 program streams from generated
 * pictures and tones, spumux adds subpicture streams, and dvdauthor lays out the VIDEO_TS folder.
 * shared_test_dvd and shared_language_dvd each build their value once per process through
 * shared_test_folder and return the disc's folder together with its VIDEO_TS path. make_disc_image
 * turns a folder into an ISO image. A tool that fails makes the caller throw std::runtime_error.
 */
#include "support/dvd_maker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/run_tool.h"
#include "support/shared_test_folder.h"

namespace qs::test {

namespace fs = std::filesystem;

namespace {

void run_or_throw(const std::vector<std::string>& args) {
    // run_quietly returns false on failure; the message names the tool by its first word.
    if (!run_quietly(args)) throw std::runtime_error(args[0] + " could not make the test DVD");
}

// An MPEG-2 program stream of DVD format: a test picture and one sine tone
// per audio stream.
void make_title(const std::string& path, const std::string& picture, const std::string& size, int seconds,
                int audio_streams) {
    // Input 0 is the generated picture at 25 frames a second; inputs 1 onward are the tones.
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                     picture + "=size=" + size + ":rate=25"};
    for (int i = 0; i < audio_streams; ++i) {
        // Each tone is 220 Hz above the one before it: with two audio streams, 440 and 660 Hz.
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(440 + 220 * i) +
                                                          ":sample_rate=48000"});
    }
    // Inputs 0 to audio_streams inclusive are mapped, one stream each, so the file holds exactly
    // audio_streams audio streams.
    for (int i = 0; i <= audio_streams; ++i) args.insert(args.end(), {"-map", std::to_string(i)});
    args.insert(args.end(), {"-t", std::to_string(seconds), "-target", "pal-dvd", "-s", size, "-c:a", "mp2",
                             "-b:a", "192k", "-ac", "2", "-y", path});
    run_or_throw(args);
}

const char* const dvd_folder_name = "Mes films #1 100%25 l'été";

// Makes the DVD in the work folder.
void make_dvd(const std::string& work) {
    const std::string large = work + "/large.mpg", small = work + "/small.mpg";
    // The large title has two audio streams and the small one has one. dvd.xml puts both titles in
    // the first titleset and the small one again, alone, in the second.
    make_title(large, "testsrc", "720x576", 2, 2);
    make_title(small, "smptebars", "352x288", 1, 1);
    const std::string xml = work + "/dvd.xml";
    std::ofstream(xml) << "<dvdauthor format=\"pal\">\n<vmgm/>\n"
                          "<titleset><titles><video format=\"pal\"/><audio lang=\"fr\"/><audio/>"
                          "<subpicture lang=\"en\"/>\n"
                          "<pgc><vob file=\"" << large << "\"/></pgc><pgc><vob file=\"" << small << "\"/></pgc>"
                          "</titles></titleset>\n"
                          "<titleset><titles><video format=\"pal\"/><audio lang=\"en\"/>\n"
                          "<pgc><vob file=\"" << small << "\"/></pgc></titles></titleset>\n</dvdauthor>\n";
    run_or_throw({"dvdauthor", "-o", work + "/" + dvd_folder_name, "-x", xml});
    // The intermediate streams are removed once dvdauthor has built the disc folder from them.
    fs::remove(large);
    fs::remove(small);
}

// Runs the program with its standard input read from one file and its
// standard output written to another; true when it exits 0.
bool run_between_files(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // These file actions apply in the child before the program runs: standard input comes from in,
    // standard output goes to out (created or truncated), and standard error is discarded.
    posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0]; a non-zero result means no child exists, so nothing
    // is waited for.
    int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed) return false;
    int status = 0;
    // Retries the wait when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* const language_folder_name = "Trois langues";

// Burns one subpicture stream, a white box at x, into the program stream.
void add_subpicture_stream(const std::string& work, const std::string& in, const std::string& out, int stream,
                           int x) {
    const std::string xml = work + "/subpicture" + std::to_string(stream) + ".xml";
    // The box shows from half a second in until one second before the title ends, at vertical
    // offset 240. force makes it show without being selected.
    std::ofstream(xml) << "<subpictures><stream><spu start=\"00:00:00.50\" end=\"00:00:" << language_dvd_seconds - 1
                       << ".00\" image=\"" << work << "/box.png\" xoffset=\"" << x
                       << "\" yoffset=\"240\" force=\"yes\"/></stream></subpictures>\n";
    // spumux reads the stream on its standard input and writes the new one
    // on its standard output.
    if (!run_between_files({"spumux", "-s", std::to_string(stream), xml}, in, out))
        throw std::runtime_error("spumux could not make the test DVD");
}

void make_language_dvd(const std::string& work) {
    const std::string plain = work + "/plain.mpg", one = work + "/one.mpg", both = work + "/both.mpg";
    const std::string seconds = std::to_string(language_dvd_seconds);
    // The four inputs are black 16:9 video and three tones from language_dvd_tones, and -itsoffset
    // delays only the first tone. The audio streams are MP2, MP2 and AC-3, in the same order as
    // the fr, de and en audio entries of dvd.xml.
    auto tone = [](int hz) { return "sine=frequency=" + std::to_string(hz) + ":sample_rate=48000"; };
    // The French stream starts half a second late, so its first packet comes
    // after the German one's.
    run_or_throw({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=c=black:size=720x576:rate=25",
                  "-itsoffset", "0.5", "-f", "lavfi", "-i", tone(language_dvd_tones[0]), "-f", "lavfi", "-i",
                  tone(language_dvd_tones[1]), "-f", "lavfi", "-i", tone(language_dvd_tones[2]), "-map", "0", "-map",
                  "1", "-map", "2", "-map", "3", "-t", seconds, "-target", "pal-dvd", "-aspect", "16:9", "-c:a:0",
                  "mp2", "-c:a:1", "mp2", "-c:a:2", "ac3", "-b:a", "192k", "-ac", "2", "-y", plain});
    // One white 160x80 RGBA frame, the picture that each subpicture stream shows.
    run_or_throw({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=c=white:size=160x80", "-frames:v",
                  "1", "-pix_fmt", "rgba", "-y", work + "/box.png"});
    // Each pass reads the previous stream: plain plus stream 0 at x 40 gives one, and one plus
    // stream 1 at x 520 gives both, so the two subpicture streams differ by the box's position.
    add_subpicture_stream(work, plain, one, 0, 40);
    add_subpicture_stream(work, one, both, 1, 520);
    const std::string xml = work + "/dvd.xml";
    std::ofstream(xml) << "<dvdauthor format=\"pal\">\n<vmgm/>\n"
                          "<titleset><titles><video format=\"pal\" aspect=\"16:9\"/>"
                          "<audio format=\"mp2\" lang=\"fr\"/><audio format=\"mp2\" lang=\"de\"/>"
                          "<audio format=\"ac3\" lang=\"en\"/><subpicture lang=\"en\"/><subpicture lang=\"de\"/>\n"
                          "<pgc><vob file=\"" << both << "\"/></pgc></titles></titleset>\n</dvdauthor>\n";
    run_or_throw({"dvdauthor", "-o", work + "/" + language_folder_name, "-x", xml});
    // The intermediate streams, the XML files and the picture are removed after dvdauthor has run.
    for (const std::string& file : {plain, one, both, xml, work + "/box.png", work + "/subpicture0.xml",
                                    work + "/subpicture1.xml"})
        fs::remove(file);
}

}  // namespace

const test_dvd& shared_language_dvd() {
    // A function-local static is built on the first call and the same object is returned
    // afterwards; concurrent first calls wait for it.
    static const test_dvd dvd = [] {
        test_dvd made;
        // make_language_dvd is the function passed to shared_test_folder under this key, and the
        // disc is the folder that function creates inside the returned path.
        made.folder = shared_test_folder("language-dvd-v1", make_language_dvd) + "/" + language_folder_name;
        made.video_ts = made.folder + "/VIDEO_TS";
        return made;
    }();
    return dvd;
}

const test_dvd& shared_test_dvd() {
    static const test_dvd dvd = [] {
        test_dvd made;
        // Built the same way as the language disc, from make_dvd under its own key.
        made.folder = shared_test_folder("dvd-v1", make_dvd) + "/" + dvd_folder_name;  // bump when the DVD changes
        made.video_ts = made.folder + "/VIDEO_TS";
        return made;
    }();
    return dvd;
}

void make_disc_image(const std::string& folder, const std::string& image, const std::string& label) {
    // A DVD's image in the layout of a DVD-Video disc; any other as UDF too.
    bool dvd = fs::is_directory(folder + "/VIDEO_TS");
    if (!run_quietly({"genisoimage", "-quiet", dvd ? "-dvd-video" : "-udf", "-V", label, "-o", image, folder}))
        throw std::runtime_error("genisoimage could not make " + image);
}

}  // namespace qs::test
