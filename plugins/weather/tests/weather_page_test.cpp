// /meteo through the whole program, with the real plug-in library and a
// scripted provider.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "support/fake_http_server.h"
#include "support/headless_chromium.h"
#include "support/staged_program.h"
#include "support/weather_form.h"
#include "util/text.h"

namespace qs::test {
namespace {

using namespace std::chrono_literals;

const std::string table_marker =
    "<table width=\"770\" border=\"0\" cellpadding=\"0\"><tr bgcolor=\"#0E4A9D\"><td width=\"13%\" align=\"center\">";
const std::string forecast_page = "<html>menu<!-- #BeginEditable \"INSIDE\" --><b>Grenoble</b> 18&deg;C"
                                  "<img src=im_meteo/sun.gif onerror=\"fetch('/quit')\"><img src=/quit>"
                                  "<script>fetch('/tools/x')</script>" +
                                  table_marker + "later</table></html>";
// The form, its token written T.
const std::string form =
    "<table><tr><td width=100% align=center>Entrez votre numéro de département:<br><form action=\"/meteo\" "
    "method=\"get\"><input focused type=text name=dpt size=2 maxlength=2 value=\"\">&nbsp;"
    "<!--input type=submit value=ok--><input type=hidden name=token value=\"T\"></form></td></tr></table>";

class WeatherPage : public ::testing::Test {
protected:
    void SetUp() override {
        program.write_settings("<Services><WeatherUrl>" + provider.url("/") + "</WeatherUrl></Services>" +
                               relay_host_setting(provider));
        provider.on("/meteo/region.pl?dept=38", fake_response(200, forecast_page));
        ASSERT_TRUE(program.start());
    }
    std::string stored() { return temp_folder::read(program.folder.path("plugins/meteo/meteo.xml")); }
    // What the page holds where blank.tpl has its content tag, the form's
    // token written T.
    static std::string message(const http_answer& page) {
        const std::string before = "class=message><div class=outside>\n";
        size_t start = page.body.find(before);
        size_t end = page.body.find("</div></td></tr>\n<tr><td align=center class=foot>");
        if (start == std::string::npos || end == std::string::npos) return "(no message) " + page.body;
        std::string text = page.body.substr(start + before.size(), end - start - before.size());
        const std::string token = weather_form_token(text);
        if (!token.empty()) replace_all(text, token, "T");
        return text;
    }

