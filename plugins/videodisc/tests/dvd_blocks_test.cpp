// The blocks of the DVD page, each from a title set or the texts it is given.
#include <gtest/gtest.h>

#include "dvd_page.h"
#include "util/url.h"

namespace qs::videodisc {
namespace {

// Packs two letters as a DVD language code, first letter in the high byte, the form that
// lookup_language_name reads.
uint16_t code(const char* letters) { return uint16_t((uint8_t(letters[0]) << 8) | uint8_t(letters[1])); }

// When a name appears twice in pairs, the later value overwrites the earlier one.
tag_attributes attributes(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    tag_attributes map;
    for (const auto& [name, value] : pairs) map[name] = value;
    return map;
}

TEST(TitleBlock, LabelAndProviderEachShownOnceAndMadeReadable) {
    const tag_attributes tag = attributes({{"TitlePrefix", "DVD :"}, {"DefaultTitle", "Un DVD"}});
    // Each case gives a label, a provider and the expected block. The expected texts show that
    // underscored names are prettified into capitalized words, while a single word in capitals
    // keeps its case.
    struct { const char* label; const char* provider; const char* shown; } cases[] = {
        {"STAR_WARS", "LUCASFILM", "DVD : Star Wars (LUCASFILM)"},
        {"STAR_WARS", "", "DVD : Star Wars"},
        {"", "MY_STUDIO", "DVD : My Studio"},
        {"", "", "Un DVD"},
        // The provider that only repeats the label, in any case, is left out.
        {"STAR_WARS", "star_wars", "DVD : Star Wars"},
        // Both come from the disc: never markup.
        {"<b>&", "a\"b", "DVD : &lt;b&gt;&amp; (a&quot;b)"},
    };
    for (const auto& c : cases) EXPECT_EQ(title_block(c.label, c.provider, tag), c.shown) << c.label;
}

TEST(StreamTexts, ChannelsAndCodings) {
    // Index c is the channel count minus one: 0 gives "1Ch", 5 gives "5.1", and 7 gives "8Ch"
    // because eight channels have no named layout.
    const char* channels[] = {"1Ch", "2.0", "2.1", "4Ch", "5.0", "5.1", "6.1", "8Ch"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(channel_text(c), channels[c]) << c;
    // Formats 1, 5 and 7 have no name and give empty texts.
    const char* codings[] = {"AC3", "", "MPEG1", "MPEG2", "LPCM", "", "DTS", ""};
    for (int f = 0; f < 8; ++f) EXPECT_EQ(coding_text(f), codings[f]) << f;
}

// Streams without a language are not listed but keep their numbers; only the
// first stream in the preferred language is checked.
TEST(LanguagesBlock, ListsLanguageStreamsByTheirOwnNumbers) {
    title_set set;
    // The fields are lang_type, format, channels and lang_code. Stream 1 has no language, so the
    // values jump from 0 to 2. Stream 3 is a second French stream and stays unchecked.
    set.audio = {{1, 0, 5, code("fr")}, {0, 2, 1, 0}, {1, 6, 5, code("en")}, {1, 0, 1, code("fr")}};
    EXPECT_EQ(languages_block(set, "Français"),
              "<input type=radio name=lang checked value=0>Français 5.1 AC3</input><br>"
              "<input type=radio name=lang  value=2>Anglais 5.1 DTS</input><br>"
              "<input type=radio name=lang  value=3>Français 2.0 AC3</input><br>");
    // When no stream has the preferred language, every button is left unchecked.
    EXPECT_EQ(languages_block(set, "Allemand").find("checked"), std::string::npos);
}

TEST(SubTitlesBlock, NoneFirstThenLanguageStreams) {
    title_set set;
    set.subpictures = {{1, code("de")}, {0, 0}, {1, code("en")}};
    // "Aucun" always comes first with value -1, and subpicture stream 1, which has no language, is
    // skipped.
    EXPECT_EQ(subtitles_block(set, "Aucun"),
              "<input type=radio name=sub checked value=-1>Aucun</input><br>"
              "<input type=radio name=sub  value=0>Allemand</input><br>"
              "<input type=radio name=sub  value=2>Anglais</input><br>");
    EXPECT_EQ(subtitles_block(set, "Anglais"),
              "<input type=radio name=sub  value=-1>Aucun</input><br>"
              "<input type=radio name=sub  value=0>Allemand</input><br>"
              "<input type=radio name=sub checked value=2>Anglais</input><br>");
}

TEST(StartBlock, HiddenFieldsOfTheFormAndTheButton) {
    // The space in the path becomes %20 after a single encoding.
    EXPECT_EQ(start_block("/mnt/Mes films/VIDEO_TS", 2, attributes({{"StartText", "Lecture"}})),
              "<input type=hidden name=action value=play><br>"
              "<input type=hidden name=path value=/mnt/Mes%20films/VIDEO_TS><br>"
              "<input type=hidden name=vts value=2><br>"
              "<input type=submit value=Lecture><br>");
}

// The current title set is plain text; the others link to their page, with
// the path encoded so that the two decodings of a path= value give it back.
TEST(TitleListBlock, OtherTitleSetsLinkToTheirPage) {
    // The path holds a literal "%41", a space and angle brackets, all of which must come back
    // unchanged after two decodings.
    std::string path = "/mnt/100%41 <x>/VIDEO_TS";
    std::string link_path = url_encode(url_encode(path));
    // Each encoding turns '%' into %25, so the path's own '%' ends up as %252525 and the space as
    // %2520.
    EXPECT_EQ(link_path, "/mnt/100%252541%2520%253Cx%253E/VIDEO_TS");
    EXPECT_EQ(title_list_block(path, 3, 3), "<a href=/dvd?path=" + link_path + "&vts=1 tvid=1>1</a>&nbsp;" +
                                                "<a href=/dvd?path=" + link_path + "&vts=2 tvid=2>2</a>&nbsp;" +
                                                "3&nbsp;");
    // With ten title sets, set 10 gets a link but no tvid.
    std::string ten = title_list_block(path, 1, 10);
    EXPECT_NE(ten.find("&vts=9 tvid=9>9</a>"), std::string::npos);
    EXPECT_NE(ten.find("&vts=10>10</a>"), std::string::npos) << "no digit key beyond 9";
    std::string decoded = link_path;
    percent_decode(decoded);
    percent_decode(decoded);
    EXPECT_EQ(decoded, path);
}

TEST(DvdTag, BlocksInTheirFixedOrderWhateverTheAttributeOrder) {
    dvd_disc disc;
    disc.provider = "STUDIO";
    disc.title_sets.resize(2);
    disc.title_sets[1].audio = {{1, 0, 1, code("it")}};
    // Title set 2 is the current one, so its Italian audio stream is listed and only title set 1
    // is a link.
    dvd_page_view view{"/d/VIDEO_TS", 2, "", "Italien", "Aucun"};
    // SubTitles is "yes", not "1", so no subtitle block appears; the label is empty, so the
    // provider shows alone after the prefix.
    std::string out = render_dvd_tag(attributes({{"TitleList", "1"}, {"Languages", "1"}, {"Title", "1"},
                                                 {"TitlePrefix", "DVD"}, {"SubTitles", "yes"}}),
                                     disc, view);
    EXPECT_EQ(out, "DVD STUDIO"
                   "<input type=radio name=lang checked value=0>Italien 2.0 AC3</input><br>"
                   "<a href=/dvd?path=/d/VIDEO_TS&vts=1 tvid=1>1</a>&nbsp;2&nbsp;");
    // "Start" set to "0" asks for nothing, and a tag that asks for nothing yields an empty string.
    EXPECT_EQ(render_dvd_tag(attributes({{"Start", "0"}}), disc, view), "");
}

TEST(ClampTitleSet, WithinTheDisc) {
    dvd_disc disc;
    disc.title_sets.resize(3);
    // Numbers below 1 go up to 1, and numbers beyond the count go down to the last title set.
    EXPECT_EQ(clamp_title_set(0, disc), 1);
    EXPECT_EQ(clamp_title_set(-1, disc), 1);
    EXPECT_EQ(clamp_title_set(2, disc), 2);
    EXPECT_EQ(clamp_title_set(9, disc), 3);
}

}  // namespace
}  // namespace qs::videodisc
