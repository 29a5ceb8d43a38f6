#include "support/dvd_maker.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/run_tool.h"
#include "support/shared_test_folder.h"

namespace qs::test {

namespace fs = std::filesystem;

namespace {

void run_or_throw(const std::vector<std::string>& args) {
    if (!run_quietly(args)) throw std::runtime_error(args[0] + " could not make the test DVD");
}

// An MPEG-2 program stream of DVD format: a test picture and one sine tone
// per audio stream.
void make_title(const std::string& path, const std::string& picture, const std::string& size, int seconds,
                int audio_streams) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                     picture + "=size=" + size + ":rate=25"};
    for (int i = 0; i < audio_streams; ++i) {
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(440 + 220 * i) +
                                                          ":sample_rate=48000"});
    }
    for (int i = 0; i <= audio_streams; ++i) args.insert(args.end(), {"-map", std::to_string(i)});
    args.insert(args.end(), {"-t", std::to_string(seconds), "-target", "pal-dvd", "-s", size, "-c:a", "mp2",
                             "-b:a", "192k", "-ac", "2", "-y", path});
    run_or_throw(args);
}

const char* const dvd_folder_name = "Mes films #1 100%25 l'été";

// Makes the DVD in the work folder.
void make_dvd(const std::string& work) {
    const std::string large = work + "/large.mpg", small = work + "/small.mpg";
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
    fs::remove(large);
    fs::remove(small);
}

}  // namespace

const test_dvd& shared_test_dvd() {
    static const test_dvd dvd = [] {
        test_dvd made;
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
