#pragma once
// The page a test's request comes from unless the test says otherwise: the
// box's home page, as a box following the links of this server's pages
// sends it (pages that change something act only for such a request).
namespace qs::test {

inline constexpr const char* box_home_page = "/skin/home.tpl";

}  // namespace qs::test
