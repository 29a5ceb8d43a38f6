#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/trusted_program.h"
#include "support/temp_folder.h"

namespace qs {
namespace {

constexpr uid_t nobody = 65534;

// A sticky folder open to all (like /tmp) keeps a file of ours ours; what
// another user owns there, a link included, is theirs to swap.
TEST(TrustedProgram, StickyFolderTrustsOnlyWhatThisUserOrRootOwns) {
    test::temp_folder dir;
    std::string sticky = dir.make_dir("sticky");
    ::chmod(sticky.c_str(), 01777);
    std::string own = dir.write("sticky/vlc", "#!/bin/sh\n");
    ::chmod(own.c_str(), 0755);
    EXPECT_EQ(check_program_trust(own).verdict, program_trust::trusted);

    if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
    std::string theirs = dir.write("sticky/their-vlc", "#!/bin/sh\n");
    ::chmod(theirs.c_str(), 0755);
    ASSERT_EQ(::chown(theirs.c_str(), nobody, nobody), 0);
    std::string their_link = dir.symlink("sticky/link-vlc", "/usr/bin/true");
    ASSERT_EQ(::lchown(their_link.c_str(), nobody, nobody), 0);
    struct row {
        std::string path;
        std::string culprit;
    };
    for (const row& r : {row{theirs, theirs}, row{their_link, their_link}}) {
        program_check check = check_program_trust(r.path);
        EXPECT_EQ(check.verdict, program_trust::changeable_by_others) << r.path;
        EXPECT_EQ(check.culprit, r.culprit);
    }
}

}  // namespace
}  // namespace qs