    fake_http_server provider;
    staged_program program;
};

TEST_F(WeatherPage, DepartmentIsShownStoredAndShownAgain) {
    // Its pictures are the plug-in's own; nothing else of this server.
    const std::string forecast = "<b>Grenoble</b> 18&deg;C<img src=\"/plugins/meteo/im_meteo/sun.gif\"><img><hr noshade>";
    http_answer page = program.get(weather_form_request(program, "38"));
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(message(page), forecast + "<table><tr><td width=100% align=center>Appuyez deux fois sur P- et<br>" +
                                 form.substr(std::string("<table><tr><td width=100% align=center>").size()));
    EXPECT_NE(stored().find("<Dpt>38</Dpt>"), std::string::npos) << stored();

    // Without a department, or with one but no '=', the stored one.
    EXPECT_NE(message(program.get("/meteo")).find(forecast), std::string::npos);
    EXPECT_NE(message(program.get("/meteo?38")).find(forecast), std::string::npos);
    EXPECT_EQ(temp_folder::read(program.folder.path("Quillstream.log")).find("sans être retenue"), std::string::npos)
        << "the stored department is not said to be refused";
    // The settings link: the form alone, nothing fetched, nothing changed.
    provider.clear_requests();
    EXPECT_EQ(message(program.get("/meteo?dpt=config")), form);
    EXPECT_EQ(provider.request_count(), 0u);
    EXPECT_NE(stored().find("<Dpt>38</Dpt>"), std::string::npos);
}

// Only the form of a weather page this server rendered stores what it sends,
// once: a picture or a link of another page, or a form sent again, shows
// the forecast and changes nothing.
TEST_F(WeatherPage, OnlyTheFormOfOurPageStoresTheDepartment) {
    provider.on("/meteo/region.pl?dept=69", fake_response(200, forecast_page));
    const std::string sent = weather_form_request(program, "38");
    program.get(sent);
    ASSERT_NE(stored().find("<Dpt>38</Dpt>"), std::string::npos) << stored();
    const std::string uris[] = {"/meteo?dpt=69", "/meteo?dpt=69&token=", "/meteo?dpt=69&token=x",
                                "/meteo?dpt=69&token=" + std::string(32, '0'),
                                "/meteo?dpt=69&" + sent.substr(sent.find("token="))};
    for (const std::string& uri : uris) {
        http_answer page = program.get(uri, "");
        EXPECT_NE(message(page).find("<b>Grenoble</b>"), std::string::npos) << uri;
        EXPECT_NE(stored().find("<Dpt>38</Dpt>"), std::string::npos) << uri;
    }
    EXPECT_NE(temp_folder::read(program.folder.path("Quillstream.log"))
                  .find("Météo du département 69 montrée sans être retenue : la demande ne vient pas du formulaire"),
              std::string::npos);
}

TEST_F(WeatherPage, NoDepartmentOrAHostileOneShowsTheFormAlone) {
    EXPECT_EQ(message(program.get("/meteo")), form);
    for (const char* uri : {"/meteo?dpt=38%26x=1", "/meteo?dpt=38&x=1", "/meteo?dpt=%3Cscript%3E", "/meteo?dpt=1234",
                            "/meteo?dpt=../../x"}) {
        http_answer page = program.get(uri);
        EXPECT_EQ(message(page), form) << uri;
    }
    EXPECT_EQ(provider.request_count(), 0u);
    EXPECT_EQ(stored(), "");
}

// A page without the forecast, or an error, is said above the form, and the
// department shown last stays the stored one.
TEST_F(WeatherPage, PagesWithoutTheForecastAreSaidAndKeepTheStoredDepartment) {
    program.get(weather_form_request(program, "38"));
    const std::string site = "127.0.0.1:" + std::to_string(provider.port());
    provider.on("/meteo/region.pl?dept=2A", fake_response(200, "<p>Nouvelle mise en page</p>"));
    provider.on("/meteo/region.pl?dept=971", fake_response(404, "<h1>Not Found</h1>"));
    EXPECT_EQ(message(program.get("/meteo?dpt=2A")),
              "<p>La réponse du site " + site + " ne contient rien d'utilisable.</p>" + form);
    EXPECT_EQ(message(program.get("/meteo?dpt=971")),
              "<p>Le site " + site + " a répondu par une erreur (HTTP 404).</p>" + form);
    EXPECT_NE(stored().find("<Dpt>38</Dpt>"), std::string::npos) << stored();
}

// A provider that never answers costs the page its time-out, not the thread.
TEST_F(WeatherPage, SilentProviderIsSaidAfterTheTimeOut) {
    program.get(weather_form_request(program, "38"));
    provider.on("/meteo/region.pl?dept=69", fake_response(200, forecast_page).after(60s));
    // The page's 10 s time-out, not the provider's late forecast.
    EXPECT_EQ(message(program.get("/meteo?dpt=69")),
              "<p>Le site 127.0.0.1:" + std::to_string(provider.port()) + " n'a pas répondu à temps (10 s).</p>" +
                  form);
    EXPECT_NE(stored().find("<Dpt>38</Dpt>"), std::string::npos) << "the stored department stays";
}

// In a standard browser the form sends the typed department to /meteo, and
// the page fits the box's screen.
TEST_F(WeatherPage, FormWorksInChromiumAndThePageFits) {
    if (!std::filesystem::exists(chromium_path)) GTEST_FAIL() << "Debian chromium is needed";
    std::string base = "http://127.0.0.1:" + std::to_string(program.port());
    program.folder.write("skins/send-form.html",
                         "<html><body><iframe id=frame src=\"/meteo?dpt=config\"></iframe><script>"
                         "var sent = false; frame.onload = function () {"
                         " if (sent) return; sent = true; var page = frame.contentDocument;"
                         " page.querySelector('input[name=dpt]').value = '38'; page.forms[0].requestSubmit(); };"
                         "</script></body></html>");
    render_in_chromium(base + "/skins/send-form.html", program.folder.make_dir("chromium-form"), 5000);
    auto requests = provider.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/meteo/region.pl?dept=38");
    EXPECT_NE(stored().find("<Dpt>38</Dpt>"), std::string::npos) << "the form's token came with it";

    EXPECT_TRUE(fits_tv_screen(base, program.folder.path(), "/meteo?dpt=38"));
}

}  // namespace
}  // namespace qs::test
